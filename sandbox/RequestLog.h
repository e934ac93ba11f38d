#pragma once
// The API calls the sandbox received, oldest first, for tests to inspect (the last 10000 are kept).
#include "FormData.h"

#include <QDateTime>
#include <QJsonArray>
#include <deque>

struct LoggedCall {
    qint64 seq = 0;
    QDateTime time;
    QString httpMethod;
    QString path;
    Params params;   // decoded, as the gateway read them
    QByteArray body; // as received
    bool signatureOk = false;
    bool relay = false;
    QString answered; // "ok", "error", a fault kind, or "pending" while a stall holds it
    QString detail;   // the error code and message, or what the fault did
};

class RequestLog {
public:
    qint64 add(LoggedCall call); // returns the call's sequence number (from 1)
    void setAnswer(qint64 seq, const QString& answered, const QString& detail);
    QJsonArray toJson(qint64 afterSeq = 0) const;
    void clear() { calls.clear(); }

private:
    static constexpr size_t Capacity = 10000;
    std::deque<LoggedCall> calls;
    qint64 nextSeq = 1;
};
