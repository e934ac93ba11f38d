/*
 * Keeps a bounded history of calls, numbered as they arrive. A call is added first, and its
 * outcome can be filled in later through the number that add returned. Readers fetch what came
 * after a number they already have.
 */
#include "RequestLog.h"

#include <QJsonObject>

qint64 RequestLog::add(LoggedCall call) {
    call.seq = nextSeq++;
    calls.push_back(std::move(call));
    // The oldest call is dropped. Numbers are not reused, even after clear, so a reader's last
    // number stays usable.
    if (calls.size() > Capacity)
        calls.pop_front();
    return calls.back().seq;
}

void RequestLog::setAnswer(qint64 seq, const QString& answered, const QString& detail) {
    // Searched from the newest end, as recent calls are found soonest there. A number already
    // dropped or cleared matches nothing and is ignored.
    for (auto it = calls.rbegin(); it != calls.rend(); ++it) {
        if (it->seq == seq) {
            it->answered = answered;
            it->detail = detail;
            return;
        }
    }
}

QJsonArray RequestLog::toJson(qint64 afterSeq) const {
    QJsonArray list;
    for (const LoggedCall& call : calls) {
        if (call.seq <= afterSeq)
            continue;
        QJsonObject params;
        for (auto it = call.params.cbegin(); it != call.params.cend(); ++it)
            params.insert(it.key(), it.value());
        list.append(QJsonObject{
            {QStringLiteral("seq"), call.seq},
            {QStringLiteral("time"), call.time.toString(Qt::ISODateWithMs)},
            {QStringLiteral("http_method"), call.httpMethod},
            {QStringLiteral("path"), call.path},
            {QStringLiteral("method"), call.params.value(QStringLiteral("method"))},
            {QStringLiteral("params"), params},
            {QStringLiteral("body"), QString::fromUtf8(call.body)},
            {QStringLiteral("signatureOk"), call.signatureOk},
            {QStringLiteral("relay"), call.relay},
            {QStringLiteral("answered"), call.answered},
            {QStringLiteral("detail"), call.detail},
        });
    }
    return list;
}
