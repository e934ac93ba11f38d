// The sandbox's chat robots against the program's own side: requests built by BuildRobotRequest
// (signatures included) and answers read by ReadRobotAnswer, so that each is checked by the other.
// What every robot takes, refuses, floods and logs; its page; its settings and their reset.
#include "alerts/AlertSettings.h"
#include "alerts/RobotRequest.h"
#include "support/SandboxProcess.h"

#include <QDateTime>
#include <QEventLoop>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QTest>
#include <QTimer>

namespace {

// Row offsets are built from this: -59 * MinuteMs is -3,540,000 ms, and robots_data derives its
// hour as 60 * MinuteMs, or 3,600,000 ms.
constexpr qint64 MinuteMs = 60 * 1000;
// Used on both sides of the signature: as the "secret" in the sandbox's settings and as the
// signing secret in RobotTarget. A signed row passes only when the two agree, so a mismatch is
// made by giving the program "SECother" instead.
const QString Secret = QStringLiteral("SECabc123");
const QString Token = QStringLiteral("T0k3n");
// Chinese characters, digits and a line break together, so that the comparison with the logged
// text also covers UTF-8 and the escaping of a newline in JSON.
const QString Text = QStringLiteral("库存同步: 3 个宝贝上传失败\n小鹿家的衣橱 ZY2301");

// A copy of what the tests need from a QNetworkReply, so that the reply can be deleted before
// send() returns. status stays 0 when no HTTP status line arrived, and the robots rows use 0 with
// that meaning.
struct Reply {
    QNetworkReply::NetworkError error = QNetworkReply::NoError;
    int status = 0;
    QByteArray body;
};

// Blocks until the answer is in by running a local event loop, so the tests read as straight code.
// The manager lives only for this call, so no connection is carried over from one send to the
// next.
Reply send(const QByteArray& verb, const QUrl& url, const QByteArray& body = {}) {
    QNetworkAccessManager manager;
    // Keeps a proxy configured for the application or the machine from standing between the test
    // and the sandbox.
    manager.setProxy(QNetworkProxy::NoProxy);
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArray("application/json"));
    // Aborts a transfer that stalls for 10 seconds. The reply then finishes with an error, which
    // leaves the loop in the usual way.
    request.setTransferTimeout(10000);
    QNetworkReply* reply = manager.sendCustomRequest(request, verb, body);
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // A backstop for a reply that has not finished after 20 seconds. Passing &loop as the context
    // drops the timer together with the loop, so it can't fire into a later call.
    QTimer::singleShot(20000, &loop, &QEventLoop::quit);
    loop.exec();
    // Read before the delete below, since these values belong to the reply. Without an HTTP status
    // the attribute is an invalid QVariant, whose toInt() gives 0.
    const Reply answer{reply->error(), reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(),
                       reply->readAll()};
    delete reply;
    return answer;
}

// The webhook address a seller would paste, on the sandbox.
QUrl robotAddress(const SandboxProcess& sandbox, RobotKind kind, const QString& token) {
    // RobotWord gives the same word here, in the settings and in the log's "kind", so the three
    // can be compared directly.
    return QUrl(sandbox.robotAddress(RobotWord(kind), token));
}

// The errcode (企业微信, 钉钉) or code (飞书) of an answer; -1 when it has none.
int answerCode(RobotKind kind, const QByteArray& body) {
    // A body that isn't a JSON object yields an empty object here, and a missing key yields an
    // undefined value, so neither needs a check of its own.
    const QJsonValue code =
        QJsonDocument::fromJson(body).object().value(kind == RobotKind::Feishu ? "code" : "errcode");
    // The type is checked because 0 means success: toInt() on a missing value would also give 0
    // and pass a broken answer off as an accepted one.
    return code.isDouble() ? code.toInt() : -1;
}

// Settings for the robot under test: `fields` with its kind and token.
QJsonObject settings(RobotKind kind, QJsonObject fields) {
    // `fields` is taken by value, so shared constants such as floodAtTwo stay as they are when
    // several rows use them.
    fields.insert(QStringLiteral("kind"), RobotWord(kind));
    // A token given by the row wins. {"token", "another"} stays "another" while robots() still
    // posts to Token, which is how the unconfigured key is tested.
    if (!fields.contains(QStringLiteral("token")))
        fields.insert(QStringLiteral("token"), Token);
    return fields;
}

} // namespace

// Drives one sandbox process through HTTP and through its control calls. Qt Test calls
// initTestCase once and init before each test function and each data row, so a row starts with no
// settings and an empty log. The exact message counts checked below depend on that.
class SandboxRobotsTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void robots_data();
    void robots();
    void pageListsMessagesNewestFirst();
    void resetForgetsRobotsAndMessages();
    void settingsAreChecked_data();
    void settingsAreChecked();

private:
    // Shared by the whole run, so settings made in one test would reach the next without the reset
    // in init.
    SandboxProcess sandbox;
};

// When this check fails, Qt Test skips the test functions, so a sandbox that did not start gives
// one error with its reason.
void SandboxRobotsTest::initTestCase() {
    QVERIFY2(sandbox.start(), qPrintable(sandbox.errorString()));
}

void SandboxRobotsTest::init() {
    QVERIFY2(sandbox.reset(), qPrintable(sandbox.errorString()));
}

// Values must follow the column order and match the column types exactly, as QTestData checks the
// type of each one. That is why the offsets are written 0LL for qint64 and the bodies are wrapped
// in QByteArray, while plain literals serve the QString columns.
void SandboxRobotsTest::robots_data() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<QJsonObject>("robot");    // the sandbox's settings; empty: none
    QTest::addColumn<QString>("secret");       // the program's signing secret
    QTest::addColumn<qint64>("clockOffsetMs"); // the program's clock against the sandbox's
    QTest::addColumn<QByteArray>("body");      // sent instead of the program's body; empty: the program's
    QTest::addColumn<int>("sends");            // the same request, so many times
    QTest::addColumn<int>("status");           // of the last answer; 0: no answer
    QTest::addColumn<int>("code");             // errcode / code of the last answer; -1: none
    QTest::addColumn<bool>("delivered");       // as the program reads the last answer
    QTest::addColumn<QString>("loggedText");   // the text the log keeps
    QTest::addColumn<bool>("loggedSigned");    // whether the log says it carried a signature
    QTest::addColumn<int>("accepted");         // messages the log shows accepted

    // The kinds travel as int, which Qt Test can store without registering the enum; robots()
    // casts them back.
    const int weCom = int(RobotKind::WeCom);
    const int dingTalk = int(RobotKind::DingTalk);
    const int feishu = int(RobotKind::Feishu);
    const int generic = int(RobotKind::GenericJson);
    // An empty object makes robots() skip setRobot, so the sandbox answers with its behaviour for
    // a robot nobody configured.
    const QJsonObject none;
    // Empty stands for the body built by the program, so a row can't use this column to send an
    // empty body.
    const QByteArray own;
    const QJsonObject secret{{"secret", Secret}};
    // Flood rows send three times against a limit of two: the first two messages are accepted, the
    // third gets the refusal, and the log must show two accepted out of three.
    const QJsonObject floodAtTwo{{"floodLimit", 2}};
    const QJsonObject down{{"mode", "down"}};
    const QByteArray markdown = R"({"msgtype":"markdown","markdown":{"content":"**库存** 已同步"}})";
    // DingTalk's markdown has a title and a text where 企业微信 has a single content; the log joins
    // the two with a line break.
    const QByteArray dingTalkMarkdown =
        R"({"msgtype":"markdown","markdown":{"title":"库存","text":"已同步"}})";
    const qint64 hour = 60 * MinuteMs;

    QTest::newRow("企业微信 text") << weCom << none << "" << 0LL << own << 1 << 200 << 0 << true << Text
                                   << false << 1;
    QTest::newRow("企业微信 markdown")
        << weCom << none << "" << 0LL << markdown << 1 << 200 << 0 << true << "**库存** 已同步" << false << 1;
    // Once a robot of this kind is configured, its token counts: this row matches it, and the next
    // one, configured as "another", is refused. With no settings the same token is taken.
    QTest::newRow("企业微信 configured key") << weCom << settings(RobotKind::WeCom, {}) << "" << 0LL << own
                                             << 1 << 200 << 0 << true << Text << false << 1;
    QTest::newRow("企业微信 key not configured")
        << weCom << settings(RobotKind::WeCom, {{"token", "another"}}) << "" << 0LL << own << 1 << 200
        << 93000 << false << Text << false << 0;
    // A refusal still arrives with HTTP 200 and is told only by its code. The message is logged
    // all the same, with an empty text because none could be read from it.
    QTest::newRow("企业微信 not JSON")
        << weCom << none << "" << 0LL << QByteArray("库存") << 1 << 200 << 40008 << false << "" << false << 0;
    QTest::newRow("企业微信 unknown msgtype")
        << weCom << none << "" << 0LL << QByteArray(R"({"msgtype":"news","news":{}})") << 1 << 200 << 40008
        << false << "" << false << 0;
    QTest::newRow("企业微信 empty content")
        << weCom << none << "" << 0LL << QByteArray(R"({"msgtype":"text","text":{"content":""}})") << 1 << 200
        << 44004 << false << "" << false << 0;
    QTest::newRow("企业微信 flood") << weCom << settings(RobotKind::WeCom, floodAtTwo) << "" << 0LL << own
                                    << 3 << 200 << 45009 << false << Text << false << 2;
    QTest::newRow("企业微信 down") << weCom << settings(RobotKind::WeCom, down) << "" << 0LL << own << 1
                                   << 503 << -1 << false << Text << false << 0;

    QTest::newRow("钉钉 unsigned") << dingTalk << none << "" << 0LL << own << 1 << 200 << 0 << true << Text
                                   << false << 1;
    // "signed" in the log says that a signature came along, not that it matched: here there is no
    // secret to check it with, and in "钉钉 other secret" it is true on a refused message.
    QTest::newRow("钉钉 signed, no secret set")
        << dingTalk << none << Secret << 0LL << own << 1 << 200 << 0 << true << Text << true << 1;
    QTest::newRow("钉钉 signed") << dingTalk << settings(RobotKind::DingTalk, secret) << Secret << 0LL << own
                                 << 1 << 200 << 0 << true << Text << true << 1;
    // The body is swapped after signing and the message is still taken as signed, since for
    // DingTalk the signature travels in the address.
    QTest::newRow("钉钉 signed markdown")
        << dingTalk << settings(RobotKind::DingTalk, secret) << Secret << 0LL << dingTalkMarkdown << 1 << 200
        << 0 << true << "库存\n已同步" << true << 1;
    // Together with the row sent two hours ago this brackets the accepted age: 59 minutes passes,
    // 120 does not. The missing minute leaves room for the time the test itself takes.
    QTest::newRow("钉钉 sent 59 minutes ago")
        << dingTalk << settings(RobotKind::DingTalk, secret) << Secret << -59 * MinuteMs << own << 1 << 200
        << 0 << true << Text << true << 1;
    QTest::newRow("钉钉 unsigned, secret set")
        << dingTalk << settings(RobotKind::DingTalk, secret) << "" << 0LL << own << 1 << 200 << 310000
        << false << Text << false << 0;
    QTest::newRow("钉钉 other secret") << dingTalk << settings(RobotKind::DingTalk, secret) << "SECother"
                                       << 0LL << own << 1 << 200 << 310000 << false << Text << true << 0;
    QTest::newRow("钉钉 sent two hours ago")
        << dingTalk << settings(RobotKind::DingTalk, secret) << Secret << -2 * hour << own << 1 << 200
        << 310000 << false << Text << true << 0;
    QTest::newRow("钉钉 empty content")
        << dingTalk << none << "" << 0LL << QByteArray(R"({"msgtype":"text","text":{"content":""}})") << 1
        << 200 << 300001 << false << "" << false << 0;
    // The logged text is the empty title, the joining line break and then the text, hence the
    // leading newline.
    QTest::newRow("钉钉 markdown without title")
        << dingTalk << none << "" << 0LL
        << QByteArray(R"({"msgtype":"markdown","markdown":{"text":"已同步"}})") << 1 << 200 << 300001 << false
        << "\n已同步" << false << 0;
    QTest::newRow("钉钉 flood") << dingTalk << settings(RobotKind::DingTalk, floodAtTwo) << "" << 0LL << own
                                << 3 << 200 << 130101 << false << Text << false << 2;
    QTest::newRow("钉钉 down") << dingTalk << settings(RobotKind::DingTalk, down) << "" << 0LL << own << 1
                               << 503 << -1 << false << Text << false << 0;
    // The connection closes with no answer, so status is 0 and code -1, yet the log must hold the
    // message with its text.
    QTest::newRow("钉钉 drop") << dingTalk << settings(RobotKind::DingTalk, {{"mode", "drop"}}) << "" << 0LL
                               << own << 1 << 0 << -1 << false << Text << false << 0;

    QTest::newRow("飞书 unsigned") << feishu << none << "" << 0LL << own << 1 << 200 << 0 << true << Text
                                   << false << 1;
    QTest::newRow("飞书 signed, no secret set")
        << feishu << none << Secret << 0LL << own << 1 << 200 << 0 << true << Text << true << 1;
    QTest::newRow("飞书 signed") << feishu << settings(RobotKind::Feishu, secret) << Secret << 0LL << own << 1
                                 << 200 << 0 << true << Text << true << 1;
    QTest::newRow("飞书 unsigned, secret set") << feishu << settings(RobotKind::Feishu, secret) << "" << 0LL
                                               << own << 1 << 200 << 19021 << false << Text << false << 0;
    QTest::newRow("飞书 other secret") << feishu << settings(RobotKind::Feishu, secret) << "SECother" << 0LL
                                       << own << 1 << 200 << 19021 << false << Text << true << 0;
    // The offset is positive, +7,200,000 ms, so a time too far ahead is refused as well as one too
    // far back.
    QTest::newRow("飞书 clock two hours ahead")
        << feishu << settings(RobotKind::Feishu, secret) << Secret << 2 * hour << own << 1 << 200 << 19021
        << false << Text << true << 0;
    QTest::newRow("飞书 not JSON") << feishu << none << "" << 0LL << QByteArray("{msg_type") << 1 << 200
                                   << 9499 << false << "" << false << 0;
    QTest::newRow("飞书 image msg_type")
        << feishu << none << "" << 0LL << QByteArray(R"({"msg_type":"image","content":{"image_key":"k"}})")
        << 1 << 200 << 9499 << false << "" << false << 0;
    QTest::newRow("飞书 flood") << feishu << settings(RobotKind::Feishu, floodAtTwo) << "" << 0LL << own << 3
                                << 200 << 11232 << false << Text << false << 2;
    QTest::newRow("飞书 down") << feishu << settings(RobotKind::Feishu, down) << "" << 0LL << own << 1 << 503
                               << -1 << false << Text << false << 0;
    // Here an answer begins and breaks off. It counts as no answer, even if a status line got
    // through, so the row has status 0.
    QTest::newRow("飞书 cut") << feishu << settings(RobotKind::Feishu, {{"mode", "cut"}}) << "" << 0LL << own
                              << 1 << 0 << -1 << false << Text << false << 0;

    // The generic kind has no code in its answers and no text in the log. Its refusals show in the
    // HTTP status instead: 400 for a body that is no object, 429 for a flood.
    QTest::newRow("generic object") << generic << none << "" << 0LL << own << 1 << 200 << -1 << true << ""
                                    << false << 1;
    QTest::newRow("generic array") << generic << none << "" << 0LL << QByteArray("[1]") << 1 << 400 << -1
                                   << false << "" << false << 0;
    QTest::newRow("generic flood") << generic << settings(RobotKind::GenericJson, floodAtTwo) << "" << 0LL
                                   << own << 3 << 429 << -1 << false << "" << false << 2;
    QTest::newRow("generic down") << generic << settings(RobotKind::GenericJson, down) << "" << 0LL << own
                                  << 1 << 503 << -1 << false << "" << false << 0;
}

// Sets up the robot, builds the request as the program does, sends it, then checks three views of
// the outcome against the row: the raw answer, the program's reading of it, and the sandbox's log.
void SandboxRobotsTest::robots() {
    QFETCH(int, kind);
    QFETCH(QJsonObject, robot);
    QFETCH(QString, secret);
    QFETCH(qint64, clockOffsetMs);
    QFETCH(QByteArray, body);
    QFETCH(int, sends);
    QFETCH(int, status);
    QFETCH(int, code);
    QFETCH(bool, delivered);
    QFETCH(QString, loggedText);
    QFETCH(bool, loggedSigned);
    QFETCH(int, accepted);
    const RobotKind robotKind = RobotKind(kind);
    if (!robot.isEmpty())
        QVERIFY2(sandbox.setRobot(robot), qPrintable(sandbox.errorString()));

    // The address always carries Token, whatever token the robot was configured with.
    const RobotTarget target{robotKind, robotAddress(sandbox, robotKind, Token), secret};
    const QJsonObject generic{{"event", "sync-failed"}, {"text", Text}};
    // The time is an argument, so a row can shift the program's clock without touching the
    // sandbox's or the machine's.
    RobotRequest request =
        BuildRobotRequest(target, Text, generic, QDateTime::currentMSecsSinceEpoch() + clockOffsetMs);
    // Replaced only after building, so the address, with any signature in it, stays the program's
    // own.
    if (!body.isEmpty())
        request.body = body;
    Reply reply;
    // The repeated request is the same to the byte, signature included. Only the last answer is
    // kept; how the earlier ones fared shows in the accepted count.
    for (int i = 0; i < sends; ++i)
        reply = send("POST", request.url, request.body);

    if (status == 0) // the connection closed, or broke off an answer it had begun
        QVERIFY2(reply.error != QNetworkReply::NoError, reply.body.constData());
    else
        QCOMPARE(reply.status, status);
    // Qt reports HTTP 400 and above as an error, so NoError must go with an answer below 400: true
    // for 200, false for 429 and 503, and false for 0.
    QCOMPARE(reply.error == QNetworkReply::NoError, status != 0 && status < 400);
    QCOMPARE(answerCode(robotKind, reply.body), code);
    // ReadRobotAnswer is asked only when the transfer had no error. A refusal sent with HTTP 200,
    // such as 93000, must be recognised from the body alone.
    QCOMPARE(reply.error == QNetworkReply::NoError &&
                 ReadRobotAnswer(robotKind, reply.status, reply.body).delivered,
             delivered);

    // A request closed without an answer may be sent again by the network layer on its own.
    const QJsonArray log = sandbox.robotMessages();
    QVERIFY(status == 0 ? log.size() >= sends : log.size() == sends);
    int acceptedInLog = 0;
    for (const QJsonValue& message : log) {
        QCOMPARE(message["kind"].toString(), RobotWord(robotKind));
        QCOMPARE(message["token"].toString(), Token);
        // The log keeps the body as received, so this holds for bodies that aren't JSON too.
        QCOMPARE(message["body"].toString().toUtf8(), request.body);
        // The bool adds 1 or 0, so refused messages are logged but not counted.
        acceptedInLog += message["accepted"].toBool();
    }
    QCOMPARE(acceptedInLog, accepted);
    // The log runs oldest first, so its last entry belongs to the last answer; in a flood row that
    // is the refused third message.
    const QJsonObject last = log.last().toObject();
    QCOMPARE(last["text"].toString(), loggedText);
    QCOMPARE(last["signed"].toBool(), loggedSigned);
    QCOMPARE(last["accepted"].toBool(), delivered);
    QCOMPARE(last["status"].toInt(), status);
    // An entry without a code maps to -1, the same convention answerCode uses for the answer.
    QCOMPARE(last.contains("code") ? last["code"].toInt() : -1, code);
}

void SandboxRobotsTest::pageListsMessagesNewestFirst() {
    const QString root = sandbox.rootUrl();
    // Neither robot is configured, so any key will do. Two kinds are used to show that one page
    // covers them together.
    send("POST", QUrl(root + "/robot/wecom/send?key=K"), R"({"msgtype":"text","text":{"content":"第一条"}})");
    // The <b> in the text must come out escaped; left as it is, it would become markup on the
    // page.
    send("POST", QUrl(root + "/robot/feishu/hook/F"),
         R"({"msg_type":"text","content":{"text":"第二条 <b>"}})");

    const Reply page = send("GET", QUrl(root + "/robot/"));
    QCOMPARE(page.status, 200);
    const QString html = QString::fromUtf8(page.body);
    QVERIFY(html.contains("<title>机器人收到的消息</title>"));
    const qsizetype second = html.indexOf("第二条 &lt;b&gt;");
    const qsizetype first = html.indexOf("第一条");
    // indexOf gives -1 for a missing text, so this one condition proves that both are present and
    // that the later message stands above the earlier one.
    QVERIFY2(second > 0 && first > second, qPrintable(html));
}

void SandboxRobotsTest::resetForgetsRobotsAndMessages() {
    QVERIFY(sandbox.setRobot({{"kind", "dingtalk"}, {"token", Token}, {"secret", Secret}, {"mode", "down"}}));
    const QUrl address = robotAddress(sandbox, RobotKind::DingTalk, Token);
    // The 503 proves the settings took effect; without it, the acceptance after the reset would
    // show nothing.
    QCOMPARE(send("POST", address, R"({"msgtype":"text","text":{"content":"停用时"}})").status, 503);

    QVERIFY(sandbox.reset());
    QVERIFY(sandbox.robotMessages().isEmpty());
    const Reply after = send("POST", address, R"({"msgtype":"text","text":{"content":"重置后"}})");
    QCOMPARE(answerCode(RobotKind::DingTalk, after.body), 0); // neither down nor signed any more
    // Only the message sent after the reset is counted; the one refused while the robot was down
    // is gone.
    QCOMPARE(sandbox.robotMessages().size(), 1);
}

// Each row is the valid settings with one thing wrong, so a refusal can only come from that one.
void SandboxRobotsTest::settingsAreChecked_data() {
    QTest::addColumn<QJsonObject>("robot");
    // With a secret that would show if the rest were kept.
    const QJsonObject dingTalk{{"kind", "dingtalk"}, {"token", Token}, {"secret", Secret}};
    // Works on a copy, and insert replaces a field that is already there, so the rows don't affect
    // each other.
    auto with = [&](const char* field, const QJsonValue& value) {
        QJsonObject robot = dingTalk;
        robot.insert(QLatin1String(field), value);
        return robot;
    };
    QTest::newRow("unknown kind") << with("kind", "slack");
    // Written out in full because `with` can add or replace a field but not remove one.
    QTest::newRow("no token") << QJsonObject{{"kind", "dingtalk"}, {"secret", Secret}};
    QTest::newRow("empty token") << with("token", "");
    QTest::newRow("secret for 企业微信") << with("kind", "wecom");
    QTest::newRow("secret not text") << with("secret", 12);
    QTest::newRow("negative flood limit") << with("floodLimit", -1);
    QTest::newRow("fractional flood limit") << with("floodLimit", 1.5);
    QTest::newRow("unknown mode") << with("mode", "asleep");
    // 3 would be a fine floodLimit; only the lower-case l is wrong. A misspelt field must be
    // refused, or a test would run with a limit that was never set.
    QTest::newRow("unknown field") << with("floodlimit", 3);
}

void SandboxRobotsTest::settingsAreChecked() {
    QFETCH(QJsonObject, robot);
    QVERIFY(!sandbox.setRobot(robot));
    // Nothing was kept: the robot still takes an unsigned message.
    const Reply reply = send("POST", robotAddress(sandbox, RobotKind::DingTalk, Token),
                             R"({"msgtype":"text","text":{"content":"库存"}})");
    // Had the secret been kept, this unsigned message would get 310000, as in the row "钉钉
    // unsigned, secret set".
    QCOMPARE(answerCode(RobotKind::DingTalk, reply.body), 0);
}

// Runs on a QCoreApplication: the network and event loops work, and no display is needed.
QTEST_GUILESS_MAIN(SandboxRobotsTest)
#include "tst_sandbox_robots.moc"
