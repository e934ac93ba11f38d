#pragma once
// The unattended runner: the sync plan's cycle on a program folder's store without a window, once
// or every few minutes, for one account whose session the desktop program kept for it. What it
// does goes to RunnerOutput; how it ended is its exit code.
#include "RunnerOptions.h"
#include "RunnerAlerts.h"
#include "common/OperationState.h"
#include "syncplan/UnattendedCycle.h"
#include "taobao/TaobaoSession.h"

#include <QObject>
#include <QTimer>
#include <optional>

class RunnerDialogs;
class RunnerOutput;

enum RunnerExit {
    ExitDone = 0,
    ExitFailed = 1,
    ExitGuarded = 2,
    ExitLoginNeeded = 3,
    ExitBadStart = 4,
    // The cycle left out SKUs whose last increment has an unknown outcome: the seller must settle them.
    ExitUnknownOutcome = 5,
};

class SyncRunner : public QObject {
    Q_OBJECT
public:
    SyncRunner(RunnerOptions options, RunnerOutput& output, RunnerDialogs& dialogs, QObject* parent = nullptr);

    // Settings, store, account, kept session and credentials: the exit code when the run cannot
    // begin (its reason already said), nothing when it can.
    std::optional<int> prepare();
    // The first cycle; ended() follows.
    void begin();
    // Ctrl+C / SIGTERM: the request in flight is answered and recorded, then the run ends.
    void stop();
    // Waits, at most a request's time-out, for the alerts being sent (prepare() may have raised one).
    void waitForAlerts() { alerts.waitForSends(); }

signals:
    void ended(int exitCode);

private:
    void runCycle();
    bool refreshSession();
    void stepStarted(UnattendedCycle::Step step);
    void cycleEnded(UnattendedCycle::End end);
    void reportPreview();
    void finish(int code, const QString& text);

    RunnerOptions options;
    RunnerOutput& output;
    RunnerDialogs& dialogs;
    TaobaoSession session;
    OperationState operations;
    UnattendedCycle* cycle = nullptr;
    RunnerAlerts alerts;
    QTimer nextCycle;
    bool stopping = false;
    bool done = false;
    bool sessionWasRefused = false; // during the cycle underway
};
