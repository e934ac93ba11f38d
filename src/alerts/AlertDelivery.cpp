/*
 * Posts alerts to the robots from two queues: rows claimed in the store and sends held in
 * `unstored`. deliverDue starts the requests, each answer is then recorded or put back with a
 * later due time, and scheduleNext arms a single timer for the earliest one, which leads back to
 * deliverDue. Requests run on the event loop, and `inFlight` counts them so that becameIdle marks
 * the end of the last. sendNow shares the posting but uses neither queue.
 */
#include "alerts/AlertDelivery.h"

#include "common/Clock.h"
#include "common/DebugLog.h"
#include "common/Timings.h"
#include "store/SqlRun.h"
#include "taobao/SingleSendBody.h"

#include <QHash>
#include <QJsonObject>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <limits>

namespace {
// Longer than a request may take (Timings::requestTimeoutMs): a claimed send is not taken by
// another process while this one waits for the robot.
constexpr qint64 kClaimMs = 60 * 1000;

qint64 nowMs() {
    return Clock::now().toMSecsSinceEpoch();
}

// What became of the connection, in words of our own: Qt's texts name the whole address, whose
// token must not reach the store, a log or the runner's output.
QString transportText(RobotKind kind, QNetworkReply::NetworkError error) {
    QString what;
    switch (error) {
    case QNetworkReply::ConnectionRefusedError: what = QStringLiteral("连接被拒绝"); break;
    case QNetworkReply::RemoteHostClosedError: what = QStringLiteral("连接在应答前被关闭"); break;
    case QNetworkReply::HostNotFoundError: what = QStringLiteral("找不到服务器"); break;
    case QNetworkReply::TimeoutError:
    // Qt aborts a request that exceeds its transfer timeout and reports it as cancelled, hence the
    // same words as for a timeout.
    case QNetworkReply::OperationCanceledError: what = QStringLiteral("应答超时"); break;
    case QNetworkReply::SslHandshakeFailedError: what = QStringLiteral("安全连接(SSL)失败"); break;
    default: what = QStringLiteral("网络错误 %1").arg(int(error)); break;
    }
    return QStringLiteral("%1机器人无法连接: %2").arg(RobotKindName(kind), what);
}
} // namespace

QJsonObject AlertJson(const Alert& alert) {
    return {{QStringLiteral("kind"), AlertKindWord(alert.draft.kind)},
            {QStringLiteral("account"), alert.draft.account},
            {QStringLiteral("title"), alert.draft.title},
            {QStringLiteral("details"), alert.draft.details},
            {QStringLiteral("time"), Clock::storedTimeText(alert.raised)},
            {QStringLiteral("journalRun"), alert.draft.journalRun},
            {QStringLiteral("repeatsBefore"), alert.repeatsBefore},
            {QStringLiteral("text"), AlertMessageText(alert)}};
}

AlertDelivery::AlertDelivery(QSqlDatabase store, QObject* parent) : QObject(parent), db(std::move(store)) {
    nextDue.setSingleShot(true);
    connect(&nextDue, &QTimer::timeout, this, &AlertDelivery::deliverDue);
}

void AlertDelivery::deliverDue() {
    // This round takes over what the timer was waiting for; scheduleNext arms it again at the end.
    nextDue.stop();
    const qint64 now = nowMs();
    // Each robot's address is read from the keeper once a round (a keyring read is a D-Bus call),
    // however many sends wait for it.
    QHash<int, std::optional<RobotSetting>> addresses;
    // A missing address is remembered too, as an empty optional, so it also costs one read a
    // round.
    auto addressOf = [&addresses](RobotKind kind) -> std::optional<RobotSetting> {
        auto found = addresses.find(int(kind));
        if (found == addresses.end())
            found = addresses.insert(int(kind), ReadRobotAddress(kind));
        return *found;
    };
    // Due sends leave the list while their request is out, so another deliverDue meanwhile cannot
    // post them twice. memorySendEnded puts a failed one back.
    QList<MemorySend> waiting;
    for (const MemorySend& send : std::as_const(unstored)) {
        if (send.dueMs > now) {
            waiting.append(send);
            continue;
        }
        const std::optional<RobotSetting> robot = addressOf(send.robot);
        if (!robot)
            continue;
        // The attempt is counted before the request goes, as claimDue does for stored sends, so a
        // first failure asks for the delay after attempt 1.
        MemorySend next = send;
        next.attempts += 1;
        post(*robot, send.alert, [this, next](const RobotAnswer& answer) { memorySendEnded(next, answer); });
    }
    unstored = waiting;

    QList<AlertSend> claimed;
    AlertSettings switches;
    try {
        // Claiming moves each row's due time ahead by kClaimMs. If the program ends before the
        // answer arrives, the row simply falls due again after that minute.
        claimed = AlertStore::claimDue(db, now, kClaimMs);
        switches = ReadAlertSwitches(db);
    } catch (const SqlError& e) {
        DebugLog::instance().append(QStringLiteral("提醒发送: ") + e.text());
    }
    for (const AlertSend& send : std::as_const(claimed)) {
        try {
            const std::optional<Alert> alert = AlertStore::alert(db, send.alertId);
            const std::optional<RobotSetting> robot = addressOf(send.robot);
            // A send whose alert is gone, or whose robot has no address or is switched off, is
            // closed as 'off' and not tried again.
            if (!alert || !robot || !switches.robot(send.robot).on) {
                AlertStore::switchedOff(db, send.id);
                continue;
            }
            // The alert is copied into the callback because the local one ends with this loop
            // step, long before the robot answers.
            post(*robot, *alert, [this, send, alert = *alert](const RobotAnswer& answer) {
                storedSendEnded(send, alert, answer);
            });
        } catch (const SqlError& e) {
            // The row is still pending under its claim, so it comes up again once the claim runs
            // out.
            DebugLog::instance().append(QStringLiteral("提醒发送: ") + e.text());
        }
    }
    scheduleNext();
}

// The sends are due at once, so the deliverDue call below picks them up along with whatever else
// is waiting.
void AlertDelivery::deliverUnstored(const Alert& alert, const QList<RobotKind>& robots) {
    for (RobotKind robot : robots)
        unstored.append({alert, robot, 0, nowMs()});
    deliverDue();
}

// The outcome goes to `answered` alone: there is no retry and no sent() signal, though the request
// does count for idle().
void AlertDelivery::sendNow(const RobotSetting& robot, const Alert& alert, std::function<void(RobotAnswer)> answered) {
    post(robot, alert, std::move(answered));
}

void AlertDelivery::post(const RobotSetting& robot, const Alert& alert, std::function<void(RobotAnswer)> answered) {
    const RobotRequest request =
        BuildRobotRequest({robot.kind, QUrl(robot.address), robot.secret}, AlertMessageText(alert), AlertJson(alert), nowMs());
    QNetworkRequest post(request.url);
    post.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json; charset=utf-8"));
    post.setTransferTimeout(Timings::current().requestTimeoutMs);
    // A message the network layer sent a second time by itself would reach the group twice.
    post.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
    // The network layer reads the body while the request runs, so it must live as long as the
    // reply. It can be parented only after post() has returned that reply.
    auto* body = new SingleSendBody(request.body);
    QNetworkReply* reply = network.post(post, body);
    body->setParent(reply);
    ++inFlight;
    const RobotKind kind = robot.kind;
    connect(reply, &QNetworkReply::finished, this, [this, reply, kind, answered = std::move(answered)] {
        reply->deleteLater();
        // Qt reports an error for HTTP failures as well. With status 500, 500 / 100 is 5 and not
        // 2, so the reply still goes to ReadRobotAnswer; a missing status, or an error after a 2xx
        // status, becomes a transport failure.
        const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        // An answer broken off after its status line is no answer, whatever the status said.
        const bool broken = reply->error() != QNetworkReply::NoError && (status.isNull() || status.toInt() / 100 == 2);
        const RobotAnswer answer =
            broken ? RobotAnswer{false, transportText(kind, reply->error())}
                   : ReadRobotAnswer(kind, status.toInt(), reply->readAll());
        // The callback runs before the count drops, so when becameIdle goes out the outcome has
        // been handled. A request started inside the callback also keeps the count above zero.
        answered(answer);
        requestEnded();
    });
}

// claimDue has already counted this attempt in `send.attempts`. For example, a second attempt
// failing three minutes after the alert was raised is due again in one minute; when
// NextAttemptDelayMs gives nothing, the send is marked failed for good.
void AlertDelivery::storedSendEnded(const AlertSend& send, const Alert& alert, const RobotAnswer& answer) {
    try {
        if (answer.delivered)
            AlertStore::delivered(db, send.id);
        else if (const std::optional<qint64> delay =
                     NextAttemptDelayMs(send.attempts, nowMs() - alert.raised.toMSecsSinceEpoch()))
            AlertStore::notDelivered(db, send.id, answer.reason, nowMs() + *delay);
        else
            AlertStore::notDelivered(db, send.id, answer.reason, std::nullopt);
    } catch (const SqlError& e) {
        DebugLog::instance().append(QStringLiteral("提醒发送: ") + e.text());
    }
    emit sent(alert.id, send.robot, answer.delivered, answer.reason);
    scheduleNext();
}

// A failed send returns to the list only while a further delay is allowed, otherwise it ends here.
// sent() carries id 0 because the alert has no row.
void AlertDelivery::memorySendEnded(MemorySend send, const RobotAnswer& answer) {
    if (!answer.delivered) {
        if (const std::optional<qint64> delay =
                NextAttemptDelayMs(send.attempts, nowMs() - send.alert.raised.toMSecsSinceEpoch())) {
            send.dueMs = nowMs() + *delay;
            unstored.append(send);
        }
    }
    emit sent(0, send.robot, answer.delivered, answer.reason);
    scheduleNext();
}

// The largest qint64 stands for "nothing waits". It also lets the store's time and the times in
// memory be compared by a plain minimum.
void AlertDelivery::scheduleNext() {
    qint64 due = std::numeric_limits<qint64>::max();
    try {
        due = AlertStore::nextDueMs(db).value_or(due);
    } catch (const SqlError&) {
        // The store cannot be read: only the sends held in memory are timed.
    }
    for (const MemorySend& send : std::as_const(unstored))
        due = qMin(due, send.dueMs);
    if (due == std::numeric_limits<qint64>::max())
        return;
    // At least a second: a send that cannot be claimed must not make a busy loop of this.
    const qint64 wait = qBound(qint64(1000), due - nowMs(), qint64(60 * 60 * 1000));
    // The upper bound of one hour keeps the wait within start()'s int. A send due in three hours
    // only makes the timer fire early, find nothing due and be armed again. start() also replaces
    // a wait already running.
    nextDue.start(int(wait));
}

void AlertDelivery::requestEnded() {
    if (--inFlight == 0)
        emit becameIdle();
}
