#include "syncplan/ui/WindowSyncSteps.h"

#include "app/ui/MainWindow.h"
#include "download/ui/DownloadsController.h"
#include "source/SourceDownload.h"
#include "syncplan/SyncPlan.h"

#include <QComboBox>

WindowSyncSteps::WindowSyncSteps(TfrmMain& window) : main(window) {}

void WindowSyncSteps::connectTo(SyncPlan& plan) {
    downloads = main.findChild<DownloadsController*>();
    // The download controller refreshes the comparison list on the same signal, and was connected
    // first: the upload that follows sends the rows of the refreshed list.
    if (downloads)
        QObject::connect(downloads->sourceDownload(), &ItemDownload::finished, &plan,
                         &SyncPlan::downloadFinished);
}

bool WindowSyncSteps::busy() const {
    if (main.isBusy() || main.ops.isBusy() || main.ops.isCountingDown())
        return true;
    return downloads && downloads->sourceDownload()->running();
}

bool WindowSyncSteps::startDownload() {
    return downloads && downloads->startSourceDownload(true);
}

bool WindowSyncSteps::startUpload() {
    return false;
}

void WindowSyncSteps::releaseRunningStep() {
    // A download that completes after the stop says so, as one started by hand would.
    if (downloads)
        downloads->sourceDownload()->setUnattended(false);
}

QString WindowSyncSteps::accountName() const {
    return main.targetBar.accounts->currentText();
}
