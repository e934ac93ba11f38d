/*
 * Runs sync cycles one after another until something ends the run. prepare() comes first and once;
 * begin() starts the first runCycle(), whose UnattendedCycle reports back to cycleEnded(), and
 * that either sets the nextCycle timer or calls finish(). The session and the operation state are
 * shared by all cycles, while the last problem and the refused-session mark are reset for each.
 * Once `done` is set, a late timer or stop signal has no effect.
 */
#include "SyncRunner.h"

#include "RunnerOutput.h"
#include "accounts/AccountSelection.h"
#include "accounts/AccountStore.h"
#include "accounts/UnattendedSessions.h"
#include "common/AppSettings.h"
#include "common/ProgramFolder.h"
#include "common/ProgramVersion.h"
#include "common/SandboxRoute.h"
#include "comparison/SavedComparisonOptions.h"
#include "shopwrites/MassChangeGuard.h"
#include "store/Database.h"
#include "store/SqlRun.h"
#include "store/StoreOpening.h"
#include "taobao/Credentials.h"
#include "taobao/PlatformRefusal.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonObject>
#include <stdexcept>

namespace {
// The desktop program and the runner share the store: a write of the other waits this long.
constexpr int kStoreWaitMs = 60 * 1000;
constexpr int kMsPerMinute = 60 * 1000;

QString stepName(UnattendedCycle::Step step) {
    // No default case, so that a compiler can warn when a step is added without its word here.
    switch (step) {
    case UnattendedCycle::Step::SessionCheck: return QStringLiteral("session");
    case UnattendedCycle::Step::Download: return QStringLiteral("download");
    case UnattendedCycle::Step::Compare: return QStringLiteral("compare");
    case UnattendedCycle::Step::Upload: return QStringLiteral("upload");
    }
    return {};
}

QString stepText(UnattendedCycle::Step step, bool dryRun) {
    switch (step) {
    case UnattendedCycle::Step::SessionCheck: return QStringLiteral("检查店铺登录状态");
    case UnattendedCycle::Step::Download: return QStringLiteral("开始下载源宝贝库存数据");
    case UnattendedCycle::Step::Compare: return QStringLiteral("读取库存差异");
    case UnattendedCycle::Step::Upload:
        return dryRun ? QStringLiteral("预览上传(不发送)") : QStringLiteral("开始上传库存到目标店铺");
    }
    return {};
}
} // namespace

// The alerts are built from the member `options`, not from the parameter, which has been moved
// from by then. This needs `options` to stay declared before `alerts` in the class.
SyncRunner::SyncRunner(RunnerOptions runOptions, RunnerOutput& out, RunnerDialogs& messages, QObject* parent)
    : QObject(parent), options(std::move(runOptions)), output(out), dialogs(messages),
      alerts(out, options.account, options.dryRun) {
    // Started again only by a cycle that has ended, so two cycles cannot overlap however long one
    // takes.
    nextCycle.setSingleShot(true);
    connect(&nextCycle, &QTimer::timeout, this, &SyncRunner::runCycle);
    connect(&operations, &OperationState::panelShown, this,
            [this](int, const QString& caption) { output.event(QStringLiteral("progress"), caption); });
    connect(&operations, &OperationState::panelCaptionChanged, this,
            [this](int, const QString& caption) { output.event(QStringLiteral("progress"), caption); });
    // Only noted here; cycleEnded() reads it to tell a needed login from other failures.
    connect(&operations, &OperationState::sessionRefused, this, [this] { sessionWasRefused = true; });
    connect(&operations, &OperationState::callLimitBanned, &alerts, &RunnerAlerts::callLimitBanned);
    connect(&operations, &OperationState::retryLabelChanged, this,
            [this](int, const QString& text, bool visible) {
                if (visible)
                    output.event(QStringLiteral("retry"), text);
            });
}

std::optional<int> SyncRunner::prepare() {
    // Set first: the paths of the store and the settings file are asked for after it.
    ProgramFolder::set(options.programFolder);
    const QString storeFile = ProgramFolder::databaseFile();
    // A mistyped folder must not get a new, empty store.
    if (!QFileInfo(storeFile).isFile()) {
        output.event(QStringLiteral("error"), QStringLiteral("程序目录中没有数据库文件: ") + QDir::toNativeSeparators(storeFile));
        return ExitBadStart;
    }
    if (!AppSettings::load())
        output.event(QStringLiteral("warning"), QStringLiteral("设置文件未能完整读取,部分设置将使用默认值: ") +
                                                    QDir::toNativeSeparators(ProgramFolder::settingsFile()));
    // Checked before any download: every cycle would end at the push anyway.
    if (const QString unreadable = ReadGuardSettings().error; !unreadable.isEmpty()) {
        output.event(QStringLiteral("error"), QStringLiteral("库存上传没有开始. ") + unreadable);
        return ExitFailed;
    }
    // Comes before alerts.openOn(), which may already start sending.
    if (!options.sandboxHost.isEmpty())
        RouteToSandbox(options.sandboxHost);
    Database::setBusyTimeoutMs(kStoreWaitMs);
    const StoreOpening opened = openStore(storeFile);
    // A store that opened but could not be upgraded is refused as well, and the message takes the
    // error of the step that failed.
    if (!opened.opened || !opened.upgraded) {
        const QString problem = QStringLiteral("无法打开数据库文件: ") + QDir::toNativeSeparators(storeFile) + u' ' +
                                (opened.opened ? opened.upgradeError : opened.openError);
        // Told from memory: the robots' addresses are kept outside the store. The error comes
        // last, as the line that ends the run.
        alerts.openOn(QSqlDatabase());
        alerts.storeNotWritable(problem);
        output.event(QStringLiteral("error"), problem);
        return ExitBadStart;
    }
    QSqlDatabase db = appDb();
    alerts.openOn(db);
    const std::optional<bool> known = AccountStore(db).nameTaken(options.account);
    // A lookup without an answer ends the run just like an account that is not there.
    if (!known || !*known) {
        output.event(QStringLiteral("error"), QStringLiteral("店铺账户不存在: ") + options.account);
        return ExitBadStart;
    }
    QString credentialsError;
    QString secretProblem;
    if (!loadCredentials(db, session, &credentialsError, &secretProblem)) {
        output.event(QStringLiteral("error"), QStringLiteral("无法读取应用设置: ") + credentialsError);
        return ExitBadStart;
    }
    // A problem with the secret alone is a warning, and the run goes on; only a failed load ends
    // it above.
    if (!secretProblem.isEmpty())
        output.event(QStringLiteral("warning"), secretProblem);
    // Has to follow loadCredentials(), which fills the session: the loaded credentials are copied,
    // given the sandbox address and put back.
    if (!options.sandboxHost.isEmpty()) {
        AppCredentials onSandbox = session.credentials();
        onSandbox.relayAddress = options.sandboxHost;
        session.setCredentials(withGatewayRoute(std::move(onSandbox)));
    }
    // The session key is not set here but by refreshSession() right after, and again before each
    // cycle.
    session.setAccount(options.account, QString(), AccountQuerySuffix(options.account, ReadProgramVersion()));
    if (!refreshSession())
        return ExitLoginNeeded;
    return std::nullopt;
}

// The key the desktop program kept last: a new login there reaches the next cycle.
bool SyncRunner::refreshSession() {
    // Reports a missing key itself, as alert and as event, but leaves ending the run to the
    // caller: prepare() returns ExitLoginNeeded, runCycle() finishes with it.
    const std::optional<QString> key = UnattendedSessions::read(options.account);
    if (!key) {
        alerts.sessionRefused();
        output.event(QStringLiteral("error"),
                     QStringLiteral("店铺账户 %1 没有可用的会话,请在桌面程序中勾选\"允许无人值守运行\"并重新登录.")
                         .arg(options.account));
        return false;
    }
    session.setSessionKey(*key);
    return true;
}

// Call it after prepare() returned nothing and with ended() connected: the first cycle can end the
// run before this method returns.
void SyncRunner::begin() {
    output.event(QStringLiteral("start"),
                 QStringLiteral("无人值守同步开始: 店铺账户 %1%2")
                     .arg(options.account, options.dryRun ? QStringLiteral(" (预览,不发送)") : QString()),
                 {{QStringLiteral("account"), options.account}, {QStringLiteral("dryRun"), options.dryRun}});
    runCycle();
}

void SyncRunner::runCycle() {
    if (done)
        return;
    if (!refreshSession()) {
        finish(ExitLoginNeeded, QStringLiteral("需要重新登录."));
        return;
    }
    // Loaded again for each cycle, so options saved between two cycles count from the next one. If
    // they cannot be read the run ends, rather than comparing with other options than the saved
    // ones.
    ComparisonOptions comparison;
    try {
        comparison = LoadSavedComparisonOptions();
    } catch (const SqlError& e) {
        output.event(QStringLiteral("error"), e.text());
        finish(ExitFailed, QStringLiteral("无法读取比较设置."));
        return;
    } catch (const std::runtime_error& e) {
        output.event(QStringLiteral("error"), QString::fromStdString(e.what()));
        finish(ExitFailed, QStringLiteral("无法读取比较设置."));
        return;
    }
    // The ended cycle is kept until here because stop() and the reports still read it.
    // deleteLater() leaves its destruction to the event loop.
    if (cycle)
        cycle->deleteLater();
    // Otherwise an error or refusal of the previous cycle would be blamed for the failure of this
    // one.
    dialogs.clear();
    sessionWasRefused = false;
    cycle = new UnattendedCycle(session, operations, dialogs, appDb(), comparison, options.dryRun, this);
    // Connected before start(), so that a step or an end reported from inside start() is not lost.
    connect(cycle, &UnattendedCycle::stepStarted, this, &SyncRunner::stepStarted);
    connect(cycle, &UnattendedCycle::finished, this, &SyncRunner::cycleEnded);
    cycle->start();
}

void SyncRunner::stepStarted(UnattendedCycle::Step step) {
    output.event(QStringLiteral("step"), stepText(step, options.dryRun), {{QStringLiteral("step"), stepName(step)}});
}

// Lists the calls a dry run would have made, then their summary. An increment with current 10,
// sent 5 and after 15 reads "10 → 15 (增量 +5)". An empty SKU ID is shown as "-" in the text but
// stays empty in the `sku_id` field.
void SyncRunner::reportPreview() {
    for (const PlannedStockPush& call : cycle->preview().calls) {
        output.event(QStringLiteral("call"),
                     QStringLiteral("%1 %2 %3: %4 → %5 (%6)")
                         .arg(call.numIid, call.skuId.isEmpty() ? QStringLiteral("-") : call.skuId, call.outerId)
                         .arg(call.current)
                         .arg(call.after)
                         .arg(call.incremental ? QStringLiteral("增量 +") + QString::number(call.sent)
                                               : QStringLiteral("全量")),
                     {{QStringLiteral("num_iid"), call.numIid},
                      {QStringLiteral("sku_id"), call.skuId},
                      {QStringLiteral("outer_id"), call.outerId},
                      {QStringLiteral("current"), call.current},
                      {QStringLiteral("sent"), call.sent},
                      {QStringLiteral("after"), call.after},
                      {QStringLiteral("mode"), call.incremental ? QStringLiteral("incremental") : QStringLiteral("full")}});
    }
    output.event(QStringLiteral("preview"), PreviewSummaryText(cycle->preview()),
                 {{QStringLiteral("calls"), int(cycle->preview().calls.size())}});
}

// Reports the cycle first, then decides whether the run goes on. Only the two good endings leave
// the switch for the code below it; a stopped, guarded or failed cycle ends the run even with an
// interval set.
void SyncRunner::cycleEnded(UnattendedCycle::End end) {
    for (const QString& line : cycle->heldBack())
        output.event(QStringLiteral("unknown"), QStringLiteral("结果未知,未上传: ") + line);
    if (options.dryRun && (end == UnattendedCycle::End::Done || end == UnattendedCycle::End::NothingToUpload))
        reportPreview();
    // Before the switch, because finish() waits for the sends raised here and then ends the run.
    alerts.cycleEnded(*cycle, end, sessionWasRefused, dialogs.lastProblem());
    switch (end) {
    case UnattendedCycle::End::Done:
    case UnattendedCycle::End::NothingToUpload:
        break;
    case UnattendedCycle::End::Stopped:
        finish(ExitFailed, QStringLiteral("已停止: 当前请求完成后结束."));
        return;
    case UnattendedCycle::End::Guarded:
        finish(ExitGuarded, QStringLiteral("大量变更检查阻止了上传: ") + cycle->guardReasons());
        return;
    case UnattendedCycle::End::Failed:
        if (sessionWasRefused)
            finish(ExitLoginNeeded, kSessionRefusedText);
        else
            finish(ExitFailed, QStringLiteral("同步失败: ") + dialogs.lastProblem());
        return;
    }
    const QString ended = end == UnattendedCycle::End::NothingToUpload ? QStringLiteral("没有需要上传的库存.")
                                                                        : QStringLiteral("本次同步完成.");
    // `stopping` covers a stop request that came while the cycle still reached a good end.
    // Held-back SKUs change the exit code only here, so with an interval it speaks for the last
    // cycle and not for earlier ones.
    if (options.intervalMinutes == 0 || stopping) {
        if (!cycle->heldBack().isEmpty())
            finish(ExitUnknownOutcome, ended + QStringLiteral(" %1 个SKU的增量结果未知,请在\"同步记录\"中核对.")
                                                  .arg(cycle->heldBack().size()));
        else
            finish(ExitDone, ended);
        return;
    }
    output.event(QStringLiteral("cycle"), ended + QStringLiteral(" %1 分钟后再次同步.").arg(options.intervalMinutes),
                 {{QStringLiteral("nextInMinutes"), options.intervalMinutes}});
    // Counted from the end of this cycle. The longest interval, 1440 minutes, gives 86,400,000 ms,
    // which fits an int.
    nextCycle.start(options.intervalMinutes * kMsPerMinute);
}

// During a cycle this only asks it to stop, and the run ends later through cycleEnded(): with
// ExitFailed if the cycle reports Stopped, otherwise with the code of its own ending. Between
// cycles there is nothing to wait for, and the run ends at once with ExitDone.
void SyncRunner::stop() {
    if (done)
        return;
    stopping = true;
    if (cycle && cycle->running()) {
        output.event(QStringLiteral("stopping"), QStringLiteral("收到停止信号,当前请求完成后结束."));
        cycle->stop();
        return;
    }
    nextCycle.stop();
    finish(ExitDone, QStringLiteral("已停止."));
}

// The one way a begun run ends; the first call decides the code and the text, and later ones are
// ignored.
void SyncRunner::finish(int code, const QString& text) {
    if (done)
        return;
    // Set before waitForSends(), whose event loop can deliver a stop signal or a timer: stop() and
    // runCycle() then return at once.
    done = true;
    nextCycle.stop();
    // An alert of this cycle still on its way goes out before the process ends; one its robot
    // did not take waits in the outbox for the next run.
    alerts.waitForSends();
    // Printed after the wait, so that the robots' answers come before the line that closes the
    // run.
    output.event(QStringLiteral("end"), text, {{QStringLiteral("exitCode"), code}});
    emit ended(code);
}
