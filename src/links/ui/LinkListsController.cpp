/*
 * Opens the link window for either mode, creating it on first use and keeping it for later.
 */
#include "links/ui/LinkListsController.h"

#include "common/OperationState.h"
#include "links/ui/LinkListDialog.h"
#include "store/Database.h"

LinkListsController::LinkListsController(TaobaoSession& session, OperationState& operations, QWidget& window)
    : QObject(&window), session(session), operations(operations), window(window) {}

void LinkListsController::open(int mode, const QString& title) {
    // A long operation in progress blocks the window from opening.
    if (operations.isBusy())
        return;
    if (!dialog) {
        dialog = new LinkListDialog(session, appDb(), &window);
        connect(dialog, &LinkListDialog::listingDownloadEnded, this, &LinkListsController::listingDownloadEnded);
    }
    // Mode and title are set before exec, which returns only when the window closes.
    dialog->setMode(mode);
    dialog->setWindowTitle(title);
    dialog->exec();
}
