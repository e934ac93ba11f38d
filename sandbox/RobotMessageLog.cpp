/*
 * Stores robot messages in arrival order under a fixed limit and turns them into JSON. Numbers
 * rise by one with each message and keep rising after clear. A test can therefore pass the last
 * number it saw and get just the newer messages.
 */
#include "RobotMessageLog.h"

#include <QJsonObject>

qint64 RobotMessageLog::add(RobotMessage message) {
    message.seq = nextSeq++;
    messages.push_back(std::move(message));
    // Trimming at the front leaves the new message in place, so back() below is the one just
    // added.
    if (messages.size() > Capacity)
        messages.pop_front();
    return messages.back().seq;
}

QJsonArray RobotMessageLog::toJson(qint64 afterSeq) const {
    QJsonArray list;
    for (const RobotMessage& message : messages) {
        if (message.seq <= afterSeq)
            continue;
        QJsonObject entry{{QStringLiteral("seq"), message.seq},
                          {QStringLiteral("time"), message.time.toString(Qt::ISODateWithMs)},
                          {QStringLiteral("kind"), chatRobotKindName(message.kind)},
                          {QStringLiteral("token"), message.token},
                          {QStringLiteral("msgtype"), message.msgType},
                          {QStringLiteral("text"), message.text},
                          {QStringLiteral("body"), QString::fromUtf8(message.body)},
                          {QStringLiteral("signed"), message.isSigned},
                          {QStringLiteral("accepted"), message.accepted},
                          {QStringLiteral("status"), message.status},
                          {QStringLiteral("msg"), message.msg}};
        // Left out when no code was answered, because 0 is itself a code: that of success.
        if (message.code)
            entry.insert(QStringLiteral("code"), *message.code);
        list.append(entry);
    }
    return list;
}
