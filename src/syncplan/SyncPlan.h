#pragma once
// A running sync plan: counts down its interval one second at a time, then runs the source
// download and/or the stock upload, and waits again when they end.
//
//   Idle --start--> Waiting --interval over--> Downloading --> Uploading --> Waiting ...
//   A step that ends with an error (finished(false)) leaves the plan Halted: no countdown, no
//   further cycle, until it is stopped. stop() from any state returns to Idle; a step still
//   running goes on to its end as an interactive run.
//
// When the interval is over while another operation is busy, the plan tries again at the next
// tick instead of skipping the cycle.
//
// The window shows the plan: hintChanged() carries the tray hint, stepRunningChanged() starts and
// stops the tray animation, stateChanged() tells whether a plan runs at all.
#include "store/Parameter.h"
#include "syncplan/SyncPlanSettings.h"

#include <QObject>
#include <QSqlDatabase>
#include <QTimer>

class CycleAlerts;
class SyncSteps;

class SyncPlan : public QObject {
    Q_OBJECT
public:
    enum class State { Idle, Waiting, Downloading, Uploading, Halted };
    Q_ENUM(State)

    SyncPlan(SyncSteps& steps, QSqlDatabase db, QObject* parent = nullptr);

    // Starts waiting with `settings`; the first step runs one full interval later.
    void start(const SyncPlanSettings& settings);
    // Back to Idle from any state.
    void stop();
    // Where the plan's halts, bans, unknown outcomes and pushes are told; none: nowhere.
    void setAlerts(CycleAlerts* alerts) { cycleAlerts = alerts; }

    State state() const { return current; }
    // A plan has started and not been stopped (Halted included).
    bool isRunning() const { return current != State::Idle; }
    // Seconds counted since the plan last went to waiting.
    int secondsWaited() const { return countdown; }
    // Seconds until the next cycle while waiting (0 when it is due); -1 in any other state.
    int secondsToNextCycle() const;
    // Minutes between two runs, as the running plan uses them.
    int intervalMinutes() const { return minutes; }
    QString hint() const { return hintText; }
    // The one-second timer runs (only while waiting).
    bool isCounting() const { return timer.isActive(); }

    // One second of the countdown.
    void countdownTick();

    // How the steps ended.
    void downloadFinished(bool completed);
    // `journalRun`: the push journal's run of the upload (0 when it sent nothing).
    void uploadFinished(bool completed, qint64 journalRun = 0);
    // The upload found no checked row and did not start.
    void nothingToUpload();
    // The upload did not start because of what it would change: the plan halts with `reasons`.
    void uploadRefused(const QString& reasons);
    // The step underway ends because the platform refused the session: the plan halts with that.
    void sessionRefused();
    // The platform banned the application key while a step of the plan runs.
    void callLimitBanned(int seconds);

signals:
    void hintChanged(const QString& hint);
    void stepRunningChanged(bool running);
    void stateChanged(SyncPlan::State state);
    // Every second of the wait: secondsToNextCycle().
    void nextCycleChanged(int secondsLeft);

private:
    void runStep(State step);
    // The step ended well: wait for the next interval with `hint`.
    void returnToWaiting(const QString& hint);
    // The step ended with an error or did not start; `why` is told as an alert unless the cycle
    // already raised one.
    void halt(const QString& why);
    void setState(State state);
    void setHint(const QString& hint);
    void setStepRunning(bool running);
    QString storedTime(Parameter parameter) const;

    SyncSteps& steps;
    QSqlDatabase db;
    QTimer timer;
    State current = State::Idle;
    int countdown = 0;
    QString haltReasons; // shown with the halted hint, from uploadRefused
    int minutes = 5;
    bool downloadStep = false;
    bool uploadStep = false;
    bool stepRunning = false;
    QString hintText;
    CycleAlerts* cycleAlerts = nullptr;
    bool alertedThisCycle = false; // the cycle's trouble was told already
};
