/*
 * Supplies the current time, or a fixed one once set, and formats times for storage and requests.
 */
#include "common/Clock.h"

namespace {
std::optional<QDateTime> fixedNow;
}

QDateTime Clock::now() {
    return fixedNow ? *fixedNow : QDateTime::currentDateTime();
}

void Clock::setFixed(std::optional<QDateTime> fixed) {
    fixedNow = std::move(fixed);
}

QString Clock::storedTimeText(const QDateTime& when) {
    return when.toString(QStringLiteral("yyyy/MM/dd HH:mm:ss"));
}

QString Clock::requestTimeText(const QDateTime& when) {
    // 18:00 UTC on 1 May becomes 02:00 on 2 May.
    return when.toOffsetFromUtc(kPlatformUtcOffsetSecs).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}
