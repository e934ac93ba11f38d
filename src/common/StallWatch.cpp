/*
 * Measures gaps between timer turns on a monotonic clock and keeps the longest. start() must come
 * first, as it starts the clock the other methods read.
 */
#include "common/StallWatch.h"

#include <algorithm>

StallWatch::StallWatch(QObject* parent) : QObject(parent) {
    timer.setTimerType(Qt::PreciseTimer);
    timer.setInterval(kIntervalMs);
    connect(&timer, &QTimer::timeout, this, &StallWatch::turn);
}

void StallWatch::start() {
    clock.start();
    reset();
    timer.start();
}

void StallWatch::stop() {
    // Records the gap still open, which longestStallMs() no longer counts once the timer is
    // inactive.
    turn();
    timer.stop();
}

void StallWatch::reset() {
    lastTurnNs = clock.isValid() ? clock.nsecsElapsed() : 0;
    longestGapNs = 0;
}

double StallWatch::longestStallMs() const {
    // The gap still open counts too: asked right after long work, that work is the stall.
    const qint64 openGap = timer.isActive() ? clock.nsecsElapsed() - lastTurnNs : 0;
    // A longest gap of 25 ms gives 20; gaps below the interval give 0.
    return std::max<qint64>(0, std::max(longestGapNs, openGap) - kIntervalMs * 1000000LL) / 1e6;
}

void StallWatch::turn() {
    const qint64 now = clock.nsecsElapsed();
    longestGapNs = std::max(longestGapNs, now - lastTurnNs);
    lastTurnNs = now;
}
