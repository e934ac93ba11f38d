#include "app/VendorTriggers.h"

#include "accounts/ui/AccountsController.h"
#include "app/Application.h"
#include "app/MainWindow.h"
#include "downloads/ui/DownloadsController.h"
#include "links/ui/LinkListsController.h"
#include "vendorservices/ui/VendorDisplays.h"

void ConnectVendorTriggers(VendorDisplays& vendor, Application& app) {
    auto refresh = [&vendor] { vendor.refreshAllowance(); };
    // After the first load's own work: the accounts are in the drop-down by then.
    QObject::connect(&app.window(), &MainWindow::deferredFirstLoad, &vendor, refresh);
    QObject::connect(&app.accounts(), &AccountsController::accountChanged, &vendor, refresh);
    QObject::connect(&app.links(), &LinkListsController::listingDownloadEnded, &vendor, refresh);
    QObject::connect(&app.downloads(), &DownloadsController::targetRowsCleared, &vendor, refresh);
    // The downloads and the writes to the shop ask again among their end steps
    // (Application::downloadEnded, Application::shopWriteEnded).

    QObject::connect(&app.window(), &MainWindow::tipsJobDue, &vendor, [&vendor] { vendor.startNotice(); });
    QObject::connect(&app.window(), &MainWindow::noticeGlyphClicked, &vendor, [&vendor] { vendor.showNotice(); });
}
