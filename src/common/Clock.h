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
    // "yyyy-mm-dd hh:mm:ss": API requests.
    static QString requestTimeText(const QDateTime& when);
};
