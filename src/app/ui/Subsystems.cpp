#include "app/ui/Subsystems.h"

#include "accounts/ui/AccountsController.h"
#include "app/ui/MainWindow.h"

void installSubsystems(TfrmMain& window) {
    new AccountsController(window);
}
