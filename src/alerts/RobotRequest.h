#pragma once
// What the group robots of the chat programs sellers' teams use take, and what they answer:
//   企业微信 group robot: POST to its webhook address {"msgtype":"text","text":{"content":…}};
//   钉钉 robot: the same body; with a signing secret the address gains `timestamp` (milliseconds)
//     and `sign`: Base64 of HMAC-SHA256 keyed with the secret over "timestamp\nsecret", URL-encoded;
//   飞书 custom bot: {"msg_type":"text","content":{"text":…}}; with a secret the body gains
//     `timestamp` (seconds) and `sign`: Base64 of HMAC-SHA256 keyed with "timestamp\nsecret" over
//     nothing;
//   anything else: a JSON object of the caller's, as it is.
// The answer is JSON: `errcode` (企业微信, 钉钉) or `code` (飞书) 0 means delivered. Anything else —
// another code, an HTTP error status, a body that is not such JSON — is a failure, with its reason
// for the seller; for the generic kind any 2xx status is delivered.
#include <QByteArray>
#include <QJsonObject>
#include <QString>
#include <QUrl>

enum class RobotKind { WeCom, DingTalk, Feishu, GenericJson };

struct RobotTarget {
    RobotKind kind = RobotKind::GenericJson;
    QUrl address;
    QString secret; // 钉钉 and 飞书 signing; empty: unsigned
};

struct RobotRequest {
    QUrl url;
    QByteArray body; // JSON, UTF-8
};

// `text` for the robots; `generic` is the whole body for the generic kind. `nowMs`: the time of
// sending, milliseconds since the epoch (the signatures carry it).
RobotRequest BuildRobotRequest(const RobotTarget& target, const QString& text, const QJsonObject& generic,
                               qint64 nowMs);

struct RobotAnswer {
    bool delivered = false;
    QString reason; // why not, for the seller: "钉钉机器人拒绝: 310000 sign not match"
};

RobotAnswer ReadRobotAnswer(RobotKind kind, int httpStatus, const QByteArray& body);

// "企业微信", "钉钉", "飞书", "通用 JSON".
QString RobotKindName(RobotKind kind);
