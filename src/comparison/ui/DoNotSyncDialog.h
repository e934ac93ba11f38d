#pragma once
// "查看不同步的SKU": every SKU the seller keeps out of the pushes, with its title and merchant code
// where the store still holds it; "恢复同步" takes the mark off the selected ones.
#include <QDialog>
#include <QSqlDatabase>

class QTreeWidget;

class DoNotSyncDialog : public QDialog {
    Q_OBJECT
public:
    explicit DoNotSyncDialog(QSqlDatabase db, QWidget* parent = nullptr);

    // Whether a mark was taken off: the list must be read again.
    bool marksChanged() const { return changed; }

private:
    void reload();
    void resumeSelected();

    QSqlDatabase db;
    QTreeWidget* marks = nullptr;
    bool changed = false;
};
