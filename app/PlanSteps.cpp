#include "app/PlanSteps.h"

#include "common/OperationState.h"
#include "downloads/SourceDownload.h"
#include "downloads/ui/DownloadsController.h"
#include "syncplan/SyncPlan.h"
#include "taobao/TaobaoSession.h"
#include "shopwrites/StockUpload.h"
#include "shopwrites/ui/UploadController.h"

PlanSteps::PlanSteps(DownloadsController& downloads, UploadController& uploads, OperationState& operations,
                     const TaobaoSession& session)
    : downloads(downloads), uploads(uploads), operations(operations), session(session) {}

void PlanSteps::connectTo(SyncPlan& plan) {
    // The download's and the upload's endings reach the plan through the composition root's end
    // steps (Application::downloadEnded, Application::shopWriteEnded).
    StockUpload* upload = uploads.stockUpload();
    QObject::connect(upload, &StockUpload::nothingToUpload, &plan, &SyncPlan::nothingToUpload);
    QObject::connect(upload, &StockUpload::refusedByGuard, &plan, &SyncPlan::uploadRefused);
}

bool PlanSteps::busy() const {
    return operations.isBusy() || operations.isCountingDown() || downloads.sourceDownload()->running() ||
           uploads.stockUpload()->running();
}

bool PlanSteps::startDownload() {
    return downloads.startSourceDownload(true);
}

bool PlanSteps::startUpload() {
    return uploads.startStockUpload(true);
}

void PlanSteps::releaseRunningStep() {
    // A download that completes after the stop says so, as one started by hand would.
    downloads.sourceDownload()->setUnattended(false);
}

QString PlanSteps::accountName() const {
    return session.accountName();
}
