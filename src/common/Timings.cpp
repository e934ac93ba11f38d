#include "common/Timings.h"

#include <algorithm>

namespace {
Timings timings;
}

Timings& Timings::current() {
    return timings;
}

void Timings::shrink(int factor) {
    if (factor <= 1)
        return;
    auto scale = [factor](int& ms) { ms = std::max(1, ms / factor); };
    scale(timings.deferredLoadMs);
    scale(timings.tipsStartMs);
    scale(timings.targetPacingMs);
    scale(timings.sourcePacingMs);
    scale(timings.countdownTickMs);
    scale(timings.syncTickMs);
    scale(timings.statusScrollMs);
    scale(timings.linkListFillMs);
    scale(timings.listingPageMs);
    // The request time-out is left alone: shrinking it would turn slow machines into failures.
}

void Timings::reset() {
    timings = Timings{};
}
