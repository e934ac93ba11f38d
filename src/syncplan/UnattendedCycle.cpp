/*
 * Runs one cycle without a user: session check, source download, comparison, then the upload or
 * its dry-run preview. Each flow reports through a signal whose handler starts the next step or
 * calls end(), which emits finished once per cycle. The active flag makes reports outside a cycle
 * harmless, and stopping is checked between steps so that a stop leads to no new one.
 */
#include "syncplan/UnattendedCycle.h"

#include "common/OperationState.h"
#include "comparison/ComparisonRefresh.h"
#include "common/Dialogs.h"
#include "downloads/SourceDownload.h"
#include "store/SqlRun.h"
#include "taobao/SessionCheck.h"
#include "taobao/TaobaoSession.h"
#include "shopwrites/MassChangeGuard.h"
#include "shopwrites/ShopWriteRun.h"
#include "shopwrites/StockUpload.h"

UnattendedCycle::UnattendedCycle(TaobaoSession& session, OperationState& operations, Dialogs& dialogs,
                                 QSqlDatabase database, const ComparisonOptions& options, bool dryRun,
                                 QObject* parent)
    : QObject(parent), session(session), operations(operations), dialogs(dialogs), db(std::move(database)),
      options(options), dryRun(dryRun) {
    sessionCheck = new SessionCheck(session, operations, dialogs, this);
    download = new SourceDownload(session, operations, dialogs, db, this);
    connect(sessionCheck, &SessionCheck::finished, this, &UnattendedCycle::sessionChecked);
    // The upload is built on the same rows object that compare() fills later, so the rows must be
    // set before it starts.
    upload = new StockUpload(session, operations, dialogs, db, rows, this->options, this);
    connect(download, &ItemDownload::finished, this, &UnattendedCycle::downloadFinished);
    connect(upload, &StockUpload::finished, this, &UnattendedCycle::uploadFinished);
    connect(upload, &StockUpload::nothingToUpload, this, [this] { end(End::NothingToUpload); });
    // Only kept here; the cycle ends when the start or the check returns false, and reasons that
    // are not empty then turn Failed into Guarded.
    connect(upload, &StockUpload::refusedByGuard, this, [this](const QString& why) { reasons = why; });
    connect(upload, &StockUpload::doubtsHeldBack, this, [this](const QStringList& lines) { doubts = lines; });
}

void UnattendedCycle::start() {
    if (active)
        return;
    active = true;
    stopping = false;
    reasons.clear();
    doubts.clear();
    planned = {};
    uploadSent = false;
    enterStep(Step::SessionCheck);
    sessionCheck->start();
}

void UnattendedCycle::sessionChecked(bool accepted) {
    if (!active)
        return;
    if (stopping || !accepted) {
        // A stop wins over a refused session, so a cycle the caller stopped is not reported as
        // failed.
        end(stopping ? End::Stopped : End::Failed);
        return;
    }
    enterStep(Step::Download);
    if (!download->start(options.downloads.shortSku, true))
        end(End::Failed);
}

void UnattendedCycle::stop() {
    if (!active || stopping)
        return;
    // During the session check neither flow runs and nothing is cancelled; the flag alone makes
    // sessionChecked() end the cycle.
    stopping = true;
    // The flows stop before their next request; the one in flight is still answered and recorded.
    if (download->running())
        operations.requestCancel(OperationState::SourcePanel);
    else if (upload->running())
        operations.requestCancel(OperationState::TargetPanel);
}

void UnattendedCycle::downloadFinished(bool completed) {
    if (!active)
        return;
    if (stopping) {
        end(End::Stopped);
        return;
    }
    if (!completed) {
        end(End::Failed);
        return;
    }
    compare();
}

void UnattendedCycle::compare() {
    enterStep(Step::Compare);
    try {
        RefreshResult result = ComparisonRefresh::run(db, options.settings(session.accountName(), {}));
        rows.setRows(std::move(result.rows));
    } catch (const SqlError& e) {
        dialogs.showUnexpectedError(e.text());
        end(End::Failed);
        return;
    }
    if (stopping) {
        end(End::Stopped);
        return;
    }
    enterStep(Step::Upload);
    if (dryRun) {
        // Every check of the real start, so a dry run ends as the real run would, sending nothing.
        if (!upload->unattendedChecksPass()) {
            // If the checks found nothing to upload, the cycle has ended by signal already and
            // this call does nothing.
            end(reasons.isEmpty() ? End::Failed : End::Guarded);
            return;
        }
        planned = PreviewStockPush(rows, options.incremental(), options.stockByItem());
        // The preview can be empty although the checks passed, and that ends like an upload with
        // nothing to send.
        end(planned.calls.isEmpty() ? End::NothingToUpload : End::Done);
        return;
    }
    // No checked row ends the cycle through nothingToUpload(); a refusal by the mass-change
    // check has given its reasons.
    uploadSent = upload->start(true);
    // Still active means that no signal has ended the cycle during the start, so the refusal must
    // be reported here.
    if (!uploadSent && active)
        end(reasons.isEmpty() ? End::Failed : End::Guarded);
}

void UnattendedCycle::uploadFinished(bool completed) {
    if (!active)
        return;
    // An upload that completed in spite of a stop request counts as done.
    end(completed ? End::Done : stopping ? End::Stopped : End::Failed);
}

void UnattendedCycle::enterStep(Step next) {
    step = next;
    emit stepStarted(next);
}

qint64 UnattendedCycle::journalRun() const {
    // A dry run leaves uploadSent false and so gives 0, as does a cycle that ended before its
    // upload began.
    return uploadSent && upload->rowRun() ? upload->rowRun()->journalRunId() : 0;
}

void UnattendedCycle::end(End how) {
    if (!active)
        return;
    // Cleared before the signal, so that its receivers find the cycle over and a second end() is
    // ignored.
    active = false;
    stopping = false;
    emit finished(how);
}
