#pragma once
// "移动到组...": moves the chosen links into another group of the same mode.
#include <QDialog>
#include <QSqlDatabase>

class QComboBox;

class MoveToGroupDialog : public QDialog {
    Q_OBJECT
public:
    MoveToGroupDialog(QSqlDatabase db, QWidget* parent = nullptr);

    // The mode whose groups are offered and the links to move.
    void prepare(int mode, const QList<qint64>& ids);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void okClicked();

    QSqlDatabase db;
    int mode = 0;
    QList<qint64> ids;
    QComboBox* groupBox;
};
