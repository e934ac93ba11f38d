#include "syncplan/ui/WindowSyncSteps.h"

#include "app/MainWindow.h"
#include "downloads/ui/DownloadsController.h"
#include "upload/StockUpload.h"
#include "upload/ui/UploadController.h"
#include "downloads/SourceDownload.h"
#include "syncplan/SyncPlan.h"

#include <QComboBox>

WindowSyncSteps::WindowSyncSteps(MainWindow& window) : main(window) {}

void WindowSyncSteps::connectTo(SyncPlan& plan) {
    downloads = main.findChild<DownloadsController*>();
    // The download controller refreshes the comparison list on the same signal, and was connected
    // first: the upload that follows sends the rows of the refreshed list.
    if (downloads)
        QObject::connect(downloads->sourceDownload(), &ItemDownload::finished, &plan,
                         &SyncPlan::downloadFinished);
    // The upload controller reads the list again before finished(true) reaches the plan.
    uploads = main.findChild<UploadController*>();
    if (uploads) {
        StockUpload* upload = uploads->stockUpload();
        QObject::connect(upload, &StockUpload::finished, &plan, &SyncPlan::uploadFinished);
        QObject::connect(upload, &StockUpload::nothingToUpload, &plan, &SyncPlan::nothingToUpload);
    }
}

bool WindowSyncSteps::busy() const {
    if (main.isBusy() || main.ops.isBusy() || main.ops.isCountingDown())
        return true;
    if (downloads && downloads->sourceDownload()->running())
        return true;
    return uploads && uploads->stockUpload()->running();
}

bool WindowSyncSteps::startDownload() {
    return downloads && downloads->startSourceDownload(true);
}

bool WindowSyncSteps::startUpload() {
    return uploads && uploads->startStockUpload(true);
}

void WindowSyncSteps::releaseRunningStep() {
    // A download that completes after the stop says so, as one started by hand would.
    if (downloads)
        downloads->sourceDownload()->setUnattended(false);
}

QString WindowSyncSteps::accountName() const {
    return main.targetBar.accounts->currentText();
}
