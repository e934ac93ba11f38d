/*
 * Keeps one factor for the whole process and multiplies full-size counts by it.
 */
#include "bench/BenchScale.h"

#include <algorithm>
#include <cmath>

namespace {
double factor = 1;
} // namespace

std::optional<double> parseBenchScale(const QString& text) {
    bool isNumber = false;
    const double value = text.trimmed().toDouble(&isNumber);
    if (!isNumber || !std::isfinite(value) || value <= 0 || value > kLargestBenchScale)
        return std::nullopt;
    return value;
}

void setBenchScale(double value) {
    factor = value;
}

double benchScale() {
    return factor;
}

int scaled(int fullSize) {
    // 300 at a factor of 0.001 is 0.3, which rounds to 0 and is raised to 1.
    return std::max(1, int(std::lround(fullSize * factor)));
}
