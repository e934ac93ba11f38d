/*
 * Builds the HTTP request for a group robot and turns its answer into delivered or a reason for
 * the seller. Both directions branch on RobotKind, so a new kind needs its body format in
 * BuildRobotRequest() and its success rule in ReadRobotAnswer(). Nothing is sent or stored here,
 * and the time comes in as an argument, so equal input gives an equal signed request.
 */
#include "alerts/RobotRequest.h"

#include <QCryptographicHash>
#include <QJsonDocument>
#include <QMessageAuthenticationCode>
#include <QUrlQuery>

namespace {
// Key first, then message: the reverse of Qt's hash(). Both are QByteArray, so swapped arguments
// would still compile and give a wrong signature.
QByteArray hmacSha256Base64(const QByteArray& key, const QByteArray& message) {
    return QMessageAuthenticationCode::hash(message, key, QCryptographicHash::Sha256).toBase64();
}

QByteArray json(const QJsonObject& object) {
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

QJsonObject textBody(const QString& text) {
    return {{QStringLiteral("msgtype"), QStringLiteral("text")},
            {QStringLiteral("text"), QJsonObject{{QStringLiteral("content"), text}}}};
}
} // namespace

QString RobotKindName(RobotKind kind) {
    switch (kind) {
    case RobotKind::WeCom: return QStringLiteral("企业微信");
    case RobotKind::DingTalk: return QStringLiteral("钉钉");
    case RobotKind::Feishu: return QStringLiteral("飞书");
    case RobotKind::GenericJson: return QStringLiteral("通用 JSON");
    }
    return {};
}

RobotRequest BuildRobotRequest(const RobotTarget& target, const QString& text, const QJsonObject& generic,
                               qint64 nowMs) {
    RobotRequest request{target.address, {}};
    switch (target.kind) {
    case RobotKind::WeCom:
        request.body = json(textBody(text));
        break;
    case RobotKind::DingTalk: {
        request.body = json(textBody(text));
        if (target.secret.isEmpty())
            break;
        // The same digits must go into the signature and the address, so they are made once. With
        // `nowMs` 1700000000000 the signed message is "1700000000000", a line feed and the secret.
        const QByteArray timestamp = QByteArray::number(nowMs);
        const QByteArray secret = target.secret.toUtf8();
        const QByteArray sign = hmacSha256Base64(secret, timestamp + '\n' + secret);
        // Starts from the query the address already has, so its access token stays in front of the
        // two added items.
        QUrlQuery query(request.url);
        query.addQueryItem(QStringLiteral("timestamp"), QString::fromLatin1(timestamp));
        // Encoded here: QUrlQuery would leave "+", "/" and "=" of the Base64 as they are.
        query.addQueryItem(QStringLiteral("sign"), QString::fromLatin1(sign.toPercentEncoding()));
        request.url.setQuery(query.query(QUrl::FullyEncoded), QUrl::StrictMode);
        break;
    }
    case RobotKind::Feishu: {
        QJsonObject body{{QStringLiteral("msg_type"), QStringLiteral("text")},
                         {QStringLiteral("content"), QJsonObject{{QStringLiteral("text"), text}}}};
        if (!target.secret.isEmpty()) {
            // Whole seconds, the rest cut off: 1700000000999 becomes "1700000000".
            const QByteArray timestamp = QByteArray::number(nowMs / 1000);
            body[QStringLiteral("timestamp")] = QString::fromLatin1(timestamp);
            body[QStringLiteral("sign")] =
                QString::fromLatin1(hmacSha256Base64(timestamp + '\n' + target.secret.toUtf8(), QByteArray()));
        }
        request.body = json(body);
        break;
    }
    case RobotKind::GenericJson:
        request.body = json(generic);
        break;
    }
    return request;
}

RobotAnswer ReadRobotAnswer(RobotKind kind, int httpStatus, const QByteArray& body) {
    const QString who = RobotKindName(kind);
    // Checked before the body is looked at, so an error page is reported by its status. A redirect
    // such as 302 counts as not delivered too.
    if (httpStatus < 200 || httpStatus >= 300)
        return {false, QStringLiteral("%1 地址应答 HTTP %2").arg(who).arg(httpStatus)};
    if (kind == RobotKind::GenericJson)
        return {true, {}};
    QJsonParseError error;
    const QJsonDocument answer = QJsonDocument::fromJson(body, &error);
    const QString codeName = kind == RobotKind::Feishu ? QStringLiteral("code") : QStringLiteral("errcode");
    const QString textName = kind == RobotKind::Feishu ? QStringLiteral("msg") : QStringLiteral("errmsg");
    if (error.error != QJsonParseError::NoError || !answer.isObject() || !answer.object().value(codeName).isDouble())
        return {false, QStringLiteral("%1机器人的应答无法识别: %2").arg(who, QString::fromUtf8(body.left(200)))};
    const QJsonObject object = answer.object();
    const qint64 code = qint64(object.value(codeName).toDouble());
    if (code == 0)
        return {true, {}};
    // The robot's own text is filled in last, so a "%1" inside it is not taken for a placeholder.
    return {false, QStringLiteral("%1机器人拒绝: %2 %3").arg(who).arg(code).arg(object.value(textName).toString())};
}
