/*
 * Builds the platform's refusals as plain ApiError values and writes one out as XML. The builders
 * keep no state and check nothing; the caller decides that a refusal applies and picks the
 * builder, whose value fits ApiReply::fail. toXml then turns code, message and optional sub-fields
 * into the answer body for a given request id.
 */
#include "ApiErrors.h"

#include "XmlWriter.h"

namespace ApiErrors {

ApiError missingMethod() {
    return {21, QStringLiteral("Missing method"), {}, {}};
}
ApiError invalidMethod() {
    return {22, QStringLiteral("Invalid method"), {}, {}};
}
ApiError invalidFormat() {
    return {23, QStringLiteral("Invalid format"), {}, {}};
}
ApiError invalidSignature() {
    return {25, QStringLiteral("Invalid signature"), {}, {}};
}
ApiError missingSignature() {
    return {24, QStringLiteral("Missing signature"), {}, {}};
}
ApiError missingSession() {
    return {26, QStringLiteral("Missing session"), QStringLiteral("isv.missing-session"),
            QStringLiteral("缺少SessionKey参数")};
}
ApiError invalidSession() {
    return {27, QStringLiteral("Invalid session"), QStringLiteral("invalid-sessionkey"),
            QStringLiteral("SessionKey非法")};
}
// Shares code 27 and its message with invalidSession, so a client can tell the two apart only by
// sub_code or sub_msg.
ApiError sessionExpired() {
    return {27, QStringLiteral("Invalid session"), QStringLiteral("session-expired"),
            QStringLiteral("SessionKey过期")};
}
ApiError missingAppKey() {
    return {28, QStringLiteral("Missing app key"), {}, {}};
}
ApiError invalidAppKey() {
    return {29, QStringLiteral("Invalid app Key"), QStringLiteral("isv.appkey-not-exists"),
            QStringLiteral("应用不存在")};
}
ApiError missingTimestamp() {
    return {30, QStringLiteral("Missing timestamp"), {}, {}};
}
// The ten-minute limit is only message text here; whatever compares the clocks has to agree with
// it.
ApiError invalidTimestamp() {
    return {31,
            QStringLiteral("Invalid timestamp"),
            {},
            QStringLiteral("时间戳错误,与服务器时间(北京时间)相差不能超过10分钟")};
}
ApiError missingVersion() {
    return {32, QStringLiteral("Missing version"), {}, {}};
}
ApiError unsupportedVersion() {
    return {34, QStringLiteral("Unsupported version"), {}, {}};
}
ApiError httpActionNotAllowed() {
    return {9, QStringLiteral("Http Action Not Allowed"), {}, {}};
}

ApiError insufficientSessionPermissions() {
    return {12, QStringLiteral("Insufficient session permissions"), QStringLiteral("isv.permission-denied"),
            QStringLiteral("更改价格需要短授权")};
}

ApiError missingArgument(const QString& name) {
    return {40, QStringLiteral("Missing required arguments:") + name, {}, {}};
}

// The name goes into both texts: "num" gives the message "Invalid arguments:num" and the sub-code
// "isv.invalid-parameter:num".
ApiError invalidArgument(const QString& name, const QString& subMsg) {
    return {41, QStringLiteral("Invalid arguments:") + name, QStringLiteral("isv.invalid-parameter:") + name,
            subMsg};
}

ApiError business(const QString& subCode, const QString& subMsg, int code) {
    return {code, QStringLiteral("Remote service error"), subCode, subMsg};
}

QByteArray toXml(const ApiError& error, const QString& requestId) {
    XmlWriter xml;
    // BendAnswer recognises an error answer by this root's plain start tag, so renaming it or
    // giving it attributes would let errors be bent too.
    xml.start(QStringLiteral("error_response"));
    xml.element(QStringLiteral("code"), QString::number(error.code));
    xml.element(QStringLiteral("msg"), error.msg);
    if (!error.subCode.isEmpty())
        xml.element(QStringLiteral("sub_code"), error.subCode);
    if (!error.subMsg.isEmpty())
        xml.element(QStringLiteral("sub_msg"), error.subMsg);
    return xml.finishResponse(requestId);
}

} // namespace ApiErrors
