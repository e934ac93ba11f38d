// Alerts on their own: kept before they are sent, repeats folded within the quiet period, the
// outbox's delays and its claims shared by two processes, and the settings whose addresses and
// secrets never reach the store.
#include "alerts/AlertCenter.h"
#include "alerts/AlertSettings.h"
#include "alerts/AlertStore.h"
#include "common/Clock.h"
#include "common/DebugLog.h"
#include "store/Database.h"
#include "syncplan/CycleAlerts.h"
#include "store/SqlRun.h"
#include "alerts/ui/AlertSettingsDialog.h"
#include "common/AppInfo.h"
#include "support/SandboxProcess.h"
#include "support/ScriptedDialogs.h"
#include "support/TestProgram.h"
#include "taobao/SecretKeeper.h"

#include <QCheckBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTest>

namespace {
const QDateTime kStart(QDate(2026, 12, 18), QTime(9, 0));
const QString kShop = QStringLiteral("小鹿家的衣橱");

AlertDraft draft(AlertKind kind, const QString& account = kShop) {
    return {kind, account, QStringLiteral("大量变更检查阻止了上传"), QStringLiteral("142 个SKU变为 0"), 0};
}

// Switches `kind`'s robot on at the sandbox's address, with `secret` for signing.
void useRobot(const SandboxProcess& sandbox, RobotKind kind, const QString& token, const QString& secret = {}) {
    AlertSettings settings = ReadAlertSettings(appDb());
    settings.robot(kind) = {kind, true, sandbox.robotAddress(RobotWord(kind), token), secret};
    QCOMPARE(WriteAlertSettings(appDb(), settings), QString());
}

QJsonArray taken(const SandboxProcess& sandbox) {
    return sandbox.robotMessagesTaken();
}

// Waits for the next send to end; its "delivered" and reason.
std::pair<bool, QString> nextSend(AlertCenter& center) {
    QSignalSpy sent(&center.delivery(), &AlertDelivery::sent);
    if (!sent.wait(15000))
        return {false, QStringLiteral("no send ended")};
    return {sent.first().at(2).toBool(), sent.first().at(3).toString()};
}

int sendCount(const QString& state = {}) {
    return scalarSql(appDb(), state.isEmpty() ? QStringLiteral("select count(*) from TB_AlertSend")
                                              : QStringLiteral("select count(*) from TB_AlertSend where State=?"),
                     state.isEmpty() ? QVariantList{} : QVariantList{state})
        .toInt();
}
} // namespace

class AlertsTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanup();
    void repeatsFoldWithinTheQuietPeriod_data();
    void repeatsFoldWithinTheQuietPeriod();
    void retriesWaitLongerEachTime_data();
    void retriesWaitLongerEachTime();
    void aSendIsClaimedByOneProcess();
    void addressesAndSecretsStayOutOfTheStore();
    void reachesEachRobot_data();
    void reachesEachRobot();
    void refusedSignatureIsReported_data();
    void refusedSignatureIsReported();
    void robotThatFailsGetsItLater_data();
    void robotThatFailsGetsItLater();
    void storeThatRefusesWritesIsToldFromMemory();
    void settingsWindowTestsAndKeepsWhatItShows();

private:
    std::unique_ptr<SandboxProcess> sandbox;
};

void AlertsTest::initTestCase() {
    SecretKeeper::setKeyringEnabled(false);
    sandbox = std::make_unique<SandboxProcess>();
    QVERIFY2(sandbox->start(), qPrintable(sandbox->errorString()));
}

void AlertsTest::cleanup() {
    Clock::setFixed(std::nullopt);
    QVERIFY(sandbox->reset());
}

void AlertsTest::repeatsFoldWithinTheQuietPeriod_data() {
    QTest::addColumn<QList<int>>("minutes");      // when each alert of the same kind and account is raised
    QTest::addColumn<QList<bool>>("folded");      // whether each was folded
    QTest::addColumn<int>("repeatsBeforeOfLast"); // the last new alert carries the repeats it follows
    QTest::newRow("within the period") << QList<int>{0, 5, 29} << QList<bool>{false, true, true} << 0;
    QTest::newRow("after the period") << QList<int>{0, 10, 30} << QList<bool>{false, true, false} << 1;
    QTest::newRow("the period counts from the alert sent") << QList<int>{0, 20, 40, 61}
                                                           << QList<bool>{false, true, false, true} << 1;
}

// Within the quiet period of the last alert sent, the same kind for the same account is only
// counted; the next one sent says how often it happened meanwhile. Nothing folded is sent.
void AlertsTest::repeatsFoldWithinTheQuietPeriod() {
    QFETCH(QList<int>, minutes);
    QFETCH(QList<bool>, folded);
    QFETCH(int, repeatsBeforeOfLast);
    TestProgram program;
    QVERIFY(program.openStore());
    const QSqlDatabase db = appDb();
    Alert lastNew;
    for (int i = 0; i < minutes.size(); ++i) {
        const RecordedAlert recorded =
            AlertStore::record(db, draft(AlertKind::GuardHalted), kStart.addSecs(minutes[i] * 60), 30,
                               {RobotKind::DingTalk});
        QCOMPARE(recorded.folded, folded[i]);
        if (!recorded.folded)
            lastNew = recorded.alert;
    }
    QCOMPARE(lastNew.repeatsBefore, repeatsBeforeOfLast);
    if (repeatsBeforeOfLast > 0)
        QVERIFY2(AlertMessageText(lastNew).contains(QStringLiteral("上次提醒后又发生 %1 次").arg(repeatsBeforeOfLast)),
                 qPrintable(AlertMessageText(lastNew)));
    const int sent = int(std::count(folded.begin(), folded.end(), false));
    QCOMPARE(sendCount(), sent);
    // Another kind, or another account, is never folded into these.
    QVERIFY(!AlertStore::record(db, draft(AlertKind::SessionRefused), kStart.addSecs(minutes.last() * 60), 30, {}).folded);
    QVERIFY(!AlertStore::record(db, draft(AlertKind::GuardHalted, QStringLiteral("另一家店")),
                                kStart.addSecs(minutes.last() * 60), 30, {})
                 .folded);
}

void AlertsTest::retriesWaitLongerEachTime_data() {
    QTest::addColumn<int>("attempts");
    QTest::addColumn<qint64>("ageMs");
    QTest::addColumn<qint64>("delayMs"); // -1: given up
    const qint64 minute = 60 * 1000;
    QTest::newRow("first failure") << 1 << qint64(0) << 30 * 1000LL;
    QTest::newRow("second") << 2 << minute << minute;
    QTest::newRow("sixth") << 6 << 20 * minute << 30 * minute;
    QTest::newRow("then hourly") << 12 << 5 * 60 * minute << 60 * minute;
    QTest::newRow("a day old: given up") << 30 << 23 * 60 * minute + 30 * minute << -1LL;
}

void AlertsTest::retriesWaitLongerEachTime() {
    QFETCH(int, attempts);
    QFETCH(qint64, ageMs);
    QFETCH(qint64, delayMs);
    const std::optional<qint64> delay = NextAttemptDelayMs(attempts, ageMs);
    QCOMPARE(delay.value_or(-1), delayMs);
}

// The desktop program and the runner share the outbox: a due send is claimed by one of them, and
// is due again only when the claim has run out without an answer recorded.
void AlertsTest::aSendIsClaimedByOneProcess() {
    TestProgram program;
    QVERIFY(program.openStore());
    QSqlDatabase db = appDb();
    AlertStore::record(db, draft(AlertKind::GuardHalted), kStart, 30, {RobotKind::WeCom, RobotKind::Feishu});
    const qint64 now = kStart.toMSecsSinceEpoch();
    const QList<AlertSend> first = AlertStore::claimDue(db, now, 60000);
    QCOMPARE(first.size(), 2);
    QCOMPARE(first.first().attempts, 1);
    QVERIFY(AlertStore::claimDue(db, now, 60000).isEmpty());
    QVERIFY(AlertStore::claimDue(db, now + 59000, 60000).isEmpty());
    AlertStore::delivered(db, first.first().id);
    AlertStore::notDelivered(db, first.last().id, QStringLiteral("飞书机器人拒绝: 19021"), now + 30000);
    QCOMPARE(AlertStore::nextDueMs(db).value_or(0), now + 30000);
    const QList<AlertSend> again = AlertStore::claimDue(db, now + 30000, 60000);
    QCOMPARE(again.size(), 1);
    QCOMPARE(again.first().robot, RobotKind::Feishu);
    QCOMPARE(again.first().attempts, 2);
    AlertStore::notDelivered(db, again.first().id, QStringLiteral("已放弃"), std::nullopt);
    QVERIFY(!AlertStore::nextDueMs(db));
    QCOMPARE(sendCount(QStringLiteral("failed")), 1);
}

// The switches are in the store; a robot's webhook address (its token) and secret are kept by the
// secret keeper, never in the store's file.
void AlertsTest::addressesAndSecretsStayOutOfTheStore() {
    TestProgram program;
    QVERIFY(program.openStore());
    AlertSettings settings = ReadAlertSettings(appDb());
    QVERIFY(settings.tray);
    QCOMPARE(settings.quietMinutes, AlertSettings::kDefaultQuietMinutes);
    settings.robot(RobotKind::DingTalk) = {RobotKind::DingTalk, true,
                                           QStringLiteral("http://127.0.0.1:1/robot/dingtalk/send?access_token=tok3n-abcdef"),
                                           QStringLiteral("SECsecret-9876")};
    settings.quietMinutes = 5;
    settings.pushSummary = true;
    QCOMPARE(WriteAlertSettings(appDb(), settings), QString());
    const AlertSettings read = ReadAlertSettings(appDb());
    QCOMPARE(read.quietMinutes, 5);
    QVERIFY(read.pushSummary);
    QVERIFY(read.robot(RobotKind::DingTalk).on);
    QVERIFY(!read.robot(RobotKind::WeCom).on);
    QCOMPARE(read.robot(RobotKind::DingTalk).secret, QStringLiteral("SECsecret-9876"));

    // An alert raised and sent (to nowhere) leaves neither in the store.
    AlertCenter center(appDb());
    center.raise(draft(AlertKind::GuardHalted));
    QTRY_VERIFY_WITH_TIMEOUT(center.delivery().idle(), 15000);
    QSqlQuery(appDb()).exec(QStringLiteral("pragma wal_checkpoint(TRUNCATE)"));
    for (const QString& file : {program.databaseFile(), program.databaseFile() + QStringLiteral("-wal")}) {
        QFile store(file);
        if (!store.open(QIODevice::ReadOnly))
            continue;
        const QByteArray bytes = store.readAll();
        QVERIFY2(!bytes.contains("tok3n-abcdef"), qPrintable(file));
        QVERIFY2(!bytes.contains("SECsecret-9876"), qPrintable(file));
    }
}

void AlertsTest::reachesEachRobot_data() {
    QTest::addColumn<RobotKind>("kind");
    QTest::addColumn<QString>("secret");
    QTest::newRow("企业微信") << RobotKind::WeCom << QString();
    QTest::newRow("钉钉, unsigned") << RobotKind::DingTalk << QString();
    QTest::newRow("钉钉, signed") << RobotKind::DingTalk << QStringLiteral("SECd1ngsecret");
    QTest::newRow("飞书, signed") << RobotKind::Feishu << QStringLiteral("fe1shusecret");
    QTest::newRow("generic JSON") << RobotKind::GenericJson << QString();
}

// Raised once, the alert reaches the robot with its account, title and details, and its send is
// kept as delivered.
void AlertsTest::reachesEachRobot() {
    QFETCH(RobotKind, kind);
    QFETCH(QString, secret);
    TestProgram program;
    QVERIFY(program.openStore());
    QVERIFY(sandbox->setRobot({{"kind", RobotWord(kind)}, {"token", "group1"}}));
    if (!secret.isEmpty())
        QVERIFY(sandbox->setRobot({{"kind", RobotWord(kind)}, {"token", "group1"}, {"secret", secret}}));
    useRobot(*sandbox, kind, QStringLiteral("group1"), secret);
    AlertCenter center(appDb());
    QSignalSpy raised(&center, &AlertCenter::raised);
    center.raise(draft(AlertKind::GuardHalted));
    QCOMPARE(raised.size(), 1);
    QCOMPARE(nextSend(center), std::make_pair(true, QString()));
    const QJsonArray messages = taken(*sandbox);
    QCOMPARE(messages.size(), 1);
    const QJsonObject message = messages.first().toObject();
    QCOMPARE(message["signed"].toBool(), !secret.isEmpty());
    const QString text = kind == RobotKind::GenericJson
                             ? QJsonDocument::fromJson(message["body"].toString().toUtf8())["text"].toString()
                             : message["text"].toString();
    for (const QString& part : {kShop, QStringLiteral("大量变更检查阻止了上传"), QStringLiteral("142 个SKU变为 0")})
        QVERIFY2(text.contains(part), qPrintable(text));
    QCOMPARE(sendCount(QStringLiteral("delivered")), 1);
}

void AlertsTest::refusedSignatureIsReported_data() {
    QTest::addColumn<RobotKind>("kind");
    QTest::addColumn<QString>("named");
    QTest::newRow("钉钉") << RobotKind::DingTalk << QStringLiteral("310000 sign not match");
    QTest::newRow("飞书") << RobotKind::Feishu << QStringLiteral("19021");
}

// A secret the robot does not share: the robot's refusal is named, kept with the send, and the
// send is tried again later (a corrected secret then reaches it).
void AlertsTest::refusedSignatureIsReported() {
    QFETCH(RobotKind, kind);
    QFETCH(QString, named);
    TestProgram program;
    QVERIFY(program.openStore());
    QVERIFY(sandbox->setRobot({{"kind", RobotWord(kind)}, {"token", "group1"}, {"secret", "SECtherobots"}}));
    useRobot(*sandbox, kind, QStringLiteral("group1"), QStringLiteral("SECmistyped"));
    AlertCenter center(appDb());
    center.raise(draft(AlertKind::SessionRefused));
    const auto [delivered, reason] = nextSend(center);
    QVERIFY(!delivered);
    QVERIFY2(reason.contains(named) && reason.contains(RobotKindName(kind)), qPrintable(reason));
    const QList<AlertSendState> sends = AlertStore::sendsOf(appDb(), AlertStore::newest(appDb(), 1).first().id);
    QCOMPARE(sends.size(), 1);
    QCOMPARE(sends.first().state, QStringLiteral("pending"));
    QVERIFY(sends.first().lastError.contains(named));
    QCOMPARE(taken(*sandbox).size(), 0);

    useRobot(*sandbox, kind, QStringLiteral("group1"), QStringLiteral("SECtherobots"));
    Clock::setFixed(QDateTime::currentDateTime().addSecs(31));
    center.delivery().deliverDue();
    QCOMPARE(nextSend(center).first, true);
    QCOMPARE(taken(*sandbox).size(), 1);
}

void AlertsTest::robotThatFailsGetsItLater_data() {
    QTest::addColumn<QString>("failure");
    QTest::newRow("down (HTTP 503)") << "down";
    QTest::newRow("connection closed without an answer") << "drop";
    QTest::newRow("answer broken off") << "cut";
    QTest::newRow("flood limit") << "flood";
}

// A robot that does not take the alert gets it once it takes messages again, after the delay and
// from a program started anew on the same store; once, never twice.
void AlertsTest::robotThatFailsGetsItLater() {
    QFETCH(QString, failure);
    TestProgram program;
    QVERIFY(program.openStore());
    for (const QString& kind : {QStringLiteral("wecom"), QStringLiteral("generic")}) {
        QJsonObject robot{{"kind", kind}, {"token", "tok-secret-77"}};
        if (failure == u"flood")
            robot["floodLimit"] = 1;
        else
            robot["mode"] = failure;
        QVERIFY(sandbox->setRobot(robot));
        useRobot(*sandbox, *RobotFromWord(kind), QStringLiteral("tok-secret-77"));
    }
    if (failure == u"flood") { // a message of someone else's fills the minute
        QVERIFY(sandbox->setRobot({{"kind", "wecom"}, {"token", "tok-secret-77"}, {"floodLimit", 0}}));
        QVERIFY(sandbox->setRobot({{"kind", "generic"}, {"token", "tok-secret-77"}, {"floodLimit", 0}}));
        {
            AlertCenter earlier(appDb());
            earlier.raise(draft(AlertKind::Test));
            QTRY_COMPARE_WITH_TIMEOUT(taken(*sandbox).size(), 2, 15000);
            QTRY_VERIFY(earlier.delivery().idle());
        }
        QVERIFY(sandbox->setRobot({{"kind", "wecom"}, {"token", "tok-secret-77"}, {"floodLimit", 1}}));
        QVERIFY(sandbox->setRobot({{"kind", "generic"}, {"token", "tok-secret-77"}, {"floodLimit", 1}}));
    }
    const int takenBefore = int(taken(*sandbox).size());
    {
        AlertCenter center(appDb());
        center.raise(draft(AlertKind::OutcomeUnknown));
        QSignalSpy sent(&center.delivery(), &AlertDelivery::sent);
        QTRY_COMPARE_WITH_TIMEOUT(sent.size(), 2, 20000);
        for (const QList<QVariant>& send : sent)
            QVERIFY2(!send.at(2).toBool(), qPrintable(send.at(3).toString()));
        QCOMPARE(sendCount(QStringLiteral("pending")), 2);
        // The reasons kept and told name the robot and what happened, never its address's token.
        for (const QList<QVariant>& send : sent)
            QVERIFY2(!send.at(3).toString().contains(QStringLiteral("tok-secret-77")), qPrintable(send.at(3).toString()));
        QCOMPARE(scalarSql(appDb(), QStringLiteral("select count(*) from TB_AlertSend where LastError like '%tok-secret%'"))
                     .toInt(),
                 0);
        QVERIFY(!DebugLog::instance().history().join(u'\n').contains(QStringLiteral("tok-secret-77")));
    }
    // Back up; the program starts anew after the delay.
    for (const QString& kind : {QStringLiteral("wecom"), QStringLiteral("generic")})
        QVERIFY(sandbox->setRobot({{"kind", kind}, {"token", "tok-secret-77"}, {"mode", "up"}, {"floodLimit", 0}}));
    Clock::setFixed(QDateTime::currentDateTime().addSecs(31));
    AlertCenter restarted(appDb());
    QSignalSpy sent(&restarted.delivery(), &AlertDelivery::sent);
    restarted.delivery().deliverDue();
    QTRY_COMPARE_WITH_TIMEOUT(sent.size(), 2, 20000);
    for (const QList<QVariant>& send : sent)
        QVERIFY2(send.at(2).toBool(), qPrintable(send.at(3).toString()));
    QCOMPARE(sendCount(QStringLiteral("delivered")), failure == u"flood" ? 4 : 2);
    QCOMPARE(int(taken(*sandbox).size()), takenBefore + 2);
}

// The store refuses writes: the cycle's end (a write) raises "数据库无法写入", which the store cannot
// keep either; it still reaches the robot, from memory, saying it was not kept.
void AlertsTest::storeThatRefusesWritesIsToldFromMemory() {
    TestProgram program;
    QVERIFY(program.openStore());
    QVERIFY(sandbox->setRobot({{"kind", "wecom"}, {"token", "group1"}}));
    useRobot(*sandbox, RobotKind::WeCom, QStringLiteral("group1"));
    {
        QSqlDatabase readOnly = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("readOnly"));
        readOnly.setDatabaseName(program.databaseFile());
        readOnly.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        QVERIFY(readOnly.open());
        AlertCenter center(readOnly);
        QSignalSpy raised(&center, &AlertCenter::raised);
        CycleAlerts(center, readOnly).cycleEnded(kShop, false, {});
        QCOMPARE(raised.size(), 1);
        QCOMPARE(raised.first().first().value<Alert>().draft.kind, AlertKind::StoreNotWritable);
        QCOMPARE(nextSend(center), std::make_pair(true, QString()));
        readOnly.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("readOnly"));
    const QJsonArray messages = taken(*sandbox);
    QCOMPARE(messages.size(), 1);
    const QString text = messages.first()[QStringLiteral("text")].toString();
    QVERIFY2(text.contains(QStringLiteral("数据库无法写入")) && text.contains(QStringLiteral("此提醒未能存入数据库")),
             qPrintable(text));
    QCOMPARE(scalarSql(appDb(), QStringLiteral("select count(*) from TB_Alert")).toInt(), 0);
}

// "提醒设置": "测试" sends what the row holds now and shows the robot's answer, a refused signature
// named; an address that is no web address is refused with the rule; "确定" keeps what is shown.
void AlertsTest::settingsWindowTestsAndKeepsWhatItShows() {
    TestProgram program;
    QVERIFY(program.openStore());
    ScriptedDialogs dialogs;
    QVERIFY(sandbox->setRobot({{"kind", "dingtalk"}, {"token", "ops"}, {"secret", "SECright"}}));
    AlertCenter center(appDb());
    AlertSettingsDialog window(center);
    const AlertSettingsDialog::RobotRow dingTalk = window.robotRow(RobotKind::DingTalk);
    dingTalk.on->setChecked(true);
    dingTalk.address->setText(sandbox->robotAddress("dingtalk", "ops"));
    dingTalk.secret->setText(QStringLiteral("SECwrong"));
    dialogs.expectPrefix(kHintCaption, DialogIcon::Warning, QStringLiteral("测试消息未送达: 钉钉机器人拒绝: 310000 sign not match"));
    dingTalk.test->click();
    QTRY_COMPARE_WITH_TIMEOUT(dialogs.pending(), 0, 15000);
    QTRY_VERIFY(dingTalk.test->isEnabled());
    dingTalk.secret->setText(QStringLiteral("SECright"));
    dialogs.expect(kHintCaption, DialogIcon::Information, QStringLiteral("测试消息已送达钉钉机器人."));
    dingTalk.test->click();
    QTRY_COMPARE_WITH_TIMEOUT(dialogs.pending(), 0, 15000);
    QVERIFY(taken(*sandbox).first().toObject()["text"].toString().contains(QStringLiteral("测试消息")));

    const AlertSettingsDialog::RobotRow weCom = window.robotRow(RobotKind::WeCom);
    weCom.on->setChecked(true);
    weCom.address->setText(QStringLiteral("qyapi.weixin.qq.com/cgi-bin/webhook/send?key=1"));
    dialogs.expect(kHintCaption, DialogIcon::Warning,
                   QStringLiteral("请填写企业微信机器人的 Webhook 地址 (以 https:// 或 http:// 开头)."));
    window.okButton->click();
    QCOMPARE(dialogs.problems(), QString());
    QCOMPARE(window.result(), int(QDialog::Rejected)); // still open
    weCom.on->setChecked(false);
    weCom.address->clear();
    window.quietBox->setValue(10);
    window.okButton->click();
    QCOMPARE(dialogs.problems(), QString());
    const AlertSettings kept = ReadAlertSettings(appDb());
    QCOMPARE(kept.quietMinutes, 10);
    QVERIFY(kept.robot(RobotKind::DingTalk).on);
    QCOMPARE(kept.robot(RobotKind::DingTalk).secret, QStringLiteral("SECright"));
    QVERIFY(!kept.robot(RobotKind::WeCom).on);
    // Shown again, the window holds what was kept.
    AlertSettingsDialog again(center);
    QCOMPARE(again.robotRow(RobotKind::DingTalk).address->text(), sandbox->robotAddress("dingtalk", "ops"));
    QCOMPARE(again.quietBox->value(), 10);
}

QTEST_MAIN(AlertsTest)
#include "tst_alerts.moc"
