/*
 * Edits one account, new or existing, and saves it through SaveAccount. The caller first runs
 * prepareAdd or prepareModify, which set the title, the boxes, the id in `tag` and the stored
 * password, and then opens the dialog. OK sends all of these to SaveAccount and closes the dialog
 * only when the status is Saved; other outcomes show a message and leave the input in place for
 * another try. An event filter on the three boxes turns Enter into a step to the next field.
 */
#include "accounts/ui/TfrmAccountModi.h"

#include "accounts/AccountSave.h"
#include "app/Dialogs.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

TfrmAccountModi::TfrmAccountModi(AccountStore& store, QWidget* parent) : QDialog(parent), store(store) {
    setObjectName(QStringLiteral("TfrmAccountModi"));
    setWindowTitle(QStringLiteral("添加店铺帐号"));

    _UserName = new QLineEdit(this);
    _UserName->setObjectName(QStringLiteral("_UserName"));
    _UserName->setMaxLength(128);
    _Password = new QLineEdit(this);
    _Password->setObjectName(QStringLiteral("_Password"));
    _Password->setEchoMode(QLineEdit::Password);
    _Password->setStyleSheet(QStringLiteral("QLineEdit { lineedit-password-character: 42; }"));
    _Remark = new QPlainTextEdit(this);
    _Remark->setObjectName(QStringLiteral("_Remark"));
    // Tab leaves the box instead of inserting a tab character, as in the single-line fields.
    _Remark->setTabChangesFocus(true);
    // Room for about four text lines: with a line spacing of 16 pixels the height is 4 * 16 + 12 =
    // 76.
    _Remark->setFixedHeight(_Remark->fontMetrics().lineSpacing() * 4 + 12);

    auto* fields = new QGridLayout;
    fields->setHorizontalSpacing(10);
    fields->setVerticalSpacing(10);
    fields->addWidget(new QLabel(QStringLiteral("淘宝会员名:"), this), 0, 0,
                      Qt::AlignRight | Qt::AlignVCenter);
    fields->addWidget(_UserName, 0, 1);
    fields->addWidget(new QLabel(QStringLiteral("密码"), this), 1, 0, Qt::AlignRight | Qt::AlignVCenter);
    fields->addWidget(_Password, 1, 1);
    fields->addWidget(new QLabel(QStringLiteral("描述:"), this), 2, 0, Qt::AlignRight | Qt::AlignTop);
    fields->addWidget(_Remark, 2, 1);
    fields->setColumnMinimumWidth(1, 260);

    _OK = new QPushButton(QStringLiteral("确认"), this);
    _OK->setObjectName(QStringLiteral("_OK"));
    _Cancel = new QPushButton(QStringLiteral("取消"), this);
    _Cancel->setObjectName(QStringLiteral("_Cancel"));
    // Enter moves between the boxes, so no button may take it as "default".
    for (QPushButton* button : {_OK, _Cancel}) {
        button->setAutoDefault(false);
        button->setMinimumWidth(80);
    }
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(_OK);
    buttons->addWidget(_Cancel);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(18, 18, 18, 14);
    layout->setSpacing(14);
    layout->addLayout(fields);
    layout->addLayout(buttons);
    // Keeps the window at the layout's size hint, so the user cannot resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // A key press reaches the focused box before the dialog, so the filter has to sit on the boxes
    // themselves to see Enter first.
    for (QWidget* box :
         {static_cast<QWidget*>(_UserName), static_cast<QWidget*>(_Password), static_cast<QWidget*>(_Remark)})
        box->installEventFilter(this);
    connect(_OK, &QPushButton::clicked, this, &TfrmAccountModi::_OKClick);
    connect(_Cancel, &QPushButton::clicked, this, &QDialog::reject);
}

// Resets everything a former run may have left, since the dialog is reused. `tag` 0 stands for an
// account without a row id, and the stored password must be emptied too because _OKClick always
// passes it on.
void TfrmAccountModi::prepareAdd() {
    setWindowTitle(QStringLiteral("添加店铺帐号"));
    tag = 0;
    storedPassword.clear();
    _UserName->clear();
    _Password->clear();
    _Remark->clear();
}

// The password box gets a placeholder instead of the real password, which is kept in
// `storedPassword`. Both go to SaveAccount, so it can tell an untouched box from a newly typed
// password.
void TfrmAccountModi::prepareModify(const AccountRow& row) {
    setWindowTitle(QStringLiteral("修改店铺帐号"));
    tag = row.uniqid;
    storedPassword = row.password;
    _UserName->setText(row.userName);
    _Password->setText(kPasswordPlaceholder);
    _Remark->setPlainText(row.remark);
}

// A reused dialog would otherwise reopen with the focus where it was last left.
void TfrmAccountModi::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    _UserName->setFocus();
}

// Handles both the main Enter key and the keypad one. Returning true swallows the key, so in the
// remark box it moves on and adds no line break; pasted text can still contain some.
bool TfrmAccountModi::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            focusNextChild();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// Runs with the raw box contents; checking them is left to SaveAccount, whose status picks the
// message and the box that gets the focus.
void TfrmAccountModi::_OKClick() {
    using Status = AccountSaveResult::Status;
    const AccountSaveResult result = SaveAccount(
        store, {tag, _UserName->text(), _Password->text(), storedPassword, _Remark->toPlainText()});
    switch (result.status) {
    case Status::Saved:
        // Accepted is the result that makes the account list reload.
        accept();
        return;
    case Status::NameMissing:
        showWarning(QStringLiteral("请输入淘宝会员名."));
        _UserName->setFocus();
        return;
    case Status::PasswordMissing:
        showWarning(QStringLiteral("请输入密码."));
        _Password->setFocus();
        return;
    case Status::NameTaken:
        showWarning(QStringLiteral("淘宝会员名:\"%1\" 已存在,请重新输入.").arg(result.name));
        _UserName->setFocus();
        // With the taken name selected, typing replaces it at once.
        _UserName->selectAll();
        return;
    case Status::PasswordNotInCodePage:
        showWarning(QStringLiteral("密码中含有不能保存的字符,请重新输入."));
        _Password->setFocus();
        return;
    case Status::PasswordEndsWithNul:
    case Status::DatabaseError:
        // Both cases show the detail text supplied by the save, and no box is given the focus.
        showUnexpectedError(result.detail);
        return;
    }
}
