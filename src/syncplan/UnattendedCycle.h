#pragma once
// One cycle of a sync plan without the window, as the unattended runner runs it: a check that the
// platform still takes the shop's session (one cheap read, so a refused login is known even when
// there is nothing to push), the source download, the comparison refresh of the account's rows with the saved options (the
// stock-difference view), and the stock upload of its checked rows — with the journal, the
// mass-change check and the do-not-sync marks of every push. A dry run reads what the upload would
// send (preview()) and sends nothing.
//
// stop() asks the step underway to end after the request in flight; the cycle then ends Stopped.
#include "common/Dialogs.h"
#include "comparison/ComparisonModel.h"
#include "comparison/ComparisonOptions.h"
#include "shopwrites/StockPushPreview.h"

#include <QObject>
#include <QSqlDatabase>

class OperationState;
class SessionCheck;
class SourceDownload;
class StockUpload;
class TaobaoSession;

class UnattendedCycle : public QObject {
    Q_OBJECT
public:
    enum class Step { SessionCheck, Download, Compare, Upload };
    Q_ENUM(Step)
    enum class End {
        Done,            // everything checked was pushed (or, in a dry run, previewed)
        NothingToUpload, // the list had no checked row
        Failed,          // a step ended with an error (its message went through the dialogs)
        Guarded,         // the mass-change check refused the push
        Stopped,         // stop() ended it
    };
    Q_ENUM(End)

    UnattendedCycle(TaobaoSession& session, OperationState& operations, Dialogs& dialogs, QSqlDatabase db,
                    const ComparisonOptions& options, bool dryRun, QObject* parent = nullptr);

    void start();
    void stop();
    bool running() const { return active; }

    // The rows of the last refresh, and in a dry run the calls the upload would make.
    const ComparisonModel& list() const { return rows; }
    const StockPushPreview& preview() const { return planned; }
    // Why the mass-change check refused the push.
    QString guardReasons() const { return reasons; }
    // SKUs left out because their last increment has an unknown outcome, one line each.
    const QStringList& heldBack() const { return doubts; }
    // The step underway when the cycle ended.
    Step lastStep() const { return step; }
    // The push journal's run of this cycle's upload; 0 when nothing was sent.
    qint64 journalRun() const;

signals:
    void stepStarted(UnattendedCycle::Step step);
    void finished(UnattendedCycle::End end);

private:
    void sessionChecked(bool accepted);
    void downloadFinished(bool completed);
    void compare();
    void uploadFinished(bool completed);
    void end(End how);
    void enterStep(Step next);

    TaobaoSession& session;
    OperationState& operations;
    Dialogs& dialogs;
    QSqlDatabase db;
    ComparisonOptions options;
    bool dryRun = false;
    ComparisonModel rows;
    SessionCheck* sessionCheck = nullptr;
    SourceDownload* download = nullptr;
    StockUpload* upload = nullptr;
    StockPushPreview planned;
    QString reasons;
    QStringList doubts;
    Step step = Step::SessionCheck;
    bool uploadSent = false;
    bool active = false;
    bool stopping = false;
};
