#include "shopwrites/ui/UploadController.h"

#include "comparison/ComparisonOptions.h"
#include "store/Database.h"
#include "shopwrites/PriceUpload.h"
#include "shopwrites/MassChangeGuard.h"
#include "shopwrites/StockUpload.h"
#include "shopwrites/ui/StockPushPreviewWindow.h"

UploadController::UploadController(TaobaoSession& session, OperationState& operations, ComparisonModel& rows,
                                   const ComparisonOptions& options, QObject* parent)
    : QObject(parent), rows(rows), options(options),
      upload(new StockUpload(session, operations, appDb(), rows, options, this)),
      prices(new PriceUpload(session, operations, appDb(), rows, this)) {}

void UploadController::startUpload() {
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
        PreviewStockPush(rows, options.incremental(), StockReserve(), options.stockByItem()), window);
    preview.exec();
}

bool UploadController::previewPlanStart(QWidget* window) {
    StockPushPreview planned = PreviewStockPush(rows, options.incremental(), StockReserve(), options.stockByItem());
    if (planned.calls.isEmpty())
        return true;
    StockPushPreviewWindow preview(std::move(planned), window);
    preview.offerPlanStart();
    return preview.exec() == QDialog::Accepted;
}
