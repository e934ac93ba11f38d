/*
 * Reproduces how four kinds of chat robot read a message and answer it. readRobotBody parses a
 * request into its text and signature fields and sets a refusal if the content will not do. The
 * RobotVerdicts functions hold the codes and wording of each kind, and robotAnswer turns a verdict
 * into the HTTP reply. Tokens, signatures and rates are not checked here: the caller decides on
 * those and picks the verdict.
 */
#include "RobotProtocol.h"

#include <QJsonObject>

namespace {

const char* const DingTalkSignNotMatch =
    "sign not match, more: [https://ding-doc.dingtalk.com/doc#/serverapi2/qf2nxq]";

// The status stays 200 for the three named robots, which report a refusal through the code in the
// body; the generic kind passes an HTTP error status instead.
RobotVerdict refused(int code, const char* msg, int status = 200) {
    return {false, status, code, QString::fromUtf8(msg)};
}

// A missing or wrongly typed object or field yields an empty string, so callers need to test for
// emptiness only.
QString textAt(const QJsonObject& body, const char* object, const char* field) {
    return body.value(QLatin1String(object)).toObject().value(QLatin1String(field)).toString();
}

// A timestamp may come as text (as the program writes it) or as a number.
QString textOrNumber(const QJsonValue& value) {
    // Cast to a whole number first, since QString::number on a double would write 1700000000 as
    // 1.7e+09.
    return value.isDouble() ? QString::number(qint64(value.toDouble())) : value.toString();
}

void readWeCom(const QJsonObject& body, RobotMessageBody& read) {
    if (read.msgType == u"text")
        read.text = textAt(body, "text", "content");
    else if (read.msgType == u"markdown")
        read.text = textAt(body, "markdown", "content");
    else
        read.refusal = RobotVerdicts::badBody(ChatRobotKind::WeCom);
    // An unsupported message type leaves the text empty as well; testing for an earlier refusal
    // keeps its 40008 from being replaced by 44004.
    if (!read.refusal && read.text.isEmpty())
        read.refusal = RobotVerdicts::emptyContent(ChatRobotKind::WeCom);
}

void readDingTalk(const QJsonObject& body, RobotMessageBody& read) {
    if (read.msgType == u"text") {
        read.text = textAt(body, "text", "content");
    } else if (read.msgType == u"markdown") {
        const QString title = textAt(body, "markdown", "title");
        const QString text = textAt(body, "markdown", "text");
        // The line break makes this text non-empty even when both parts are missing, hence the
        // separate test of title and text.
        read.text = title + u'\n' + text;
        if (title.isEmpty() || text.isEmpty())
            read.refusal = RobotVerdicts::badBody(ChatRobotKind::DingTalk);
    }
    // Catches an empty text message and also any other message type, for which no text was read.
    if (read.text.isEmpty())
        read.refusal = RobotVerdicts::badBody(ChatRobotKind::DingTalk);
}

void readFeishu(const QJsonObject& body, RobotMessageBody& read) {
    // Timestamp and signature are filled in even when the content is refused below.
    read.timestamp = textOrNumber(body.value(QLatin1String("timestamp")));
    read.sign = body.value(QLatin1String("sign")).toString();
    if (read.msgType == u"text")
        read.text = textAt(body, "content", "text");
    if (read.text.isEmpty())
        read.refusal = RobotVerdicts::badBody(ChatRobotKind::Feishu);
}

} // namespace

QString chatRobotKindName(ChatRobotKind kind) {
    switch (kind) {
    case ChatRobotKind::WeCom:
        return QStringLiteral("wecom");
    case ChatRobotKind::DingTalk:
        return QStringLiteral("dingtalk");
    case ChatRobotKind::Feishu:
        return QStringLiteral("feishu");
    case ChatRobotKind::Generic:
        return QStringLiteral("generic");
    }
    return {};
}

// Searches through chatRobotKindName, so the two directions cannot disagree. The match is
// case-sensitive. A new kind must be added to this list too, or its name will not be found.
std::optional<ChatRobotKind> chatRobotKindNamed(const QString& name) {
    for (ChatRobotKind kind :
         {ChatRobotKind::WeCom, ChatRobotKind::DingTalk, ChatRobotKind::Feishu, ChatRobotKind::Generic}) {
        if (chatRobotKindName(kind) == name)
            return kind;
    }
    return std::nullopt;
}

QString chatRobotCaption(ChatRobotKind kind) {
    switch (kind) {
    case ChatRobotKind::WeCom:
        return QStringLiteral("企业微信");
    case ChatRobotKind::DingTalk:
        return QStringLiteral("钉钉");
    case ChatRobotKind::Feishu:
        return QStringLiteral("飞书");
    case ChatRobotKind::Generic:
        return QStringLiteral("通用 JSON");
    }
    return {};
}

bool chatRobotSigns(ChatRobotKind kind) {
    return kind == ChatRobotKind::DingTalk || kind == ChatRobotKind::Feishu;
}

namespace RobotVerdicts {

RobotVerdict accepted(ChatRobotKind kind) {
    const char* msg = kind == ChatRobotKind::Feishu ? "success" : "ok";
    return {true, 200, 0, QString::fromLatin1(msg)};
}

RobotVerdict badBody(ChatRobotKind kind) {
    switch (kind) {
    case ChatRobotKind::WeCom:
        return refused(40008, "invalid message type");
    case ChatRobotKind::DingTalk:
        return refused(300001, "param error");
    case ChatRobotKind::Feishu:
        return refused(9499, "Bad Request");
    case ChatRobotKind::Generic:
        break;
    }
    // Reached by the generic kind. Its code 0 does not show in the reply, as robotAnswer writes
    // only ok and error for that kind.
    return refused(0, "the body must be a JSON object", 400);
}

RobotVerdict emptyContent(ChatRobotKind kind) {
    // Only WeCom has a code of its own for this; the other kinds answer as for a bad body.
    return kind == ChatRobotKind::WeCom ? refused(44004, "empty content") : badBody(kind);
}

RobotVerdict badSignature(ChatRobotKind kind) {
    if (kind == ChatRobotKind::Feishu)
        return refused(19021, "sign match fail or timestamp is not within one hour from current time");
    return refused(310000, DingTalkSignNotMatch);
}

RobotVerdict unknownToken(ChatRobotKind kind) {
    switch (kind) {
    case ChatRobotKind::WeCom:
        return refused(93000, "invalid webhook url");
    case ChatRobotKind::DingTalk:
        return refused(300005, "token is not exist");
    case ChatRobotKind::Feishu:
        return refused(19001, "param invalid: incoming webhook access token invalid");
    case ChatRobotKind::Generic:
        break;
    }
    return refused(0, "no such webhook", 404);
}

RobotVerdict flooded(ChatRobotKind kind) {
    switch (kind) {
    case ChatRobotKind::WeCom:
        return refused(45009, "api freq out of limit");
    case ChatRobotKind::DingTalk:
        return refused(130101, "send too fast, exceed 20 times per minute");
    case ChatRobotKind::Feishu:
        return refused(11232, "frequency limited psm[lark.oapi.app_platform_runtime]appID[1]");
    case ChatRobotKind::Generic:
        break;
    }
    return refused(0, "too many messages", 429);
}

} // namespace RobotVerdicts

// The reply's shape depends on the kind: an accepted WeCom message gives errcode 0 with errmsg
// "ok", an accepted generic one just ok true. Feishu's reply also carries an empty data object.
HttpResponse robotAnswer(ChatRobotKind kind, const RobotVerdict& verdict) {
    QJsonObject answer;
    switch (kind) {
    case ChatRobotKind::WeCom:
    case ChatRobotKind::DingTalk:
        answer = {{QStringLiteral("errcode"), verdict.code}, {QStringLiteral("errmsg"), verdict.msg}};
        break;
    case ChatRobotKind::Feishu:
        answer = {{QStringLiteral("code"), verdict.code},
                  {QStringLiteral("msg"), verdict.msg},
                  {QStringLiteral("data"), QJsonObject()}};
        break;
    case ChatRobotKind::Generic:
        answer = verdict.accepted
                     ? QJsonObject{{QStringLiteral("ok"), true}}
                     : QJsonObject{{QStringLiteral("ok"), false}, {QStringLiteral("error"), verdict.msg}};
        break;
    }
    HttpResponse response = HttpResponse::json(QJsonDocument(answer), verdict.status);
    response.contentType = "application/json; charset=utf-8";
    return response;
}

RobotMessageBody readRobotBody(ChatRobotKind kind, const QByteArray& body) {
    RobotMessageBody read;
    const QJsonDocument doc = QJsonDocument::fromJson(body);
    read.isObject = doc.isObject();
    // Also taken for text that is not JSON at all, which parses to a null document, and for a
    // top-level array.
    if (!read.isObject) {
        read.refusal = RobotVerdicts::badBody(kind);
        return read;
    }
    const QJsonObject object = doc.object();
    // Feishu spells this key with an underscore. If it is absent the type is empty, which the
    // three named robots refuse.
    read.msgType =
        object.value(QLatin1String(kind == ChatRobotKind::Feishu ? "msg_type" : "msgtype")).toString();
    switch (kind) {
    case ChatRobotKind::WeCom:
        readWeCom(object, read);
        break;
    case ChatRobotKind::DingTalk:
        readDingTalk(object, read);
        break;
    case ChatRobotKind::Feishu:
        readFeishu(object, read);
        break;
    case ChatRobotKind::Generic:
        break; // any object will do
    }
    return read;
}
