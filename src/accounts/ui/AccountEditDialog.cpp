/*
 * Collects the name, password and description of one shop account and hands them to SaveAccount,
 * closing as accepted only when that reports the account as saved. One instance can serve many
 * edits: prepareAdd or prepareModify must run before each exec(), because tag and storedPassword
 * decide what the next save refers to. Any other outcome shows a message and leaves the dialog
 * open with the typed text still in the boxes.
 */
#include "accounts/ui/AccountEditDialog.h"

#include "accounts/AccountSave.h"
#include "common/Dialogs.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

AccountEditDialog::AccountEditDialog(AccountStore& store, QWidget* parent) : QDialog(parent), store(store) {
    setObjectName(QStringLiteral("AccountEditDialog"));
    setWindowTitle(QStringLiteral("添加店铺帐号"));

    userNameEdit = new QLineEdit(this);
    userNameEdit->setObjectName(QStringLiteral("userNameEdit"));
    userNameEdit->setMaxLength(128);
    passwordEdit = new QLineEdit(this);
    passwordEdit->setObjectName(QStringLiteral("passwordEdit"));
    passwordEdit->setEchoMode(QLineEdit::Password);
    // 42 is the character code of "*", the same mask the account list shows in its password
    // column.
    passwordEdit->setStyleSheet(QStringLiteral("QLineEdit { lineedit-password-character: 42; }"));
    remarkEdit = new QPlainTextEdit(this);
    remarkEdit->setObjectName(QStringLiteral("remarkEdit"));
    // Tab would otherwise be typed into the description instead of moving on to the buttons.
    remarkEdit->setTabChangesFocus(true);
    // Room for four lines of text plus 12 pixels for frame and margins: with a line spacing of 15
    // the box is 72 pixels high.
    remarkEdit->setFixedHeight(remarkEdit->fontMetrics().lineSpacing() * 4 + 12);

    auto* fields = new QGridLayout;
    fields->setHorizontalSpacing(10);
    fields->setVerticalSpacing(10);
    fields->addWidget(new QLabel(QStringLiteral("淘宝会员名:"), this), 0, 0,
                      Qt::AlignRight | Qt::AlignVCenter);
    fields->addWidget(userNameEdit, 0, 1);
    fields->addWidget(new QLabel(QStringLiteral("密码"), this), 1, 0, Qt::AlignRight | Qt::AlignVCenter);
    fields->addWidget(passwordEdit, 1, 1);
    fields->addWidget(new QLabel(QStringLiteral("描述:"), this), 2, 0, Qt::AlignRight | Qt::AlignTop);
    fields->addWidget(remarkEdit, 2, 1);
    fields->setColumnMinimumWidth(1, 260);

    okButton = new QPushButton(QStringLiteral("确认"), this);
    okButton->setObjectName(QStringLiteral("okButton"));
    cancelButton = new QPushButton(QStringLiteral("取消"), this);
    cancelButton->setObjectName(QStringLiteral("cancelButton"));
    // Enter moves between the boxes, so no button may take it as "default".
    for (QPushButton* button : {okButton, cancelButton}) {
        button->setAutoDefault(false);
        button->setMinimumWidth(80);
    }
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(okButton);
    buttons->addWidget(cancelButton);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(18, 18, 18, 14);
    layout->setSpacing(14);
    layout->addLayout(fields);
    layout->addLayout(buttons);
    // The window keeps to the size its contents ask for and cannot be resized by the user.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    for (QWidget* box :
         {static_cast<QWidget*>(userNameEdit), static_cast<QWidget*>(passwordEdit), static_cast<QWidget*>(remarkEdit)})
        box->installEventFilter(this);
    // OK goes through okClicked, not accept(), so that a failed save can keep the dialog open.
    connect(okButton, &QPushButton::clicked, this, &AccountEditDialog::okClicked);
    connect(cancelButton, &QPushButton::clicked, this, &QDialog::reject);
}

void AccountEditDialog::prepareAdd() {
    setWindowTitle(QStringLiteral("添加店铺帐号"));
    // Clears whatever an earlier modification left behind; a uniqid still in tag would make the
    // save refer to that old row instead of a new account.
    tag = 0;
    storedPassword.clear();
    userNameEdit->clear();
    passwordEdit->clear();
    remarkEdit->clear();
}

void AccountEditDialog::prepareModify(const AccountRow& row) {
    setWindowTitle(QStringLiteral("修改店铺帐号"));
    tag = row.uniqid;
    storedPassword = row.password;
    userNameEdit->setText(row.userName);
    // The box gets a placeholder, not the row's protected password. That password travels
    // separately in storedPassword, and okClicked passes both on to SaveAccount.
    passwordEdit->setText(kPasswordPlaceholder);
    remarkEdit->setPlainText(row.remark);
}

void AccountEditDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // A reused dialog would otherwise open with the focus where the last edit left it, for example
    // on the OK button.
    userNameEdit->setFocus();
}

bool AccountEditDialog::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            // Enter goes from name to password to description to OK. Returning true swallows the
            // key, so it neither reaches QDialog nor adds a line break to the description. The
            // filter sits on the three boxes only, not on the buttons.
            focusNextChild();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void AccountEditDialog::okClicked() {
    using Status = AccountSaveResult::Status;
    // The texts go in exactly as typed; whether they are acceptable is decided by SaveAccount and
    // comes back as the status.
    const AccountSaveResult result = SaveAccount(
        store, {tag, userNameEdit->text(), passwordEdit->text(), storedPassword, remarkEdit->toPlainText()});
    switch (result.status) {
    case Status::Saved:
        accept();
        return;
    case Status::NameMissing:
        showWarning(QStringLiteral("请输入淘宝会员名."));
        userNameEdit->setFocus();
        return;
    case Status::PasswordMissing:
        showWarning(QStringLiteral("请输入密码."));
        passwordEdit->setFocus();
        return;
    case Status::NameTaken:
        // The message quotes the name from the result, not the text of the box. The name is then
        // selected so that typing replaces it.
        showWarning(QStringLiteral("淘宝会员名:\"%1\" 已存在,请重新输入.").arg(result.name));
        userNameEdit->setFocus();
        userNameEdit->selectAll();
        return;
    case Status::PasswordNotInCodePage:
        showWarning(QStringLiteral("密码中含有不能保存的字符,请重新输入."));
        passwordEdit->setFocus();
        return;
    // Neither case can be pinned to a box, so the detail text is shown and the focus is not moved.
    case Status::PasswordEndsWithNul:
    case Status::DatabaseError:
        showUnexpectedError(result.detail);
        return;
    }
}
