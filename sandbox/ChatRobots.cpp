/*
 * Plays group-robot webhooks: takes an HTTP request, decides how the addressed robot would answer,
 * and keeps a record of it. receive() serves the message page or finds the robot from path and
 * query, then deliver() applies the robot's mode and judge() checks token, signature, content and
 * flood limit in that order. The record is filled along the way and logged once the reply is
 * known. configure() edits the settings these steps look up; a robot without an entry runs on the
 * defaults. Looking up must not create entries, because the presence of an entry changes which
 * WeCom keys are known.
 */
#include "ChatRobots.h"

#include "RobotPage.h"
#include "RobotSignatures.h"

#include <QSet>
#include <QUrl>
#include <algorithm>

namespace {

// Length of the rolling window in which admit() counts accepted messages, in milliseconds.
constexpr qint64 FloodWindowMs = 60 * 1000;
constexpr RobotReply::Action Answer = RobotReply::Action::Answer;

const QString WeComPath = QStringLiteral("/robot/wecom/send");
const QString DingTalkPath = QStringLiteral("/robot/dingtalk/send");
const QString FeishuPrefix = QStringLiteral("/robot/feishu/hook/");
const QString GenericPrefix = QStringLiteral("/robot/generic/");

// A value of the query, %XX decoded as UTF-8. "+" stays a plus: a Base64 signature sent without
// encoding keeps its "+" that way.
QString queryValue(const QByteArray& query, const QByteArray& name) {
    // The first pair with this name wins. The name is compared undecoded and together with its
    // "=", so "sign" does not match "signature=x". A missing name and an empty value both come
    // back as an empty string, which the callers treat alike.
    for (const QByteArray& pair : query.split('&')) {
        if (pair.startsWith(name + '='))
            return QUrl::fromPercentEncoding(pair.mid(name.size() + 1));
    }
    return {};
}

// The robot a request is for, or nothing when the path names none.
std::optional<std::pair<ChatRobotKind, QString>> robotOf(const HttpRequest& request) {
    // WeCom and DingTalk paths must match exactly, so a trailing slash names no robot; the other
    // two take whatever follows the prefix as the token. An empty token still counts as a robot
    // here: known() refuses it later, and the request is logged.
    const QString& path = request.path;
    if (path == WeComPath)
        return std::pair(ChatRobotKind::WeCom, queryValue(request.query, "key"));
    if (path == DingTalkPath)
        return std::pair(ChatRobotKind::DingTalk, queryValue(request.query, "access_token"));
    if (path.startsWith(FeishuPrefix))
        return std::pair(ChatRobotKind::Feishu, path.mid(FeishuPrefix.size()));
    if (path.startsWith(GenericPrefix))
        return std::pair(ChatRobotKind::Generic, path.mid(GenericPrefix.size()));
    return std::nullopt;
}

// HTTP requires a 405 answer to carry an Allow header; the last field is a raw header line and so
// brings its own line end.
HttpResponse notAllowed(const QByteArray& allowed) {
    return {405, "text/plain; charset=UTF-8", "orvello-sandbox: only " + allowed + '\n',
            "Allow: " + allowed + "\r\n"};
}

QString modeName(RobotSettings::Mode mode) {
    switch (mode) {
    case RobotSettings::Mode::Up:
        return QStringLiteral("up");
    case RobotSettings::Mode::Down:
        return QStringLiteral("down");
    case RobotSettings::Mode::Drop:
        return QStringLiteral("drop");
    case RobotSettings::Mode::Cut:
        return QStringLiteral("cut");
    }
    return {};
}

std::optional<RobotSettings::Mode> modeNamed(const QString& name) {
    using Mode = RobotSettings::Mode;
    // Compares with modeName(), so the spellings stand in one place. A new mode has to be added to
    // this list too, or it can't be configured. An empty name, which is also what a non-text value
    // turns into, matches none.
    for (Mode mode : {Mode::Up, Mode::Down, Mode::Drop, Mode::Cut}) {
        if (modeName(mode) == name)
            return mode;
    }
    return std::nullopt;
}

// Applies the fields of `robot` other than kind and token to `into`.
bool readSettings(const QJsonObject& robot, ChatRobotKind kind, RobotSettings& into, QString* error) {
    // `into` may be half changed when this returns false: a good secret is stored before a bad
    // floodLimit is found. The caller therefore has to pass a copy and drop it on failure.
    if (robot.contains(QLatin1String("secret"))) {
        const QJsonValue secret = robot.value(QLatin1String("secret"));
        if (!secret.isString() && !secret.isNull()) {
            *error = QStringLiteral("secret must be text (\"\" or null: none)");
            return false;
        }
        if (!secret.toString().isEmpty() && !chatRobotSigns(kind)) {
            *error = QStringLiteral("only dingtalk and feishu robots have a signing secret");
            return false;
        }
        // For null, toString() gives an empty string, so both null and "" remove the secret.
        into.secret = secret.toString();
    }
    if (robot.contains(QLatin1String("floodLimit"))) {
        const QJsonValue limit = robot.value(QLatin1String("floodLimit"));
        // toInt(-1) gives -1 for a fraction or a number beyond int, so 2.5 fails the comparison
        // (2.5 against -1). A real -1 passes that comparison, and the last test refuses it.
        if (!limit.isDouble() || limit.toDouble() != double(limit.toInt(-1)) || limit.toInt() < 0) {
            *error = QStringLiteral("floodLimit must be a whole number from 0 (0: no limit)");
            return false;
        }
        into.floodLimit = limit.toInt();
    }
    if (robot.contains(QLatin1String("mode"))) {
        const std::optional<RobotSettings::Mode> mode =
            modeNamed(robot.value(QLatin1String("mode")).toString());
        if (!mode) {
            *error = QStringLiteral("mode must be \"up\", \"down\", \"drop\" or \"cut\"");
            return false;
        }
        into.mode = *mode;
    }
    return true;
}

} // namespace

bool ChatRobots::handles(const QString& path) {
    // The slash in the prefix keeps out paths that merely begin alike, such as "/robots".
    return path == u"/robot" || path.startsWith(QLatin1String("/robot/"));
}

RobotReply ChatRobots::receive(const HttpRequest& request) {
    if (request.path == u"/robot" || request.path == u"/robot/") {
        if (request.method != "GET" && request.method != "HEAD")
            return {Answer, notAllowed("GET, HEAD")};
        return {Answer, {200, "text/html; charset=utf-8", robotMessagesPage(log)}};
    }
    // A path that names no robot gets its 404 before a message is made, so it doesn't appear in
    // the log.
    const std::optional<Key> robot = robotOf(request);
    if (!robot)
        return {Answer, HttpResponse::text(404, "orvello-sandbox: no such robot\n")};
    RobotMessage message;
    message.time = QDateTime::currentDateTime();
    message.kind = robot->first;
    message.token = robot->second;
    message.body = request.body;
    // deliver() fills in the rest of the message, so it has to run before the message is moved
    // into the log. That includes refused requests and those whose connection is dropped.
    RobotReply reply = deliver(request, *robot, message);
    log.add(std::move(message));
    return reply;
}

RobotReply ChatRobots::deliver(const HttpRequest& request, const Key& robot, RobotMessage& message) {
    const RobotMessageBody body = readRobotBody(robot.first, request.body);
    message.msgType = body.msgType;
    message.text = body.text;
    // Records only that a signature was sent, not that it is right; signatureOk() checks that.
    // DingTalk puts it in the query, the others are read from the body.
    message.isSigned = robot.first == ChatRobotKind::DingTalk ? !queryValue(request.query, "sign").isEmpty()
                                                              : !body.sign.isEmpty();
    // Uses find() because operator[] would add an entry, and an entry makes a WeCom key known.
    const auto found = settings.find(robot);
    const RobotSettings current = found == settings.end() ? RobotSettings() : found->second;
    // The mode comes before the method and the verdict: a robot that is down answers 503 even to a
    // GET, and messages met by Down, Drop or Cut use up none of the flood limit.
    switch (current.mode) {
    case RobotSettings::Mode::Up:
        break;
    case RobotSettings::Mode::Down:
        message.status = 503;
        message.msg = QStringLiteral("the robot is down");
        return {Answer, HttpResponse::text(503, "orvello-sandbox: the robot is down\n")};
    case RobotSettings::Mode::Drop:
        message.msg = QStringLiteral("connection closed without an answer");
        return {RobotReply::Action::Close, {}};
    case RobotSettings::Mode::Cut:
        message.msg = QStringLiteral("answer cut off");
        return {RobotReply::Action::Cut, {}};
    }
    if (request.method != "POST") {
        message.status = 405;
        message.msg = QStringLiteral("only POST");
        return {Answer, notAllowed("POST")};
    }
    // The logged time is also the time used for the signature and the flood window, so the log
    // shows the moment that was judged.
    const RobotVerdict verdict = judge(request, robot, body, message.time.toMSecsSinceEpoch());
    message.accepted = verdict.accepted;
    message.status = verdict.status;
    if (robot.first != ChatRobotKind::Generic)
        message.code = verdict.code;
    message.msg = verdict.msg;
    return {Answer, robotAnswer(robot.first, verdict)};
}

// The robots' own order: who it is for, then the signature, then what it says, then how often.
RobotVerdict ChatRobots::judge(const HttpRequest& request, const Key& robot, const RobotMessageBody& body,
                               qint64 nowMs) {
    const ChatRobotKind kind = robot.first;
    if (!known(robot))
        return RobotVerdicts::unknownToken(kind);
    // readRobotBody() must have set a refusal whenever the body is no object, since it is
    // dereferenced untested.
    if (!body.isObject) // nothing to read, a signature neither
        return *body.refusal;
    if (!signatureOk(request, robot, body, nowMs))
        return RobotVerdicts::badSignature(kind);
    if (body.refusal)
        return *body.refusal;
    const auto found = settings.find(robot);
    // Comes last because admit() records the message as it lets it through; a message refused
    // earlier must not count.
    if (!admit(robot, found == settings.end() ? RobotSettings().floodLimit : found->second.floodLimit, nowMs))
        return RobotVerdicts::flooded(kind);
    return RobotVerdicts::accepted(kind);
}

// 企业微信 knows only the keys given to the sandbox, once any is; the others take every token.
bool ChatRobots::known(const Key& robot) const {
    if (robot.second.isEmpty())
        return false;
    // One configured WeCom robot is enough to make other keys unknown. With only key A configured,
    // B is refused; with none configured, both are taken.
    if (robot.first != ChatRobotKind::WeCom || settings.count(robot))
        return true;
    return std::none_of(settings.begin(), settings.end(),
                        [](const auto& entry) { return entry.first.first == ChatRobotKind::WeCom; });
}

bool ChatRobots::signatureOk(const HttpRequest& request, const Key& robot, const RobotMessageBody& body,
                             qint64 nowMs) const {
    const auto found = settings.find(robot);
    if (found == settings.end() || found->second.secret.isEmpty())
        return true; // a robot without a secret takes signed and unsigned requests alike
    const QString& secret = found->second.secret;
    if (robot.first == ChatRobotKind::DingTalk) {
        return dingTalkSignatureOk(queryValue(request.query, "timestamp"), queryValue(request.query, "sign"),
                                   secret, nowMs);
    }
    // Only Feishu should get here, since readSettings() refuses a secret for kinds that
    // chatRobotSigns() turns down.
    return feishuSignatureOk(body.timestamp, body.sign, secret, nowMs);
}

bool ChatRobots::admit(const Key& robot, int floodLimit, qint64 nowMs) {
    std::deque<qint64>& times = acceptedTimes[robot];
    // Times are in order of arrival, so expired ones are at the front. With a limit of 20 and the
    // first of 20 messages at 0 ms, one at 59999 ms is refused, while at 60000 ms the first has
    // expired and there is room again.
    while (!times.empty() && times.front() <= nowMs - FloodWindowMs)
        times.pop_front();
    if (floodLimit > 0 && qsizetype(times.size()) >= floodLimit)
        return false;
    // Recorded even when the limit is 0, so a limit set later already counts the past minute.
    // Refused messages are not recorded and don't prolong the flood.
    times.push_back(nowMs);
    return true;
}

bool ChatRobots::configure(const QJsonObject& robot, QString* error) {
    static const QSet<QString> fields{QStringLiteral("kind"), QStringLiteral("token"),
                                      QStringLiteral("secret"), QStringLiteral("floodLimit"),
                                      QStringLiteral("mode")};
    // Refusing unknown fields makes a misspelt one an error instead of a setting silently left as
    // it was.
    for (const QString& field : robot.keys()) {
        if (!fields.contains(field)) {
            *error = QStringLiteral("unknown field: ") + field;
            return false;
        }
    }
    const std::optional<ChatRobotKind> kind =
        chatRobotKindNamed(robot.value(QLatin1String("kind")).toString());
    if (!kind) {
        *error = QStringLiteral("kind must be \"wecom\", \"dingtalk\", \"feishu\" or \"generic\"");
        return false;
    }
    const QString token = robot.value(QLatin1String("token")).toString();
    if (token.isEmpty()) {
        *error = QStringLiteral("token must be a text that is not empty");
        return false;
    }
    const Key key{*kind, token};
    const auto found = settings.find(key);
    // Starts from the present settings, so omitted fields keep their values, and works on a copy,
    // so a bad field leaves the stored ones alone.
    RobotSettings changed = found == settings.end() ? RobotSettings() : found->second;
    if (!readSettings(robot, *kind, changed, error))
        return false;
    // Stores an entry even if only kind and token were given, which is enough to make a WeCom key
    // known. Flood counts are kept elsewhere and survive the change.
    settings[key] = changed;
    return true;
}

QJsonArray ChatRobots::settingsJson() const {
    QJsonArray list;
    // Follows the map's order, by kind and then token, and uses the field names configure() takes.
    for (const auto& [key, robot] : settings) {
        list.append(QJsonObject{{QStringLiteral("kind"), chatRobotKindName(key.first)},
                                {QStringLiteral("token"), key.second},
                                {QStringLiteral("secret"), robot.secret},
                                {QStringLiteral("floodLimit"), robot.floodLimit},
                                {QStringLiteral("mode"), modeName(robot.mode)}});
    }
    return list;
}

void ChatRobots::clear() {
    // With the entries gone, WeCom accepts any key that isn't empty again.
    settings.clear();
    acceptedTimes.clear();
    log.clear();
}
