#pragma once
// The requests the chat robots received, oldest first (the last 10000), accepted or not, so that a
// test or the demo's page can see what the program sent and how it was answered.
#include "RobotProtocol.h"

#include <QDateTime>
#include <QJsonArray>
#include <deque>
#include <optional>

struct RobotMessage {
    qint64 seq = 0;
    QDateTime time;
    ChatRobotKind kind = ChatRobotKind::Generic;
    QString token; // 企业微信's key, 钉钉's access_token, 飞书's hook token, the generic kind's name
    QString msgType;
    QString text;          // the content; empty for the generic kind, whose body says it all
    QByteArray body;       // as received
    bool isSigned = false; // the request carried a signature
    bool accepted = false;
    int status = 0;          // HTTP status answered; 0: none (the connection was closed or cut)
    std::optional<int> code; // errcode / code answered by the three robots
    QString msg;             // their errmsg / msg, or what happened instead
};

class RobotMessageLog {
public:
    qint64 add(RobotMessage message); // returns its sequence number (from 1)
    // The messages after `afterSeq`, oldest first: seq, time, kind, token, msgtype, text, body,
    // signed, accepted, status, code (when answered), msg.
    QJsonArray toJson(qint64 afterSeq = 0) const;
    const std::deque<RobotMessage>& all() const { return messages; }
    void clear() { messages.clear(); }

private:
    static constexpr size_t Capacity = 10000;
    std::deque<RobotMessage> messages;
    qint64 nextSeq = 1;
};
