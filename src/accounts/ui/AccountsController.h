#pragma once
// The shop accounts in the main window: the account drop-down (for the frame's toolbar) and the
// account list window.
#include <QObject>

class QComboBox;
class QWidget;
class AccountListDialog;
class OperationState;
class TaobaoSession;

class AccountsController : public QObject {
    Q_OBJECT
public:
    // The program version is read when an account is chosen (it is known once the window is built).
    AccountsController(TaobaoSession& session, OperationState& operations, const QString& programVersion,
                       QWidget& window);

    QComboBox* accountChoice() const { return choice; }

    // Refills the drop-down and selects the remembered account.
    void reloadAccountNames();
    // The user picked entry `index`.
    void accountChosen(int index);
    void openAccountAdmin();

signals:
    // The user picked another shop account.
    void accountChanged();
    // The drop-down shows an account (or none) as the current one: after a pick or a reload.
    void accountShown();

private:
    TaobaoSession& session;
    OperationState& operations;
    const QString& programVersion;
    QWidget& window;
    QComboBox* choice;
    AccountListDialog* admin = nullptr;
};
