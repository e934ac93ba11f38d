/*
 * Passes requests from the window or a sync plan on to the stock and price uploads, which share
 * one list and database, and shows beforehand what a stock push would do. Each preview is built
 * from the rows checked and the options set at the moment of the call.
 */
#include "upload/ui/UploadController.h"

#include "comparison/ComparisonOptions.h"
#include "store/Database.h"
#include "upload/PriceUpload.h"
#include "upload/MassChangeGuard.h"
#include "upload/StockUpload.h"
#include "upload/ui/StockPushPreviewWindow.h"

UploadController::UploadController(TaobaoSession& session, OperationState& operations, ComparisonModel& rows,
                                   const ComparisonOptions& options, QObject* parent)
    : QObject(parent), rows(rows), options(options),
      upload(new StockUpload(session, operations, appDb(), rows, options, this)),
      prices(new PriceUpload(session, operations, appDb(), rows, this)) {}

void UploadController::startUpload() {
    // Attended: the upload asks before sending and warns when no row is checked.
    startStockUpload(false);
}

bool UploadController::startStockUpload(bool unattended) {
    return upload->start(unattended);
}

void UploadController::startPriceUpload(bool planRunning) {
    prices->start(planRunning);
}

void UploadController::previewStockUpload(QWidget* window) {
    StockPushPreviewWindow preview(
        PreviewStockPush(rows, options.stockMode() == 1, StockReserve(), options.stockByItem()), window);
    // The dialog's result is ignored: this path starts no upload.
    preview.exec();
}

bool UploadController::previewPlanStart(QWidget* window) {
    StockPushPreview planned = PreviewStockPush(rows, options.stockMode() == 1, StockReserve(), options.stockByItem());
    // Nothing to confirm, so the plan may go ahead without a dialog.
    if (planned.calls.isEmpty())
        return true;
    StockPushPreviewWindow preview(std::move(planned), window);
    preview.offerPlanStart();
    return preview.exec() == QDialog::Accepted;
}
