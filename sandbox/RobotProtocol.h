#pragma once
// What each chat robot reads from a message and what it answers, in the real robots' words:
//   企业微信 {"msgtype":"text","text":{"content":…}} or {"msgtype":"markdown","markdown":{"content":…}};
//     answers {"errcode":…,"errmsg":…};
//   钉钉 the same text body, or {"msgtype":"markdown","markdown":{"title":…,"text":…}}; errcode/errmsg;
//   飞书 {"msg_type":"text","content":{"text":…}}, with "timestamp" and "sign" when signed;
//     answers {"code":…,"msg":…,"data":{}};
//   generic: any JSON object; {"ok":true}, or HTTP 400 for anything else.
#include "HttpTypes.h"

#include <optional>

enum class ChatRobotKind { WeCom, DingTalk, Feishu, Generic };

// "wecom", "dingtalk", "feishu", "generic": the kinds' names in the routes and the control interface.
QString chatRobotKindName(ChatRobotKind kind);
std::optional<ChatRobotKind> chatRobotKindNamed(const QString& name);
// "企业微信", "钉钉", "飞书", "通用 JSON": for the page.
QString chatRobotCaption(ChatRobotKind kind);
bool chatRobotSigns(ChatRobotKind kind); // 钉钉 and 飞书 may have a signing secret

// How a robot answered a message. For the generic kind `code` is not written; `status` says it all.
struct RobotVerdict {
    bool accepted = false;
    int status = 200;
    int code = 0; // errcode / code of the answer
    QString msg;
};

namespace RobotVerdicts {
RobotVerdict accepted(ChatRobotKind kind);
RobotVerdict badBody(ChatRobotKind kind);
RobotVerdict emptyContent(ChatRobotKind kind);
RobotVerdict badSignature(ChatRobotKind kind);
RobotVerdict unknownToken(ChatRobotKind kind);
RobotVerdict flooded(ChatRobotKind kind);
} // namespace RobotVerdicts

HttpResponse robotAnswer(ChatRobotKind kind, const RobotVerdict& verdict);

// What a message body held, or why the robot refuses it.
struct RobotMessageBody {
    bool isObject = false; // a JSON object: otherwise there is nothing to read, a signature neither
    QString msgType;
    QString text;      // the content; for 钉钉's markdown the title, a line feed, the text
    QString timestamp; // 飞书 signs in the body
    QString sign;
    std::optional<RobotVerdict> refusal;
};

RobotMessageBody readRobotBody(ChatRobotKind kind, const QByteArray& body);
