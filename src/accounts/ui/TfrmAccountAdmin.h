#pragma once
// The shop account list: add, modify and delete the stored accounts.
#include "accounts/AccountStore.h"

#include <QDialog>
#include <QSqlDatabase>

class QAction;
class QLabel;
class QTreeWidget;
class QTreeWidgetItem;
class TfrmAccountModi;

class TfrmAccountAdmin : public QDialog {
    Q_OBJECT
public:
    explicit TfrmAccountAdmin(QSqlDatabase db, QWidget* parent = nullptr);

    // Reloads the list from the database.
    void RefreshData();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void _AddClick();
    void _ModifyClick();
    void _DeleteClick();
    void _SelectAllClick();
    void showContextMenu(const QPoint& at);
    QList<QTreeWidgetItem*> selectedInListOrder() const;
    TfrmAccountModi* editDialog();

    AccountStore store;
    TfrmAccountModi* modi = nullptr; // made on first use, then reused
    QTreeWidget* _RzListView;
    QLabel* _StatusText;
    QAction* _SelectAll;
    QAction* _Add;
    QAction* _Modify;
    QAction* _Delete;
    QAction* _Close;
};
