/*
 * Runs the plan as a state machine driven by two sources: timer ticks while it waits, and the
 * reports of how a step ended. Each report is ignored unless the plan is in a state it belongs to,
 * so a late one can't move a stopped or halted plan. A cycle ends through returnToWaiting() or
 * halt(), which tell the alerts, when set, whether it went well. alertedThisCycle spans one cycle
 * and keeps the general halt alert from repeating a more exact one.
 */
#include "syncplan/SyncPlan.h"

#include "common/Clock.h"
#include "common/Timings.h"
#include "store/ParameterStore.h"
#include "store/SqlRun.h"
#include "syncplan/CycleAlerts.h"
#include "syncplan/SyncPlanHints.h"
#include "syncplan/SyncSteps.h"
#include "taobao/PlatformRefusal.h"

namespace {
constexpr int kSecondsPerMinute = 60;
} // namespace

SyncPlan::SyncPlan(SyncSteps& syncSteps, QSqlDatabase database, QObject* parent)
    : QObject(parent), steps(syncSteps), db(std::move(database)) {
    connect(&timer, &QTimer::timeout, this, &SyncPlan::countdownTick);
}

void SyncPlan::start(const SyncPlanSettings& settings) {
    minutes = settings.intervalMinutes();
    downloadStep = settings.downloadStep;
    uploadStep = settings.uploadStep;
    countdown = 0;
    setStepRunning(false);
    // The state must be Waiting before the signal below is sent, as secondsToNextCycle() gives -1
    // in any other state.
    setState(State::Waiting);
    setHint(SyncPlanHints::waiting(minutes, steps.accountName()));
    timer.start(Timings::current().syncTickMs);
    emit nextCycleChanged(secondsToNextCycle());
}

void SyncPlan::stop() {
    timer.stop();
    countdown = 0;
    // Noted before the state changes. The step is released only once the plan is Idle, so whatever
    // it reports from then on is ignored.
    const bool stepUnderway = current == State::Downloading || current == State::Uploading;
    setState(State::Idle);
    setStepRunning(false);
    if (stepUnderway)
        steps.releaseRunningStep();
}

void SyncPlan::countdownTick() {
    if (current != State::Waiting) {
        timer.stop();
        return;
    }
    // The count stops at the full interval, 300 ticks for 5 minutes. While another operation is
    // busy it stays there, the time left shows 0, and each tick tries again.
    if (countdown < minutes * kSecondsPerMinute)
        ++countdown;
    emit nextCycleChanged(secondsToNextCycle());
    if (countdown < minutes * kSecondsPerMinute)
        return;
    // Another operation is on: its panel would refuse the step, so look again at the next tick.
    if (steps.busy())
        return;
    countdown = 0;
    timer.stop();
    setHint(SyncPlanHints::running(steps.accountName()));
    alertedThisCycle = false;
    // Set before the step starts: returnToWaiting() counts a cycle as good only while this is set,
    // and the step may end inside the call below.
    setStepRunning(true);
    runStep(downloadStep ? State::Downloading : State::Uploading);
}

int SyncPlan::secondsToNextCycle() const {
    // With a 5 minute interval and 120 ticks counted, 300 - 120 = 180 seconds are left.
    return current == State::Waiting ? minutes * kSecondsPerMinute - countdown : -1;
}

void SyncPlan::runStep(State step) {
    // Entered before the start call, because the step may report its end from inside it and the
    // handlers check the state. That also explains the test below: an upload refused for its
    // changes has halted the plan already, and a second halt would count the failure twice.
    setState(step);
    const bool began = step == State::Downloading ? steps.startDownload() : steps.startUpload();
    // A refused start has shown its warning or error, unless the upload already sent the plan
    // back to waiting because nothing was checked.
    if (!began && current == step)
        halt(step == State::Downloading ? QStringLiteral("源数据下载没有开始.") : QStringLiteral("库存上传没有开始."));
}

void SyncPlan::downloadFinished(bool completed) {
    if (current != State::Downloading)
        return;
    if (!completed) {
        // After a refused session the alert has been raised already, and the incomplete download
        // is only its consequence.
        if (cycleAlerts && !alertedThisCycle) {
            cycleAlerts->downloadIncomplete(steps.accountName(), {});
            alertedThisCycle = true;
        }
        halt({});
        return;
    }
    const QString downloadTime = storedTime(Parameter::SourceDownloadTime);
    if (uploadStep) {
        const QString hint = SyncPlanHints::downloaded(steps.accountName(), downloadTime);
        setHint(hint);
        // Both hints are sent, one after the other; the second is the first with one more line,
        // and it is the one that stays.
        setHint(SyncPlanHints::uploading(hint));
        runStep(State::Uploading);
        return;
    }
    returnToWaiting(
        SyncPlanHints::withDownloadTime(SyncPlanHints::waiting(minutes, steps.accountName()), downloadTime));
}

void SyncPlan::uploadFinished(bool completed, qint64 journalRun) {
    if (current != State::Uploading)
        return;
    // Asked before the result is looked at, because an upload that broke off may still have sent
    // writes whose outcome is unknown.
    if (cycleAlerts && cycleAlerts->uploadEnded(steps.accountName(), journalRun))
        alertedThisCycle = true;
    if (!completed) {
        halt(QStringLiteral("库存上传没有完成."));
        return;
    }
    QString hint = SyncPlanHints::waiting(minutes, steps.accountName());
    if (downloadStep)
        hint = SyncPlanHints::withDownloadTime(hint, storedTime(Parameter::SourceDownloadTime));
    if (uploadStep)
        hint = SyncPlanHints::withUploadTime(hint, storedTime(Parameter::TargetUpdateTime));
    returnToWaiting(hint);
}

void SyncPlan::nothingToUpload() {
    if (current != State::Uploading)
        return;
    const QString hint = SyncPlanHints::withDownloadTime(SyncPlanHints::waiting(minutes, steps.accountName()),
                                                         storedTime(Parameter::SourceDownloadTime));
    // The upload time shown is the present moment and not the stored one. The cycle counts as a
    // good one, which clears the account's failures.
    returnToWaiting(SyncPlanHints::withUploadTime(hint, Clock::storedTimeText(Clock::now())));
}

void SyncPlan::uploadRefused(const QString& reasons) {
    // Halted before the upload shows its error box: the hint says so while the box waits for the
    // seller, who may be away for hours.
    if (current == State::Uploading) {
        haltReasons = reasons;
        if (cycleAlerts) {
            cycleAlerts->guardHalted(steps.accountName(), reasons);
            alertedThisCycle = true;
        }
        halt(reasons);
    }
}

void SyncPlan::sessionRefused() {
    if (current == State::Downloading || current == State::Uploading) {
        // Only the reason is kept here. The plan halts when the step reports its end, and halt()
        // then prefers this text to the general one.
        haltReasons = kSessionRefusedText;
        if (cycleAlerts && !alertedThisCycle) {
            cycleAlerts->sessionRefused(steps.accountName());
            alertedThisCycle = true;
        }
    }
}

void SyncPlan::callLimitBanned(int seconds) {
    // A ban does not mark the cycle as told, so a halt that follows it still raises its own alert.
    if (cycleAlerts && (current == State::Downloading || current == State::Uploading))
        cycleAlerts->callLimitBanned(steps.accountName(), seconds);
}

void SyncPlan::returnToWaiting(const QString& hint) {
    // Must come before stepRunning is cleared, as the flag tells that a cycle was underway.
    if (cycleAlerts && stepRunning)
        cycleAlerts->cycleEnded(steps.accountName(), false, {});
    setHint(hint);
    setStepRunning(false);
    countdown = 0;
    setState(State::Waiting);
    timer.start(Timings::current().syncTickMs);
    emit nextCycleChanged(secondsToNextCycle());
}

void SyncPlan::halt(const QString& why) {
    timer.stop();
    if (cycleAlerts) {
        const QString reason = haltReasons.isEmpty() ? why : haltReasons;
        // A plan that stands still waits for the seller: told even when its cause was not.
        if (!alertedThisCycle)
            cycleAlerts->planHalted(steps.accountName(), reason);
        // Every halt counts as a failed cycle, also when its cause has been told; this may raise
        // the alert for repeated failures on top.
        cycleAlerts->cycleEnded(steps.accountName(), true, reason);
        alertedThisCycle = true;
    }
    // The last hint said a step was running; the seller must see that the plan stands still.
    const QString halted = SyncPlanHints::halted(steps.accountName());
    setHint(haltReasons.isEmpty() ? halted : halted + QStringLiteral("\r\n") + haltReasons);
    // Cleared only after the alert and the hint have used it, so that the next halt doesn't show
    // this one's reason.
    haltReasons.clear();
    setStepRunning(false);
    setState(State::Halted);
}

void SyncPlan::setState(State state) {
    if (state == current)
        return;
    // Stored before the signal, so that a receiver asking state() gets the new one.
    current = state;
    emit stateChanged(state);
}

void SyncPlan::setHint(const QString& hint) {
    hintText = hint;
    emit hintChanged(hint);
}

void SyncPlan::setStepRunning(bool running) {
    if (running == stepRunning)
        return;
    stepRunning = running;
    emit stepRunningChanged(running);
}

QString SyncPlan::storedTime(Parameter parameter) const {
    try {
        return GetParameter(parameter, db);
    } catch (const SqlError&) {
        // A hint is no place for a store error; the time is simply left out.
        return QString();
    }
}
