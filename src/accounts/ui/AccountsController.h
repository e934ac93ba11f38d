#pragma once
// The main window's side of the shop accounts: the account drop-down and the account window.
#include <QObject>

class MainWindow;
class AccountListDialog;

class AccountsController : public QObject {
    Q_OBJECT
public:
    explicit AccountsController(MainWindow& window);

    // Refills the drop-down and selects the remembered account.
    void reloadAccountNames();
    // The user picked entry `index`.
    void accountChosen(int index);
    void openAccountAdmin();

private:
    MainWindow& main;
    AccountListDialog* admin = nullptr;
};
