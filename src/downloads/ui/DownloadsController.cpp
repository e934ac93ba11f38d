/*
 * Carries out the window's download and clear commands. Both downloads are built once, as children
 * of the controller, on the shared session, operation state and store. Their options are read from
 * the shared struct at each start, so a change takes effect with the next run. Clearing goes to a
 * worker and comes back through targetRowsDeleted(), which takes down the panel that
 * clearTargetAccountRows() put up.
 */
#include "downloads/ui/DownloadsController.h"

#include "common/Dialogs.h"
#include "common/OperationState.h"
#include "downloads/DownloadOptions.h"
#include "downloads/SourceDownload.h"
#include "downloads/TargetDownload.h"
#include "store/Database.h"
#include "store/SqlRun.h"
#include "taobao/TaobaoSession.h"

DownloadsController::DownloadsController(TaobaoSession& session, OperationState& operations,
                                         const DownloadOptions& options, QObject* parent)
    : QObject(parent), session(session), operations(operations), options(options),
      source(new SourceDownload(session, operations, Dialogs::instance(), appDb(), this)),
      target(new TargetDownload(session, operations, Dialogs::instance(), appDb(), this)) {
    connect(&rowsDelete, &BackgroundStoreWork::finished, this, &DownloadsController::targetRowsDeleted);
}

bool DownloadsController::startSourceDownload(bool unattended) {
    return source->start(options.shortSku, unattended);
}

bool DownloadsController::startTargetDownload() {
    TargetDownloadOptions targetOptions;
    targetOptions.simpleSku = options.shortSku;
    targetOptions.noMainOuterId = options.withoutMainCode;
    return target->start(targetOptions);
}

void DownloadsController::clearTargetAccountRows() {
    if (operations.isBusy())
        return;
    if (!askYesNoSafe(QStringLiteral("是否要清空目标店铺所有已下载数据?")))
        return;
    operations.beginOperation(OperationState::TargetPanel, QStringLiteral("正在清空目标店铺已下载数据..."));
    // The account name is copied into the capture, so the rows deleted are those of the account
    // current at the click. The worker gets only the database's name and works on the connection
    // handed to the lambda, because a Qt SQL connection belongs to the thread that opened it.
    rowsDelete.start(appDb().databaseName(),
                     [account = session.accountName()](const QSqlDatabase& db) { ClearTargetAccountRows(db, account); });
}

void DownloadsController::targetRowsDeleted() {
    // The panel goes before either message, after a failure too.
    operations.hidePanel(OperationState::TargetPanel);
    if (!rowsDelete.error().isEmpty()) {
        showUnexpectedError(rowsDelete.error());
        return;
    }
    showInfo(QStringLiteral("完成清空目标店铺所有已下载数据，请确认."));
    emit targetRowsCleared();
}
