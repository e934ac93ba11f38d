#include "upload/ui/UploadController.h"

#include "store/Database.h"
#include "upload/PriceUpload.h"
#include "upload/StockUpload.h"

UploadController::UploadController(TaobaoSession& session, OperationState& operations, ComparisonModel& rows,
                                   const ComparisonOptions& options, QObject* parent)
    : QObject(parent), upload(new StockUpload(session, operations, appDb(), rows, options, this)),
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
