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
ApiError invalidSession() {
    return {27, QStringLiteral("Invalid session"), {}, {}};
}
ApiError missingAppKey() {
    return {28, QStringLiteral("Missing app key"), {}, {}};
}
ApiError invalidAppKey() {
    return {29, QStringLiteral("Invalid app Key"), {}, {}};
}

ApiError insufficientSessionPermissions() {
    return {12, QStringLiteral("Insufficient session permissions"), QStringLiteral("isv.permission-denied"),
            QStringLiteral("更改价格需要短授权")};
}

ApiError missingArgument(const QString& name) {
    return {40, QStringLiteral("Missing required arguments:") + name, {}, {}};
}

ApiError invalidArgument(const QString& name, const QString& subMsg) {
    return {41, QStringLiteral("Invalid arguments:") + name, QStringLiteral("isv.invalid-parameter:") + name,
            subMsg};
}

ApiError business(const QString& subCode, const QString& subMsg) {
    return {15, QStringLiteral("Remote service error"), subCode, subMsg};
}

QByteArray toXml(const ApiError& error, const QString& requestId) {
    XmlWriter xml;
    xml.start(QStringLiteral("error_response"));
    xml.element(QStringLiteral("code"), QString::number(error.code));
    xml.element(QStringLiteral("msg"), error.msg);
    if (!error.subCode.isEmpty())
        xml.element(QStringLiteral("sub_code"), error.subCode);
    if (!error.subMsg.isEmpty())
        xml.element(QStringLiteral("sub_msg"), error.subMsg);
    if (!requestId.isEmpty())
        xml.element(QStringLiteral("request_id"), requestId);
    return xml.finish();
}

} // namespace ApiErrors
