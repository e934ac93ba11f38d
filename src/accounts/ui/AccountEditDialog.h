#pragma once
// The account edit dialog: member name, password and description of one shop account.
#include "accounts/AccountStore.h"

#include <QDialog>

class QLineEdit;
class QPlainTextEdit;
class QPushButton;

class AccountEditDialog : public QDialog {
    Q_OBJECT
public:
    explicit AccountEditDialog(AccountStore& store, QWidget* parent = nullptr);

    // Set the dialog up for a new account or for `row`; then exec(). Accepted means saved.
    void prepareAdd();
    void prepareModify(const AccountRow& row);

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void okClicked();

    AccountStore& store;
    qint64 tag = 0;         // 0 adding, else the uniqid of the row being modified
    QString storedPassword; // modifying: the row's protected password
    QLineEdit* userNameEdit;
    QLineEdit* passwordEdit;
    QPlainTextEdit* remarkEdit;
    QPushButton* okButton;
    QPushButton* cancelButton;
};
