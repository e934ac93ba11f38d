#pragma once
// The runner's alerts: raised through the program folder's alert center (so they follow its
// "提醒设置"), each printed as an `alert` event and each robot's answer as `alert-sent` /
// `alert-unsent`. A dry run raises none: it sends nothing anywhere.
#include "alerts/AlertCenter.h"
#include "syncplan/CycleAlerts.h"
#include "syncplan/UnattendedCycle.h"

#include <QObject>
#include <QSqlDatabase>
#include <memory>

class RunnerOutput;

class RunnerAlerts : public QObject {
    Q_OBJECT
public:
    RunnerAlerts(RunnerOutput& output, QString account, bool dryRun);

    // On `db` (an invalid one when the store could not be opened: alerts then go from memory);
    // sends what an earlier run could not.
    void openOn(QSqlDatabase db);
    // The events outside a cycle's end; nothing before openOn() or in a dry run.
    void storeNotWritable(const QString& problem);
    void sessionRefused();
    void callLimitBanned(int seconds);
    // The cycle's events as alerts, and its end counted for the account. `sessionWasRefused`: the
    // platform refused the session during the cycle; `problem`: the last error it reported.
    void cycleEnded(const UnattendedCycle& cycle, UnattendedCycle::End end, bool sessionWasRefused,
                    const QString& problem);
    // Waits, at most a request's time-out, for the sends under way.
    void waitForSends();

private:
    void report(const Alert& alert, bool folded);

    RunnerOutput& output;
    QString account;
    bool dryRun = false;
    std::unique_ptr<AlertCenter> center;
    std::unique_ptr<CycleAlerts> cycleAlerts;
};
