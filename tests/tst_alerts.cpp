// Alerts on their own: kept before they are sent, repeats folded within the quiet period, the
// outbox's delays and its claims shared by two processes, and the settings whose addresses and
// secrets never reach the store.
#include "alerts/AlertCenter.h"
#include "alerts/AlertSettings.h"
#include "alerts/AlertStore.h"
#include "common/Clock.h"
#include "store/Database.h"
#include "store/SqlRun.h"
#include "support/TestProgram.h"
#include "taobao/SecretKeeper.h"

#include <QFile>
#include <QSignalSpy>
#include <QTest>

namespace {
const QDateTime kStart(QDate(2026, 12, 18), QTime(9, 0));
const QString kShop = QStringLiteral("小鹿家的衣橱");

AlertDraft draft(AlertKind kind, const QString& account = kShop) {
    return {kind, account, QStringLiteral("大量变更检查阻止了上传"), QStringLiteral("142 个SKU变为 0"), 0};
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
};

void AlertsTest::initTestCase() {
    SecretKeeper::setKeyringEnabled(false);
}

void AlertsTest::cleanup() {
    Clock::setFixed(std::nullopt);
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

QTEST_MAIN(AlertsTest)
#include "tst_alerts.moc"
