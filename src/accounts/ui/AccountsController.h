#pragma once
// The main window's side of the shop accounts: the account drop-down and the account window.
#include <QObject>

class TfrmMain;
class TfrmAccountAdmin;

class AccountsController : public QObject {
    Q_OBJECT
public:
    explicit AccountsController(TfrmMain& window);

    // Refills the drop-down and selects the remembered account.
    void GetUserList();
    // The user picked entry `index`.
    void usersClick(int index);
    void openAccountAdmin();

private:
    TfrmMain& main;
    TfrmAccountAdmin* admin = nullptr;
};
