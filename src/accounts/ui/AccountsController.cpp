/*
 * Keeps the account drop-down, the remembered account parameter and the TaobaoSession in step.
 * Both a reload and a pick by the user read the accounts afresh, turn them into an AccountChoice
 * and apply it to the session before any signal goes out, so receivers already find the new
 * account set. Only a pick stores the account as the last one and emits accountChanged.
 */
#include "accounts/ui/AccountsController.h"

#include "accounts/AccountSelection.h"
#include "accounts/AccountStore.h"
#include "accounts/ui/AccountListDialog.h"
#include "common/Dialogs.h"
#include "common/OperationState.h"
#include "store/Database.h"
#include "store/Parameter.h"
#include "store/ParameterStore.h"
#include "store/SqlRun.h"
#include "taobao/TaobaoSession.h"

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

void applyChoice(TaobaoSession& session, const AccountChoice& choice) {
    session.setAccount(choice.currentUserName, choice.currentPassword, choice.accountQuerySuffix);
}
} // namespace

AccountsController::AccountsController(TaobaoSession& session, OperationState& operations,
                                       const QString& programVersion, QWidget& window)
    : QObject(&window), session(session), operations(operations), programVersion(programVersion),
      window(window), choice(new QComboBox(&window)) {
    choice->setObjectName(QStringLiteral("accountChoice"));
    choice->setMinimumWidth(150);
    // activated fires only for picks by the user, so filling the box and setCurrentIndex in
    // reloadAccountNames do not run accountChosen.
    connect(choice, &QComboBox::activated, this, &AccountsController::accountChosen);
}

void AccountsController::reloadAccountNames() {
    try {
        const std::optional<QList<AccountRow>> rows = readAccounts();
        if (!rows)
            return;
        // Cleared only after a successful read, so a failed one leaves the old entries in place.
        // Entries are added in row order, which makes an entry's index its position in the rows.
        choice->clear();
        for (const AccountRow& row : *rows)
            choice->addItem(row.userName);
        const AccountChoice chosen =
            ChooseRememberedAccount(*rows, GetParameter(Parameter::LastAccount), programVersion);
        choice->setCurrentIndex(chosen.index);
        applyChoice(session, chosen);
        emit accountShown();
    } catch (const SqlError& e) {
        showUnexpectedError(e.text());
    }
}

void AccountsController::accountChosen(int index) {
    try {
        const std::optional<QList<AccountRow>> rows = readAccounts();
        if (!rows)
            return;
        const AccountChoice chosen = ChooseAccountAt(*rows, index, programVersion);
        // Stored before the session changes: an SqlError here leaves the session on its previous
        // account and sends no signal.
        SetParameter(Parameter::LastAccount, choice->currentText());
        applyChoice(session, chosen);
        emit accountShown();
        emit accountChanged();
    } catch (const SqlError& e) {
        showUnexpectedError(e.text());
    }
}

void AccountsController::openAccountAdmin() {
    if (operations.isBusy())
        return;
    if (!admin)
        admin = new AccountListDialog(appDb(), &window);
    admin->exec();
    // Runs however the window was closed, since its changes are already in the database by then.
    reloadAccountNames();
}
