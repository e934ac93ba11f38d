/*
 * Reads price texts into whole ten-thousandths, so prices compare as integers.
 */
#include "common/PlatformPrice.h"

#include <cmath>

std::optional<qint64> PriceUnits(QStringView text) {
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    // 1e14 times 10000 is 1e18, which still fits qint64.
    if (!ok || !std::isfinite(value) || std::fabs(value) > 1e14)
        return std::nullopt;
    return std::llround(value * 10000.0);
}

bool IsPlatformPriceText(QStringView text) {
    const std::optional<qint64> units = PriceUnits(text);
    return units && IsPlatformPrice(*units);
}
