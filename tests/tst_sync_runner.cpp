// orvello-sync, the unattended runner, as a separate process on the program folder of a running
// desktop program, against the sandbox: one cycle pushes what the desktop would, a dry run sends
// nothing, each exit code, a stop signal or a kill in the middle of an upload leaves the journal,
// the store and the shop agreeing, and a write of the desktop holding the store makes it wait.
#include "fixtures/DownloadFixture.h"
#include "journal/OpenDoubts.h"

#include "accounts/AccountPassword.h"
#include "accounts/AccountStore.h"
#include "accounts/UnattendedSessions.h"
#include "accounts/ui/AccountsController.h"
#include "accounts/ui/AuthorizationController.h"
#include "common/AppInfo.h"
#include "common/CoreDumps.h"
#include "common/ProgramFolder.h"
#include "comparison/ComparisonModel.h"
#include "comparison/ui/ComparisonPage.h"
#include "alerts/AlertSettings.h"
#include "alerts/AlertStore.h"
#include "shopwrites/MassChangeGuard.h"
#include "shopwrites/StockPushPreview.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QSettings>
#include <csignal>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace download_fixture;

namespace {
const QString kQuantityMethod = QStringLiteral("taobao.item.quantity.update");
const QString kSupplierItem = QStringLiteral("520314786001");
const QString kSupplierSku = QStringLiteral("4312875600017");

struct RunnerEnd {
    int exitCode = -1;
    QList<QJsonObject> events; // with --json
    QString output;
};

QStringList jsonLines(const QByteArray& out, QList<QJsonObject>& events) {
    QStringList lines;
    for (const QByteArray& line : out.split('\n')) {
        if (line.trimmed().isEmpty())
            continue;
        lines << QString::fromUtf8(line);
        const QJsonDocument doc = QJsonDocument::fromJson(line);
        if (doc.isObject())
            events << doc.object();
    }
    return lines;
}

// The core size limits of a running process as /proc shows them: "soft hard".
QString coreLimitsOf(qint64 pid) {
    QFile limits(QStringLiteral("/proc/%1/limits").arg(pid));
    if (!limits.open(QIODevice::ReadOnly))
        return {};
    for (const QByteArray& line : limits.readAll().split('\n')) {
        if (line.startsWith("Max core file size"))
            return QString::fromLatin1(line.mid(26).simplified()).section(u' ', 0, 1);
    }
    return {};
}

// Lets the processes started from here inherit a core limit above 0 for as long as it lives, so
// that a 0 seen in one is its own doing.
class CoreLimitRaised {
public:
    CoreLimitRaised() {
        ::getrlimit(RLIMIT_CORE, &before);
        rlimit raised = before;
        raised.rlim_cur = before.rlim_max;
        ::setrlimit(RLIMIT_CORE, &raised);
    }
    ~CoreLimitRaised() { ::setrlimit(RLIMIT_CORE, &before); }
    bool raised() const {
        rlimit now{};
        return ::getrlimit(RLIMIT_CORE, &now) == 0 && now.rlim_cur > 0;
    }

private:
    rlimit before{};
};

QList<QJsonObject> eventsNamed(const RunnerEnd& end, const QString& name) {
    QList<QJsonObject> found;
    for (const QJsonObject& e : end.events) {
        if (e["event"].toString() == name)
            found << e;
    }
    return found;
}

// Every stock call the shop received, in order: "num_iid/sku_id=quantity" for a row, the same
// joined by " " for the SKUs of a call by item.
QStringList pushedQuantities(const SandboxProcess& sandbox) {
    QStringList pushed;
    for (const QJsonValue& call : sandbox.calls()) {
        const QJsonObject p = call["params"].toObject();
        if (call["method"].toString() == kQuantityMethod) {
            pushed << p["num_iid"].toString() + u'/' + p["sku_id"].toString() + u'=' + p["quantity"].toString();
        } else if (call["method"].toString() == QLatin1String("taobao.skus.quantity.update")) {
            QStringList rows;
            for (const QString& pair : p["skuid_quantities"].toString().split(u';'))
                rows << p["num_iid"].toString() + u'/' + pair.section(u':', 0, 0) + u'=' + pair.section(u':', 1);
            pushed << rows.join(u' ');
        }
    }
    return pushed;
}

int shopQuantity(const SandboxProcess& sandbox, const QString& numIid, const QString& skuId) {
    for (const QJsonValue& sku : sandbox.item(numIid)["skus"].toArray()) {
        if (sku["sku_id"].toString() == skuId)
            return sku["quantity"].toInt();
    }
    return sandbox.item(numIid)["num"].toInt();
}

struct RunnerProgram : DownloadProgram {
    SandboxProcess* shop = nullptr;

    // The desktop program with the seller's first item downloaded as target rows, the supplier's
    // matching item as the checked source link, the account stored and its session kept for the
    // runner; the supplier's black S set to 7 so that the lists differ.
    bool prepare(SandboxProcess& sandbox) {
        shop = &sandbox;
        if (!start(sandbox))
            return false;
        addLinks(1, {sellerId(0)});
        addLinks(0, {supplierId(0)});
        emit startedApp().authorization().shopOperationsEnabled(true);
        dialogs.expect("提示", DialogIcon::Question, kQuestion, DialogAnswer::Yes)
            .expect("提示", DialogIcon::Information, kTargetDone);
        if (runTarget() != std::optional<bool>(true) || !dialogs.problems().isEmpty())
            return false;
        AccountStore(appDb()).add(kSeller, ProtectPassword(QStringLiteral("xiaolu@123")).stored, QString());
        if (UnattendedSessions::keep(kSeller, kSellerSession).place != KeptSecret::Place::File)
            return false;
        // One row, one call, unless a test says otherwise: the stop tests hold the third call.
        SetParameter(Parameter::StockUploadByItem, QStringLiteral("0"));
        allowMassChangesInFile(true);
        return sandbox.updateItem(QJsonObject{
            {"num_iid", kSupplierItem}, {"skus", QJsonArray{QJsonObject{{"sku_id", kSupplierSku}, {"quantity", 7}}}}});
    }

    // The runner reads its limits from the program folder's settings file.
    static void allowMassChangesInFile(bool allow) {
        QSettings file(ProgramFolder::settingsFile(), QSettings::IniFormat);
        file.setValue(QStringLiteral("guard/zeroPercent"), allow ? 100 : 30);
        file.setValue(QStringLiteral("guard/changePercent"), allow ? 100 : 80);
        file.sync();
    }

    QStringList runnerArguments(const QStringList& extra) const {
        return QStringList{QStringLiteral("--program-folder"), program.folder(), QStringLiteral("--account"), kSeller,
                           QStringLiteral("--sandbox"), shop->host(), QStringLiteral("--json")} +
               extra;
    }

    // Runs the runner to its end; `whileRunning` is called every 20 ms with what it printed so far,
    // until it returns false.
    RunnerEnd runRunner(const QStringList& extra,
                        const std::function<bool(QProcess&, const QByteArray&)>& whileRunning = {},
                        int timeoutMs = 60000) {
        QProcess process;
        process.start(QStringLiteral(ORVELLO_SYNC_PATH), runnerArguments(extra));
        RunnerEnd end;
        if (!process.waitForStarted(10000))
            return end;
        QElapsedTimer timer;
        timer.start();
        bool watching = bool(whileRunning);
        QByteArray out;
        while (process.state() != QProcess::NotRunning && timer.elapsed() < timeoutMs) {
            out += process.readAllStandardOutput();
            if (watching)
                watching = whileRunning(process, out);
            process.waitForFinished(20);
            QCoreApplication::processEvents();
        }
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished();
            return end;
        }
        out += process.readAllStandardOutput();
        end.output = jsonLines(out, end.events).join(u'\n') + QString::fromUtf8(process.readAllStandardError());
        end.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
        return end;
    }

    // The desktop's own view of the push: the stock-difference list after a source download.
    StockPushPreview desktopPreview() {
        dialogs.expect("提示", DialogIcon::Information, kSourceDone);
        if (runSource() != std::optional<bool>(true))
            return {};
        startedApp().comparisonPage().selectDifferenceView();
        const ComparisonOptions& options = startedApp().comparisonOptions();
        return PreviewStockPush(startedApp().comparisonPage().model(), false, options.stockByItem());
    }
};

// The last run of the journal: "outcome|num_iid|sku_id|old|new" per entry.
struct JournalEntry {
    QString outcome, numIid, skuId;
    qint64 oldValue = 0, newValue = 0;
};
QList<JournalEntry> lastRunEntries() {
    QList<JournalEntry> entries;
    QSqlQuery q = runSql(appDb(), "select Outcome, num_iid, sku_id, OldValue, NewValue from TB_PushEntry "
                                  "where RunId=(select max(RunId) from TB_PushRun) order by Uniqid");
    while (q.next())
        entries.append({q.value(0).toString(), q.value(1).toString(), q.value(2).toString(), q.value(3).toLongLong(),
                        q.value(4).toLongLong()});
    return entries;
}
// The program folder's alerts go to the sandbox's 钉钉 robot `token`, signed with `secret`.
bool alertsToDingTalk(const SandboxProcess& sandbox, const QString& token, const QString& secret) {
    AlertSettings settings = ReadAlertSettings(appDb());
    settings.robot(RobotKind::DingTalk) = {RobotKind::DingTalk, true, sandbox.robotAddress("dingtalk", token), secret};
    return WriteAlertSettings(appDb(), settings).isEmpty();
}

QStringList robotTexts(const SandboxProcess& sandbox) {
    QStringList texts;
    for (const QJsonValue& message : sandbox.robotMessagesTaken())
        texts << message["text"].toString();
    return texts;
}

qint64 storedQuantity(const QString& numIid, const QString& skuId) {
    return scalarSql(appDb(), "select num from TB_Object where num_iid=? and sku_id=?", {numIid, skuId}).toLongLong();
}
} // namespace

class SyncRunnerTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cyclePushesWhatTheDesktopWould_data();
    void cyclePushesWhatTheDesktopWould();
    void dryRunSendsNothing();
    void exitCodes_data();
    void exitCodes();
    void helpIsAnAnswerOnStandardOutput();
    void unreadableGuardSettingPushesNothing_data();
    void unreadableGuardSettingPushesNothing();
    void stopSignalEndsAfterTheRequestInFlight();
    void killLeavesJournalStoreAndShopAgreeing();
    void killedIncrementIsNeverSentAgain();
    void waitsForTheDesktopsWrite();
    void intervalRunsUntilStopped();
    void disabledCoreDumpsStayOff();
    void desktopKeepsTheSessionForTheRunner();
    void shortAuthorizationLeavesTheRunnersSession();
    void eventsRaiseAlertsThatReachTheRobot_data();
    void eventsRaiseAlertsThatReachTheRobot();
    void alertLeftByARobotThatWasDownGoesWithTheNextRun();

private:
    std::unique_ptr<SandboxProcess> sandbox;
};

void SyncRunnerTest::initTestCase() {
    // Kept sessions go into the program folder, for this process and the runners it starts.
    qputenv("ORVELLO_NO_KEYRING", "1");
    SecretKeeper::setKeyringEnabled(false);
    sandbox = std::make_unique<SandboxProcess>();
    QVERIFY2(sandbox->start(), qPrintable(sandbox->errorString()));
}

void SyncRunnerTest::init() {
    QVERIFY(sandbox->reset());
}

void SyncRunnerTest::cyclePushesWhatTheDesktopWould_data() {
    QTest::addColumn<bool>("byItem");
    QTest::newRow("row by row") << false;
    QTest::newRow("by item") << true;
}

// The runner's cycle sends exactly the calls the desktop's preview of the same lists names, the
// shop ends with those quantities, and the journal holds a plan run of them.
void SyncRunnerTest::cyclePushesWhatTheDesktopWould() {
    QFETCH(bool, byItem);
    RunnerProgram p;
    QVERIFY(p.prepare(*sandbox));
    startedApp().comparisonOptions().commitStockByItem(byItem);
    const StockPushPreview expected = p.desktopPreview();
    QVERIFY(expected.calls.size() > 3);
    QCOMPARE(expected.callCount, byItem ? 1 : int(expected.calls.size()));
    QStringList wanted;
    for (const PlannedStockPush& call : expected.calls) {
        const QString row = call.numIid + u'/' + call.skuId + u'=' + QString::number(call.sent);
        if (wanted.size() < call.call)
            wanted << row;
        else
            wanted.last() += u' ' + row;
    }
    sandbox->clearCalls();

    const RunnerEnd end = p.runRunner({QStringLiteral("--once")});
    QVERIFY2(end.exitCode == 0, qPrintable(end.output));
    QCOMPARE(pushedQuantities(*sandbox), wanted);
    for (const PlannedStockPush& call : expected.calls) {
        QCOMPARE(shopQuantity(*sandbox, call.numIid, call.skuId), int(call.after));
        QCOMPARE(storedQuantity(call.numIid, call.skuId), call.after);
    }
    QCOMPARE(scalarSql(appDb(), "select StartedBy||'|'||Kind||'|'||Account from TB_PushRun order by RunId desc")
                 .toString(),
             QStringLiteral("plan|stock|") + kSeller);
    QCOMPARE(lastRunEntries().size(), expected.calls.size());
    QCOMPARE(eventsNamed(end, "end").first()["exitCode"].toInt(), 0);
}

void SyncRunnerTest::dryRunSendsNothing() {
    RunnerProgram p;
    QVERIFY(p.prepare(*sandbox));
    sandbox->clearCalls();
    const RunnerEnd end = p.runRunner({QStringLiteral("--dry-run")});
    QVERIFY2(end.exitCode == 0, qPrintable(end.output));
    QVERIFY(pushedQuantities(*sandbox).isEmpty());
    const QList<QJsonObject> calls = eventsNamed(end, "call");
    QVERIFY(calls.size() > 3);
    QCOMPARE(eventsNamed(end, "preview").first()["calls"].toInt(), calls.size());
    // The paired SKU would go to the supplier's 7.
    bool found = false;
    for (const QJsonObject& call : calls)
        found = found || (call["sent"].toInt() == 7 && call["mode"].toString() == u"full");
    QVERIFY(found);
    QCOMPARE(count("select count(*) from TB_PushRun"), 0);
}

void SyncRunnerTest::exitCodes_data() {
    QTest::addColumn<QString>("situation");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("said"); // a part of the last event's text
    QTest::newRow("unknown option") << "bad option" << 4 << "";
    QTest::newRow("both --once and --interval") << "once and interval" << 4 << "";
    QTest::newRow("interval under the plan's minimum") << "interval 4" << 4 << "";
    QTest::newRow("folder without a store") << "no store" << 4 << QStringLiteral("没有数据库文件");
    // SQLite would take an empty file for a new store and the runner would write the tables into it.
    QTest::newRow("empty store file") << "empty store" << 4 << QStringLiteral("数据库文件是空的");
    QTest::newRow("unknown account") << "unknown account" << 4 << QStringLiteral("店铺账户不存在");
    QTest::newRow("no kept session") << "no session" << 3 << QStringLiteral("允许无人值守运行");
    QTest::newRow("session refused by the platform") << "bad session" << 3 << QStringLiteral("登录已失效");
    // Every cycle asks the platform first: a refused login is known even with nothing to push.
    QTest::newRow("session refused, nothing to upload") << "bad session after a push" << 3
                                                        << QStringLiteral("登录已失效");
    QTest::newRow("mass-change check") << "guard" << 2 << QStringLiteral("大量变更检查");
    QTest::newRow("source download fails") << "download error" << 1 << QStringLiteral("同步失败");
    QTest::newRow("nothing to upload") << "nothing" << 0 << QStringLiteral("没有需要上传的库存");
    // A dry run makes every check of the real run and ends as it would, sending nothing.
    QTest::newRow("mass-change check, dry run") << "guard, dry run" << 2 << QStringLiteral("大量变更检查");
    QTest::newRow("source download fails, dry run") << "download error, dry run" << 1 << QStringLiteral("同步失败");
    QTest::newRow("nothing to upload, dry run") << "nothing, dry run" << 0 << QString();
    QTest::newRow("session refused, dry run") << "bad session, dry run" << 3 << QStringLiteral("登录已失效");
}

void SyncRunnerTest::exitCodes() {
    QFETCH(QString, situation);
    QFETCH(int, exitCode);
    QFETCH(QString, said);
    RunnerProgram p;
    QVERIFY(p.prepare(*sandbox));
    QStringList extra{QStringLiteral("--once")};
    if (situation.endsWith(u", dry run")) {
        situation.chop(QStringLiteral(", dry run").size());
        extra << QStringLiteral("--dry-run");
    }
    if (situation == u"bad option")
        extra << QStringLiteral("--everything");
    else if (situation == u"once and interval")
        extra << QStringLiteral("--interval") << QStringLiteral("5");
    else if (situation == u"interval 4")
        extra = QStringList{QStringLiteral("--interval"), QStringLiteral("4")};
    else if (situation == u"no session")
        UnattendedSessions::forget(kSeller);
    else if (situation.startsWith(u"bad session")) {
        if (situation.endsWith(u"after a push"))
            QCOMPARE(p.runRunner({QStringLiteral("--once")}).exitCode, 0);
        QVERIFY(UnattendedSessions::keep(kSeller, QStringLiteral("6100ffff")).place == KeptSecret::Place::File);
    }
    else if (situation == u"guard")
        RunnerProgram::allowMassChangesInFile(false);
    else if (situation == u"download error")
        QVERIFY(sandbox->injectFault(QStringLiteral("taobao.items.list.get"), QStringLiteral("error"), 1));
    else if (situation == u"nothing") // a first run pushed everything
        QCOMPARE(p.runRunner({QStringLiteral("--once")}).exitCode, 0);
    sandbox->clearCalls();

    QStringList arguments = p.runnerArguments(extra);
    const QString emptyFolder = QDir(p.program.folder()).filePath(QStringLiteral("emptied"));
    const QString emptyStore = QDir(emptyFolder).filePath(QDir(p.program.folder()).relativeFilePath(ProgramFolder::databaseFile()));
    if (situation == u"no store") {
        arguments[1] = QDir(p.program.folder()).filePath(QStringLiteral("elsewhere"));
    } else if (situation == u"empty store") {
        QVERIFY(QDir().mkpath(QFileInfo(emptyStore).absolutePath()));
        QFile file(emptyStore);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        arguments[1] = emptyFolder;
    }
    else if (situation == u"unknown account")
        arguments[3] = QStringLiteral("别人的店");
    QProcess process;
    process.start(QStringLiteral(ORVELLO_SYNC_PATH), arguments);
    QVERIFY(process.waitForFinished(60000));
    QCOMPARE(process.exitCode(), exitCode);
    QList<QJsonObject> events;
    jsonLines(process.readAllStandardOutput(), events);
    if (!said.isEmpty()) {
        QVERIFY(!events.isEmpty());
        QVERIFY2(events.last()["text"].toString().contains(said), qPrintable(events.last()["text"].toString()));
    }
    // The session is checked before anything is sent.
    QCOMPARE(pushedQuantities(*sandbox).size(), 0);
    QVERIFY(!QFileInfo::exists(QDir(p.program.folder()).filePath(QStringLiteral("elsewhere"))));
    if (situation == u"empty store")
        QCOMPARE(QFileInfo(emptyStore).size(), 0);
}

// "--help" answers on standard output with exit 0 (it can be paged or piped); a bad command line
// is an error on standard error with exit 4.
void SyncRunnerTest::helpIsAnAnswerOnStandardOutput() {
    QProcess help;
    help.start(QStringLiteral(ORVELLO_SYNC_PATH), {QStringLiteral("--help")});
    QVERIFY(help.waitForFinished(10000));
    QCOMPARE(help.exitCode(), 0);
    const QString usage = QString::fromUtf8(help.readAllStandardOutput());
    QVERIFY2(usage.contains(QStringLiteral("--sandbox")) && usage.contains(QStringLiteral("5 至 1440")), qPrintable(usage));
    QCOMPARE(help.readAllStandardError(), QByteArray());

    QProcess wrong;
    wrong.start(QStringLiteral(ORVELLO_SYNC_PATH), {QStringLiteral("--everything")});
    QVERIFY(wrong.waitForFinished(10000));
    QCOMPARE(wrong.exitCode(), 4);
    QCOMPARE(wrong.readAllStandardOutput(), QByteArray());
    QVERIFY(QString::fromUtf8(wrong.readAllStandardError()).contains(QStringLiteral("未知参数: --everything")));
}

void SyncRunnerTest::unreadableGuardSettingPushesNothing_data() {
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");
    QTest::newRow("reserve with a unit") << "guard/reserve" << "5件";
    QTest::newRow("reserve as a decimal") << "guard/reserve" << "5.0";
    QTest::newRow("reserve in a full-width digit") << "guard/reserve" << "５";
    QTest::newRow("negative reserve") << "guard/reserve" << "-5";
    QTest::newRow("zero limit in words") << "guard/zeroPercent" << "三十";
    QTest::newRow("change limit over 100") << "guard/changePercent" << "101";
}

// A guard setting of the program folder's file that cannot be read stops the runner before it
// downloads or pushes anything, with the failure exit code and a message naming the setting.
void SyncRunnerTest::unreadableGuardSettingPushesNothing() {
    QFETCH(QString, key);
    QFETCH(QString, value);
    RunnerProgram p;
    QVERIFY(p.prepare(*sandbox));
    {
        QSettings file(ProgramFolder::settingsFile(), QSettings::IniFormat);
        file.setValue(key, value);
        file.sync();
    }
    sandbox->clearCalls();

    const RunnerEnd end = p.runRunner({QStringLiteral("--once")});
    QVERIFY2(end.exitCode == 1, qPrintable(end.output));
    QVERIFY(pushedQuantities(*sandbox).isEmpty());
    QCOMPARE(sandbox->calls().size(), 0);
    const QList<QJsonObject> errors = eventsNamed(end, "error");
    QVERIFY2(!errors.isEmpty(), qPrintable(end.output));
    const QString said = errors.last()["text"].toString();
    QVERIFY2(said.contains(key + QStringLiteral(" 的值\"") + value + u'"'), qPrintable(said));
    QCOMPARE(count("select count(*) from TB_PushRun"), 0);
}

// SIGTERM while the third request is held by the shop: its answer is still taken and recorded,
// nothing more is sent, and the journal, the store and the shop agree.
void SyncRunnerTest::stopSignalEndsAfterTheRequestInFlight() {
    RunnerProgram p;
    QVERIFY(p.prepare(*sandbox));
    sandbox->clearCalls();
    bool signalled = false;
    const RunnerEnd end = p.runRunner({QStringLiteral("--once")}, [&](QProcess& runner, const QByteArray&) {
        const int sent = int(pushedQuantities(*sandbox).size());
        if (sent == 2 && !signalled) {
            sandbox->injectFault(kQuantityMethod, QStringLiteral("stall"), 1, {{"ms", 1500}, {"then", "answer"}});
            signalled = true;
            return true;
        }
        if (sent == 3) {
            ::kill(pid_t(runner.processId()), SIGTERM);
            return false;
        }
        return true;
    });
    QVERIFY2(end.exitCode == 1, qPrintable(end.output));
    QCOMPARE(pushedQuantities(*sandbox).size(), 3);
    const QList<JournalEntry> entries = lastRunEntries();
    QCOMPARE(entries.size(), 3);
    for (const JournalEntry& e : entries) {
        QCOMPARE(e.outcome, QStringLiteral("ok"));
        QCOMPARE(storedQuantity(e.numIid, e.skuId), e.newValue);
        QCOMPARE(shopQuantity(*sandbox, e.numIid, e.skuId), int(e.newValue));
    }
}

// Runs the runner once and kills it (SIGKILL) while the shop holds its third quantity call.
RunnerEnd killWhileThirdCallIsHeld(RunnerProgram& p, SandboxProcess& sandbox) {
    bool armed = false;
    return p.runRunner({QStringLiteral("--once")}, [&](QProcess& runner, const QByteArray&) {
        const int sent = int(pushedQuantities(sandbox).size());
        if (sent == 2 && !armed) {
            sandbox.injectFault(kQuantityMethod, QStringLiteral("stall"), 1, {{"ms", 5000}, {"then", "answer"}});
            armed = true;
            return true;
        }
        if (sent == 3) {
            ::kill(pid_t(runner.processId()), SIGKILL);
            return false;
        }
        return true;
    });
}

// SIGKILL while the third request is held: the two answered requests are recorded with the store
// updated; the third is pending with the store untouched; no request reached the shop unrecorded.
void SyncRunnerTest::killLeavesJournalStoreAndShopAgreeing() {
    RunnerProgram p;
    QVERIFY(p.prepare(*sandbox));
    sandbox->clearCalls();
    const RunnerEnd end = killWhileThirdCallIsHeld(p, *sandbox);
    QCOMPARE(end.exitCode, -1);
    QCOMPARE(pushedQuantities(*sandbox).size(), 3);
    const QList<JournalEntry> entries = lastRunEntries();
    QCOMPARE(entries.size(), 3);
    for (int i = 0; i < entries.size(); ++i) {
        const JournalEntry& e = entries[i];
        const bool held = i == 2;
        QCOMPARE(e.outcome, held ? QStringLiteral("pending") : QStringLiteral("ok"));
        QCOMPARE(storedQuantity(e.numIid, e.skuId), held ? e.oldValue : e.newValue);
        if (!held)
            QCOMPARE(shopQuantity(*sandbox, e.numIid, e.skuId), int(e.newValue));
    }
}

// Incremental: the runner is killed while the shop holds its third increment. The next run never
// sends that SKU again (it may have been added already): it names it, pushes the rest, and ends with
// the exit code of an unknown outcome while the seller has not settled it.
void SyncRunnerTest::killedIncrementIsNeverSentAgain() {
    RunnerProgram p;
    QVERIFY(p.prepare(*sandbox));
    SetParameter(Parameter::StockMode, QStringLiteral("1"));
    sandbox->clearCalls();
    const RunnerEnd killed = killWhileThirdCallIsHeld(p, *sandbox);
    QCOMPARE(killed.exitCode, -1);
    const JournalEntry held = lastRunEntries().value(2);
    QCOMPARE(held.outcome, QStringLiteral("pending"));
    const int shopBefore = shopQuantity(*sandbox, held.numIid, held.skuId);

    sandbox->clearCalls();
    const RunnerEnd again = p.runRunner({QStringLiteral("--once")});
    QVERIFY2(again.exitCode == 5, qPrintable(again.output));
    for (const QString& pushed : pushedQuantities(*sandbox))
        QVERIFY2(!pushed.startsWith(held.numIid + u'/' + held.skuId + u'='), qPrintable(pushed));
    QCOMPARE(shopQuantity(*sandbox, held.numIid, held.skuId), shopBefore);
    const QList<QJsonObject> unknown = eventsNamed(again, "unknown");
    QCOMPARE(unknown.size(), 1);
    QVERIFY(unknown.first()["text"].toString().contains(held.numIid));

    // Settled as not applied, it is sent at the next run, once.
    for (const OpenDoubt& doubt : ReadOpenDoubts(appDb()))
        SettleDoubt(appDb(), doubt, false);
    sandbox->clearCalls();
    const RunnerEnd settled = p.runRunner({QStringLiteral("--once")});
    QVERIFY2(settled.exitCode == 0, qPrintable(settled.output));
    QCOMPARE(pushedQuantities(*sandbox).filter(held.numIid + u'/' + held.skuId + u'=').size(), 1);
}

// The desktop holds a write transaction on the store for two seconds while the runner starts: the
// runner waits for it and completes.
void SyncRunnerTest::waitsForTheDesktopsWrite() {
    RunnerProgram p;
    QVERIFY(p.prepare(*sandbox));
    runSql(appDb(), "begin immediate");
    runSql(appDb(), "update TB_URL set title=title");
    QElapsedTimer held;
    held.start();
    bool committed = false;
    const RunnerEnd end = p.runRunner({QStringLiteral("--once")}, [&](QProcess&, const QByteArray&) {
        if (held.elapsed() < 2000)
            return true;
        runSql(appDb(), "commit");
        committed = true;
        return false;
    });
    QVERIFY(committed);
    QVERIFY2(end.exitCode == 0, qPrintable(end.output));
    QCOMPARE(storedQuantity(sellerId(0), "4312875605763"), 7);
}

// Every five minutes (the desktop plan's minimum too) until SIGTERM: stopped while it waits for its next cycle, it ends at once with 0.
// While it waits it holds the session key and the app secret, and writes no core file whatever
// limit it was started with.
void SyncRunnerTest::intervalRunsUntilStopped() {
    RunnerProgram p;
    QVERIFY(p.prepare(*sandbox));
    const CoreLimitRaised startedWithCores;
    QString coreLimits;
    const RunnerEnd end = p.runRunner({QStringLiteral("--interval"), QStringLiteral("5")},
                                      [&](QProcess& runner, const QByteArray& out) {
                                          if (!out.contains("\"event\":\"cycle\""))
                                              return true;
                                          coreLimits = coreLimitsOf(runner.processId());
                                          ::kill(pid_t(runner.processId()), SIGTERM);
                                          return false;
                                      });
    QVERIFY2(end.exitCode == 0, qPrintable(end.output));
    if (startedWithCores.raised())
        QCOMPARE(coreLimits, QStringLiteral("0 0"));
    QCOMPARE(eventsNamed(end, "cycle").size(), 1);
    QCOMPARE(eventsNamed(end, "cycle").first()["nextInMinutes"].toInt(), 5);
    QCOMPARE(storedQuantity(sellerId(0), "4312875605763"), 7);
}

// In a process of its own (a child of this one, started with a core limit above 0 where the
// system allows one): no core size left, and not dumpable.
void SyncRunnerTest::disabledCoreDumpsStayOff() {
    const CoreLimitRaised startedWithCores;
    const pid_t child = ::fork();
    QVERIFY(child >= 0);
    if (child == 0) {
        const bool disabled = disableCoreDumps();
        rlimit core{1, 1};
        ::getrlimit(RLIMIT_CORE, &core);
        ::_exit(disabled && core.rlim_cur == 0 && core.rlim_max == 0 && ::prctl(PR_GET_DUMPABLE) == 0 ? 0 : 1);
    }
    int status = -1;
    QCOMPARE(::waitpid(child, &status, 0), child);
    QVERIFY(WIFEXITED(status));
    QCOMPARE(WEXITSTATUS(status), 0);
}

// "允许无人值守运行" in the window: ticked while logged in, the session goes into an owner-only file;
// a new login replaces it; unticked, it is gone; the tick follows the account chosen.
void SyncRunnerTest::desktopKeepsTheSessionForTheRunner() {
    RunnerProgram p;
    QVERIFY(p.start(*sandbox));
    AccountStore(appDb()).add(kSeller, ProtectPassword(QStringLiteral("xiaolu@123")).stored, QString());
    SetParameter(Parameter::LastAccount, kSeller);
    startedApp().accounts().reloadAccountNames();
    UnattendedSessions::forget(kSeller);
    QAction* entry = menuAction(p.window, Command::AllowUnattended);
    QVERIFY(entry->isEnabled());
    QVERIFY(!entry->isChecked());
    const QString file = UnattendedSessions::fileOf(kSeller);

    // The first time the key goes into a file, the seller is told where.
    p.dialogs.expectPrefix(kHintCaption, DialogIcon::Information, QStringLiteral("系统钥匙串不可用"));
    entry->trigger();
    QCOMPARE(p.dialogs.problems(), QString());
    QVERIFY(entry->isChecked());
    QCOMPARE(UnattendedSessions::read(kSeller), std::optional<QString>(kSellerSession));
    QCOMPARE(QFile::permissions(file),
             QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser | QFileDevice::WriteUser);
    QCOMPARE(AccountStore(appDb()).unattendedAllowed(kSeller), std::optional<bool>(true));

    // A new login keeps the new key, without a second notice.
    startedApp().session().setSessionKey(QStringLiteral("6100newsession"));
    emit startedApp().authorization().shopOperationsEnabled(true);
    QCOMPARE(UnattendedSessions::read(kSeller), std::optional<QString>(QStringLiteral("6100newsession")));
    QCOMPARE(p.dialogs.problems(), QString());

    // Chosen again after a restart of the list, the account shows its tick; unticked, the key goes.
    startedApp().accounts().reloadAccountNames();
    QVERIFY(entry->isChecked());
    entry->trigger();
    QVERIFY(!entry->isChecked());
    QVERIFY(!QFile::exists(file));
    QCOMPARE(UnattendedSessions::read(kSeller), std::nullopt);
    QCOMPARE(AccountStore(appDb()).unattendedAllowed(kSeller), std::optional<bool>(false));
}

// A short authorization's key is for the window's price changes: the runner keeps the login's key,
// after the authorization and when the entry is ticked again later.
void SyncRunnerTest::shortAuthorizationLeavesTheRunnersSession() {
    RunnerProgram p;
    QVERIFY(p.start(*sandbox));
    AccountStore(appDb()).add(kSeller, ProtectPassword(QStringLiteral("xiaolu@123")).stored, QString());
    SetParameter(Parameter::LastAccount, kSeller);
    startedApp().accounts().reloadAccountNames();
    UnattendedSessions::forget(kSeller);
    QAction* entry = menuAction(p.window, Command::AllowUnattended);
    p.dialogs.expectPrefix(kHintCaption, DialogIcon::Information, QStringLiteral("系统钥匙串不可用"));
    entry->trigger();
    QCOMPARE(UnattendedSessions::read(kSeller), std::optional<QString>(kSellerSession));

    // What the short authorization does in the window.
    const QString shortKey = QStringLiteral("6200shortsession");
    startedApp().session().setShortAuthorizationKey(shortKey);
    emit startedApp().authorization().priceUploadEnabled(true);
    QCOMPARE(startedApp().session().sessionKey(), shortKey);
    QCOMPARE(UnattendedSessions::read(kSeller), std::optional<QString>(kSellerSession));

    entry->trigger();
    QVERIFY(!entry->isChecked());
    entry->trigger();
    QVERIFY(entry->isChecked());
    QCOMPARE(UnattendedSessions::read(kSeller), std::optional<QString>(kSellerSession));
    QCOMPARE(p.dialogs.problems(), QString());
    entry->trigger();
}

void SyncRunnerTest::eventsRaiseAlertsThatReachTheRobot_data() {
    QTest::addColumn<QString>("situation");
    QTest::addColumn<int>("exitCode"); // the runner's, as without alerts
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("title"); // a part of it
    QTest::newRow("mass-change check") << "guard" << 2 << "guard" << QStringLiteral("大量变更检查阻止了上传");
    QTest::newRow("session refused") << "bad session" << 3 << "session" << QStringLiteral("店铺登录已失效");
    QTest::newRow("call-limit ban") << "ban" << 0 << "ban" << QStringLiteral("平台限制调用, 需等待");
    QTest::newRow("download incomplete") << "download error" << 1 << "download" << QStringLiteral("源数据下载未完成");
    QTest::newRow("write outcome unknown") << "answer lost" << 1 << "unknown" << QStringLiteral("上传结果未知");
    // Asked for in the settings only.
    QTest::newRow("a push, summed up") << "pushed" << 0 << "summary" << QStringLiteral("推送 ");
    // The third failed run in a row.
    QTest::newRow("failures in a row") << "three download errors" << 1 << "failures"
                                       << QStringLiteral("连续 3 次同步失败");
}

// Each event that stops the runner's cycle or leaves the shop in doubt, caused for real against
// the sandbox, is printed as an alert event, kept in the store and reaches the signed 钉钉 robot;
// the exit code stays what it was.
void SyncRunnerTest::eventsRaiseAlertsThatReachTheRobot() {
    QFETCH(QString, situation);
    QFETCH(int, exitCode);
    QFETCH(QString, kind);
    QFETCH(QString, title);
    RunnerProgram p;
    QVERIFY(p.prepare(*sandbox));
    QVERIFY(sandbox->setRobot({{"kind", "dingtalk"}, {"token", "ops"}, {"secret", "SECops-group"}}));
    QVERIFY(alertsToDingTalk(*sandbox, QStringLiteral("ops"), QStringLiteral("SECops-group")));
    if (situation == u"guard")
        RunnerProgram::allowMassChangesInFile(false);
    else if (situation == u"bad session")
        QVERIFY(UnattendedSessions::keep(kSeller, QStringLiteral("6100ffff")).place == KeptSecret::Place::File);
    else if (situation == u"ban")
        QVERIFY(sandbox->setLimits({{"callsPerSecond", 2}, {"banSeconds", 1}}));
    else if (situation == u"download error")
        QVERIFY(sandbox->injectFault(QStringLiteral("taobao.items.list.get"), QStringLiteral("error"), 1));
    else if (situation == u"answer lost") { // an increment: sending it again could add it twice
        SetParameter(Parameter::StockMode, QStringLiteral("1"));
        QVERIFY(sandbox->injectFault(kQuantityMethod, QStringLiteral("apply-then-drop"), 1));
    } else if (situation == u"pushed") {
        AlertSettings settings = ReadAlertSettings(appDb());
        settings.pushSummary = true;
        QVERIFY(WriteAlertSettings(appDb(), settings).isEmpty());
    } else if (situation == u"three download errors") {
        QVERIFY(sandbox->injectFault(QStringLiteral("taobao.items.list.get"), QStringLiteral("error"), 3));
        for (int run = 1; run <= 2; ++run)
            QCOMPARE(p.runRunner({QStringLiteral("--once")}).exitCode, 1);
    }

    const RunnerEnd end = p.runRunner({QStringLiteral("--once")});
    QVERIFY2(end.exitCode == exitCode, qPrintable(end.output));
    const QList<QJsonObject> alerts = eventsNamed(end, "alert");
    bool printed = false;
    for (const QJsonObject& alert : alerts)
        printed = printed || (alert["kind"].toString() == kind && alert["title"].toString().contains(title));
    QVERIFY2(printed, qPrintable(end.output));
    QVERIFY2(!eventsNamed(end, "alert-sent").isEmpty(), qPrintable(end.output));
    // The last line is still the end, with the exit code.
    QCOMPARE(end.events.last()["event"].toString(), QStringLiteral("end"));
    const QString sent = robotTexts(*sandbox).join(u'\n');
    QVERIFY2(sent.contains(title) && sent.contains(kSeller), qPrintable(sent));
    if (kind == u"unknown" || kind == u"summary")
        QVERIFY2(sent.contains(QStringLiteral("同步记录 #")), qPrintable(sent));
    QCOMPARE(scalarSql(appDb(), "select count(*) from TB_Alert where Kind=?", {kind}).toInt(), 1);
}

// The robot is down when the runner raises its alert: the run ends as it would (the alert waits in
// the store), and the next run — after the delay — sends it, once; the same event again within the
// quiet period is counted, not sent.
void SyncRunnerTest::alertLeftByARobotThatWasDownGoesWithTheNextRun() {
    RunnerProgram p;
    QVERIFY(p.prepare(*sandbox));
    QVERIFY(sandbox->setRobot({{"kind", "dingtalk"}, {"token", "ops"}, {"mode", "down"}}));
    QVERIFY(alertsToDingTalk(*sandbox, QStringLiteral("ops"), QString()));
    RunnerProgram::allowMassChangesInFile(false);

    RunnerEnd first = p.runRunner({QStringLiteral("--once")});
    QVERIFY2(first.exitCode == 2, qPrintable(first.output));
    QVERIFY2(!eventsNamed(first, "alert-unsent").isEmpty(), qPrintable(first.output));
    QVERIFY(robotTexts(*sandbox).isEmpty());
    QCOMPARE(scalarSql(appDb(), "select count(*) from TB_AlertSend where State='pending'").toInt(), 1);

    QVERIFY(sandbox->setRobot({{"kind", "dingtalk"}, {"token", "ops"}, {"mode", "up"}}));
    runSql(appDb(), "update TB_AlertSend set NextMs=0"); // the delay is over
    const RunnerEnd second = p.runRunner({QStringLiteral("--once")});
    QVERIFY2(second.exitCode == 2, qPrintable(second.output));
    const QList<QJsonObject> again = eventsNamed(second, "alert");
    QCOMPARE(again.size(), 1);
    QVERIFY(again.first()["folded"].toBool());
    QCOMPARE(robotTexts(*sandbox).size(), 1);
    QVERIFY(robotTexts(*sandbox).first().contains(QStringLiteral("大量变更检查阻止了上传")));
    QCOMPARE(scalarSql(appDb(), "select State||'|'||(select Repeats from TB_Alert) from TB_AlertSend").toString(),
             QStringLiteral("delivered|1"));
}

QTEST_MAIN(SyncRunnerTest)
#include "tst_sync_runner.moc"
