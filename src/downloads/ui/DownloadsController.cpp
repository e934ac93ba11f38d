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
      target(new TargetDownload(session, operations, Dialogs::instance(), appDb(), this)) {}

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
    if (!askYesNo(QStringLiteral("是否要清空目标店铺所有已下载数据?")))
        return;
    try {
        ClearTargetAccountRows(appDb(), session.accountName());
    } catch (const SqlError& e) {
        showUnexpectedError(e.text());
        return;
    }
    showInfo(QStringLiteral("完成清空目标店铺所有已下载数据，请确认."));
    emit targetRowsCleared();
}
