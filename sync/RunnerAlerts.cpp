/*
 * Turns the events of a run into alerts, and prints both the alerts and the robots' answers.
 * openOn() builds the alert center and the CycleAlerts working on it; until then both pointers are
 * null and the event methods return at once, which is also how a dry run stays silent. Events go
 * in through CycleAlerts, and what the center raises comes back by signal to report().
 * waitForSends() comes last, before the process may end.
 */
#include "RunnerAlerts.h"

#include "RunnerOutput.h"
#include "common/Timings.h"

#include <QEventLoop>
#include <QJsonObject>
#include <QTimer>

RunnerAlerts::RunnerAlerts(RunnerOutput& out, QString accountName, bool preview)
    : output(out), account(std::move(accountName)), dryRun(preview) {}

void RunnerAlerts::openOn(QSqlDatabase db) {
    if (dryRun)
        return;
    center = std::make_unique<AlertCenter>(db);
    // Takes the center by reference. The member is declared after `center`, so it is destroyed
    // before it.
    cycleAlerts = std::make_unique<CycleAlerts>(*center, db);
    // Both connections are made before deliverDue(), so that the answers to left-over sends are
    // printed too.
    connect(center.get(), &AlertCenter::raised, this, &RunnerAlerts::report);
    connect(&center->delivery(), &AlertDelivery::sent, this,
            [this](qint64 alertId, RobotKind robot, bool delivered, const QString& reason) {
                const QJsonObject fields{{QStringLiteral("alertId"), alertId},
                                         {QStringLiteral("robot"), RobotWord(robot)}};
                if (delivered)
                    output.event(QStringLiteral("alert-sent"),
                                 QStringLiteral("提醒已发送到%1机器人").arg(RobotKindName(robot)), fields);
                else
                    output.event(QStringLiteral("alert-unsent"), QStringLiteral("提醒未能发送 (稍后重试): ") + reason,
                                 fields);
            });
    if (db.isValid())
        center->delivery().deliverDue();
}

void RunnerAlerts::storeNotWritable(const QString& problem) {
    if (cycleAlerts)
        cycleAlerts->storeNotWritable(account, problem);
}

void RunnerAlerts::sessionRefused() {
    if (cycleAlerts)
        cycleAlerts->sessionRefused(account);
}

void RunnerAlerts::callLimitBanned(int seconds) {
    if (cycleAlerts)
        cycleAlerts->callLimitBanned(account, seconds);
}

void RunnerAlerts::cycleEnded(const UnattendedCycle& cycle, UnattendedCycle::End end, bool sessionWasRefused,
                              const QString& problem) {
    if (!cycleAlerts)
        return;
    if (cycle.journalRun() > 0)
        cycleAlerts->uploadEnded(account, cycle.journalRun());
    cycleAlerts->heldBack(account, cycle.heldBack());
    const bool guarded = end == UnattendedCycle::End::Guarded;
    if (guarded)
        cycleAlerts->guardHalted(account, cycle.guardReasons());
    // One failure gives at most one of these two alerts. The refused session is tested first, as
    // the cause to name even when the step it broke was the download. A failure in another step is
    // only counted below.
    if (end == UnattendedCycle::End::Failed) {
        if (sessionWasRefused)
            cycleAlerts->sessionRefused(account);
        else if (cycle.lastStep() == UnattendedCycle::Step::Download)
            cycleAlerts->downloadIncomplete(account, problem);
    }
    // A cycle stopped on request counts neither as a success nor as a failure.
    if (end != UnattendedCycle::End::Stopped)
        cycleAlerts->cycleEnded(account, guarded || end == UnattendedCycle::End::Failed,
                                guarded ? cycle.guardReasons() : problem);
}

void RunnerAlerts::report(const Alert& alert, bool folded) {
    const QString text =
        (alert.draft.account.isEmpty() ? QString() : QStringLiteral("店铺 %1: ").arg(alert.draft.account)) +
        alert.draft.title + (folded ? QStringLiteral(" (安静期内重复第 %1 次, 不再发送)").arg(alert.repeats) : QString());
    output.event(QStringLiteral("alert"), text,
                 {{QStringLiteral("kind"), AlertKindWord(alert.draft.kind)},
                  {QStringLiteral("account"), alert.draft.account},
                  {QStringLiteral("title"), alert.draft.title},
                  {QStringLiteral("details"), alert.draft.details},
                  {QStringLiteral("journalRun"), alert.draft.journalRun},
                  {QStringLiteral("alertId"), alert.id},
                  {QStringLiteral("folded"), folded},
                  {QStringLiteral("repeats"), alert.repeats}});
}

void RunnerAlerts::waitForSends() {
    // Without the idle test, a becameIdle() emitted earlier would be missed and the loop would run
    // until the timer ends it.
    if (!center || center->delivery().idle())
        return;
    QEventLoop loop;
    QTimer limit;
    limit.setSingleShot(true);
    connect(&limit, &QTimer::timeout, &loop, &QEventLoop::quit);
    connect(&center->delivery(), &AlertDelivery::becameIdle, &loop, &QEventLoop::quit);
    // The extra second lets a request that times out report its result first: 30000 ms gives a
    // wait of at most 31000 ms.
    limit.start(Timings::current().requestTimeoutMs + 1000);
    loop.exec();
}
