// What the program sends to the chat robots and how it reads their answers: the three robots'
// bodies, the signatures 钉钉 and 飞书 check (against values worked out apart from this code), and
// every kind of answer that is not a delivery.
#include "alerts/RobotRequest.h"

#include <QJsonDocument>
#include <QTest>
#include <QUrlQuery>

namespace {
// A fixed clock makes the signatures repeatable. The signed 钉钉 row carries it in full,
// 1700000000123, while the signed 飞书 row carries whole seconds, 1700000000, with the 123
// milliseconds dropped.
constexpr qint64 kNowMs = 1700000000123;
// Both expected signatures depend on this secret together with kNowMs, so a change to either
// constant means working out both signatures again.
const QString kSecret = QStringLiteral("SECabc123");
} // namespace

class AlertRobotsTest : public QObject {
    Q_OBJECT
private slots:
    void requests_data();
    void requests();
    void answers_data();
    void answers();
};

// Bodies are compared as text, so spacing and key order count. QJsonObject keeps its keys sorted,
// which is why "content" stands before "msg_type" in the 飞书 rows.
void AlertRobotsTest::requests_data() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("secret");
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("body");
    const QString hook = QStringLiteral("https://robot.example/send?access_token=T1");
    const QString text = QStringLiteral("{\"msgtype\":\"text\",\"text\":{\"content\":\"同步计划已暂停\"}}");
    QTest::newRow("企业微信") << int(RobotKind::WeCom) << "" << hook << text;
    QTest::newRow("钉钉, unsigned") << int(RobotKind::DingTalk) << "" << hook << text;
    // The signature travels in the address, after the token already there, and the body stays as
    // in the unsigned row. Base64 may hold "/" and "=", which must appear as %2F and %3D inside a
    // query.
    QTest::newRow("钉钉, signed")
        << int(RobotKind::DingTalk) << kSecret
        << hook + "&timestamp=1700000000123&sign=etIBQNvdgq9e1O4P4gRnRS05m9vXVgr6%2F5xt3Azj2s8%3D" << text;
    QTest::newRow("飞书, unsigned") << int(RobotKind::Feishu) << "" << hook
                                  << QStringLiteral("{\"content\":{\"text\":\"同步计划已暂停\"},\"msg_type\":\"text\"}");
    // Here the address stays untouched and the signature and time join the body, the time as a
    // string rather than a number.
    QTest::newRow("飞书, signed")
        << int(RobotKind::Feishu) << kSecret << hook
        << QStringLiteral("{\"content\":{\"text\":\"同步计划已暂停\"},\"msg_type\":\"text\","
                          "\"sign\":\"UqhI0v4zAkSwI4hNYBuHQvnrAqshA0UaeBGHCUMPX70=\",\"timestamp\":\"1700000000\"}");
    // A secret is given but must leave no trace, and the body is the JSON object passed in, not
    // the message text.
    QTest::newRow("generic") << int(RobotKind::GenericJson) << kSecret << hook << QStringLiteral("{\"kind\":\"guard\"}");
}

void AlertRobotsTest::requests() {
    QFETCH(int, kind);
    QFETCH(QString, secret);
    QFETCH(QString, url);
    QFETCH(QString, body);
    const RobotTarget target{RobotKind(kind), QUrl(QStringLiteral("https://robot.example/send?access_token=T1")),
                             secret};
    const RobotRequest request =
        BuildRobotRequest(target, QStringLiteral("同步计划已暂停"), QJsonObject{{"kind", "guard"}}, kNowMs);
    // The fully encoded form is compared because the escapes of the signature are part of what is
    // tested.
    QCOMPARE(request.url.toString(QUrl::FullyEncoded), url);
    QCOMPARE(QString::fromUtf8(request.body), body);
}

void AlertRobotsTest::answers_data() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("reason"); // empty: delivered
    QTest::newRow("企业微信 ok") << int(RobotKind::WeCom) << 200 << QByteArray("{\"errcode\":0,\"errmsg\":\"ok\"}") << "";
    // HTTP 200 alone does not mean delivery: a code other than 0 in the body is a refusal,
    // reported with its number and text.
    QTest::newRow("钉钉 bad signature") << int(RobotKind::DingTalk) << 200
                                      << QByteArray("{\"errcode\":310000,\"errmsg\":\"sign not match\"}")
                                      << QStringLiteral("钉钉机器人拒绝: 310000 sign not match");
    QTest::newRow("飞书 ok") << int(RobotKind::Feishu) << 200 << QByteArray("{\"code\":0,\"msg\":\"success\"}") << "";
    QTest::newRow("飞书 flood limit") << int(RobotKind::Feishu) << 200
                                    << QByteArray("{\"code\":11232,\"msg\":\"frequency limited\"}")
                                    << QStringLiteral("飞书机器人拒绝: 11232 frequency limited");
    // The status decides before the body is looked at, otherwise this page would be reported as
    // unrecognisable.
    QTest::newRow("HTTP error") << int(RobotKind::WeCom) << 502 << QByteArray("<html>")
                                << QStringLiteral("企业微信 地址应答 HTTP 502");
    QTest::newRow("not JSON") << int(RobotKind::DingTalk) << 200 << QByteArray("<html>ok</html>")
                              << QStringLiteral("钉钉机器人的应答无法识别: <html>ok</html>");
    // A missing code must not be taken for 0, which would count as delivered.
    QTest::newRow("JSON without a code") << int(RobotKind::WeCom) << 200 << QByteArray("{}")
                                         << QStringLiteral("企业微信机器人的应答无法识别: {}");
    QTest::newRow("飞书 answer read as 企业微信's") << int(RobotKind::WeCom) << 200 << QByteArray("{\"code\":0}")
                                                << QStringLiteral("企业微信机器人的应答无法识别: {\"code\":0}");
    // This kind defines no answer format, so an empty body passes.
    QTest::newRow("generic, any 2xx") << int(RobotKind::GenericJson) << 204 << QByteArray() << "";
}

void AlertRobotsTest::answers() {
    QFETCH(int, kind);
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(QString, reason);
    const RobotAnswer answer = ReadRobotAnswer(RobotKind(kind), status, body);
    // An empty reason and a delivery must go together, in both directions.
    QCOMPARE(answer.delivered, reason.isEmpty());
    QCOMPARE(answer.reason, reason);
}

QTEST_MAIN(AlertRobotsTest)
#include "tst_alerts_robots.moc"
