#include "downloads/ui/DownloadsController.h"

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
      source(new SourceDownload(session, operations, appDb(), this)),
      target(new TargetDownload(session, operations, appDb(), this)) {}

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
    if (ClearTargetAccountRows(appDb(), session.accountName()))
        emit targetRowsCleared();
}
