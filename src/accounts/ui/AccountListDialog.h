#pragma once
// The shop account list: add, modify and delete the stored accounts.
#include "accounts/AccountStore.h"

#include <QDialog>
#include <QSqlDatabase>

class QAction;
class QLabel;
class QTreeWidget;
class QTreeWidgetItem;
class AccountEditDialog;

class AccountListDialog : public QDialog {
    Q_OBJECT
public:
    explicit AccountListDialog(QSqlDatabase db, QWidget* parent = nullptr);

    // Reloads the list from the database.
    void reloadAccounts();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void addClicked();
    void modifyClicked();
    void deleteClicked();
    void selectAllClicked();
    void showContextMenu(const QPoint& at);
    QList<QTreeWidgetItem*> selectedInListOrder() const;
    AccountEditDialog* editDialog();

    AccountStore store;
    AccountEditDialog* modi = nullptr; // made on first use, then reused
    QTreeWidget* accountList;
    QLabel* statusText;
    QAction* selectAllAction;
    QAction* addAccountAction;
    QAction* modifyAccountAction;
    QAction* deleteAccountAction;
    QAction* closeAction;
};
