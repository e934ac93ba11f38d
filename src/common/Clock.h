#pragma once
// The current time, which tests can set.
#include <QDateTime>
#include <optional>

class Clock {
public:
    static QDateTime now();
    static void setFixed(std::optional<QDateTime> fixed);
    // "yyyy/mm/dd hh:mm:ss": stored run times.
    static QString storedTimeText(const QDateTime& when);
    // "yyyy-mm-dd hh:mm:ss" in Beijing time (UTC+8), whatever the machine's zone: API requests. The
    // gateway reads request timestamps as Beijing time and refuses one more than 10 minutes off.
    static QString requestTimeText(const QDateTime& when);
    static constexpr int kPlatformUtcOffsetSecs = 8 * 3600;
};
