/*
 * Attaches the program's feature controllers to the main window by building one object per
 * controller. The pointers are not kept here, and the window is the one thing a controller is
 * given to work with.
 */
#include "app/ui/Subsystems.h"

#include "accounts/ui/AccountsController.h"
#include "accounts/ui/AuthorizationController.h"
#include "app/ui/MainWindow.h"
#include "download/ui/DownloadsController.h"
#include "matching/ui/ComparisonController.h"
#include "push/ui/UploadController.h"
#include "source/ui/SourceLinksController.h"
#include "syncplan/ui/SyncPlanController.h"

void installSubsystems(TfrmMain& window) {
    new AccountsController(window);
    new AuthorizationController(window);
    new SourceLinksController(window);
    new ComparisonController(window);
    new DownloadsController(window);
    new UploadController(window);
    // Last: the plan drives the other controllers' operations.
    new SyncPlanController(window);
}
