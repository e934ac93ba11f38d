#pragma once
// The group robots of 企业微信, 钉钉 and 飞书 and a generic JSON webhook, where the program's alerts
// go (sandbox/README.md):
//   POST /robot/wecom/send?key=KEY
//   POST /robot/dingtalk/send?access_token=TOKEN[&timestamp=MS&sign=SIGN]
//   POST /robot/feishu/hook/TOKEN
//   POST /robot/generic/NAME
//   GET  /robot/    the messages received, newest first, as a page
// A robot is a kind and a token; each may have a signing secret, a flood limit, and be down or cut
// connections. Every request to a robot is logged. All of it in memory: a restart forgets it.
#include "HttpTypes.h"
#include "RobotMessageLog.h"
#include "RobotProtocol.h"

#include <QJsonArray>
#include <QJsonObject>
#include <deque>
#include <map>

struct RobotSettings {
    // Up: answers as the robot would; Down: HTTP 503; Drop: closes the connection without an answer;
    // Cut: begins an answer and breaks it off.
    enum class Mode { Up, Down, Drop, Cut };
    QString secret;      // 钉钉, 飞书: requests must be signed with it; empty: any request will do
    int floodLimit = 20; // accepted messages per rolling minute; 0: no limit
    Mode mode = Mode::Up;
};

// What the sandbox does with a robot request.
struct RobotReply {
    enum class Action { Answer, Close, Cut } action = Action::Answer;
    HttpResponse response;
};

class ChatRobots {
public:
    static bool handles(const QString& path); // "/robot" and everything under "/robot/"

    RobotReply receive(const HttpRequest& request);

    // {"kind": K, "token": T, "secret": S or null, "floodLimit": N, "mode": "up"|"down"|"drop"|"cut"}: a
    // field left out keeps its value. Nothing changes when one is bad; `error` then names it.
    bool configure(const QJsonObject& robot, QString* error);
    QJsonArray settingsJson() const;
    const RobotMessageLog& messages() const { return log; }
    void clearMessages() { log.clear(); }
    void clear(); // settings, flood counts and messages

private:
    using Key = std::pair<ChatRobotKind, QString>;

    RobotReply deliver(const HttpRequest& request, const Key& robot, RobotMessage& message);
    RobotVerdict judge(const HttpRequest& request, const Key& robot, const RobotMessageBody& body,
                       qint64 nowMs);
    bool known(const Key& robot) const;
    bool signatureOk(const HttpRequest& request, const Key& robot, const RobotMessageBody& body,
                     qint64 nowMs) const;
    // Counts the message against the robot's flood limit; false when it is beyond it.
    bool admit(const Key& robot, int floodLimit, qint64 nowMs);

    std::map<Key, RobotSettings> settings; // robots with settings of their own; others take the defaults
    std::map<Key, std::deque<qint64>> acceptedTimes; // per robot, its accepted messages of the last minute
    RobotMessageLog log;
};
