#include "accounts/ui/AccountsController.h"

#include "accounts/AccountSelection.h"
#include "accounts/AccountStore.h"
#include "accounts/ui/AccountListDialog.h"
#include "common/Dialogs.h"
#include "app/MainWindow.h"
#include "store/Database.h"
#include "store/ParameterStore.h"
#include "store/SqlRun.h"

#include <QAction>
#include <QComboBox>

namespace {
// The stored accounts, or nothing after telling the user why they could not be read.
std::optional<QList<AccountRow>> readAccounts() {
    AccountStore store(appDb());
    std::optional<QList<AccountRow>> rows = store.rows();
    if (!rows)
        showUnexpectedError(store.lastError());
    return rows;
}

void applyChoice(TaobaoSession& app, const AccountChoice& choice) {
    app.CurrentUserName = choice.currentUserName;
    app.CurrentPassword = choice.currentPassword;
    app.AccountQuerySuffix = choice.accountQuerySuffix;
}
} // namespace

AccountsController::AccountsController(MainWindow& window) : QObject(&window), main(window) {
    connect(main.targetBar.accountAdmin, &QAction::triggered, this, &AccountsController::openAccountAdmin);
    connect(main.menu.accountAdmin, &QAction::triggered, this, &AccountsController::openAccountAdmin);
    connect(main.targetBar.accounts, &QComboBox::activated, this, &AccountsController::accountChosen);
    connect(&main, &MainWindow::deferredFirstLoad, this, &AccountsController::reloadAccountNames);
}

void AccountsController::reloadAccountNames() {
    try {
        const std::optional<QList<AccountRow>> rows = readAccounts();
        if (!rows)
            return;
        QComboBox* box = main.targetBar.accounts;
        box->clear();
        for (const AccountRow& row : *rows)
            box->addItem(row.userName);
        const AccountChoice choice =
            ChooseRememberedAccount(*rows, GetParameter(kLastAccountParameter), main.programVersion);
        box->setCurrentIndex(choice.index);
        applyChoice(main.app, choice);
    } catch (const SqlError& e) {
        showUnexpectedError(e.text());
    }
}

void AccountsController::accountChosen(int index) {
    try {
        const std::optional<QList<AccountRow>> rows = readAccounts();
        if (!rows)
            return;
        const AccountChoice choice = ChooseAccountAt(*rows, index, main.programVersion);
        SetParameter(kLastAccountParameter, main.targetBar.accounts->currentText());
        applyChoice(main.app, choice);
        emit main.accountChanged();
    } catch (const SqlError& e) {
        showUnexpectedError(e.text());
    }
}

void AccountsController::openAccountAdmin() {
    if (main.isBusy())
        return;
    if (!admin)
        admin = new AccountListDialog(appDb(), &main);
    admin->exec();
    reloadAccountNames();
}
