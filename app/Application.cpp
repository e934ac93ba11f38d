#include "app/Application.h"

#include "accounts/ui/AccountsController.h"
#include "accounts/ui/AuthorizationController.h"
#include "app/MainWindow.h"
#include "downloads/ui/DownloadsController.h"
#include "comparison/ui/ComparisonController.h"
#include "upload/ui/UploadController.h"
#include "links/ui/LinkListsController.h"
#include "syncplan/ui/SyncPlanController.h"

void installSubsystems(MainWindow& window) {
    new AccountsController(window);
    new AuthorizationController(window);
    new LinkListsController(window);
    new ComparisonController(window);
    new DownloadsController(window);
    new UploadController(window);
    // Last: the plan drives the other controllers' operations.
    new SyncPlanController(window);
}
