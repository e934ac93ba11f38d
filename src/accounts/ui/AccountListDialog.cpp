/*
 * Shows the stored shop accounts in a list and runs adding, modifying and deleting from a toolbar
 * and a context menu that share the same actions. The list is a copy of the database: each change
 * goes through the AccountStore first and reloadAccounts then rebuilds all rows, which invalidates
 * every item pointer taken before. Each row carries its uniqid and protected password as hidden
 * data, so the edit dialog can be filled without another query. Renaming or deleting an account
 * also removes the session kept under its old name for unattended runs.
 */
#include "accounts/ui/AccountListDialog.h"

#include "accounts/UnattendedSessions.h"
#include "accounts/ui/AccountEditDialog.h"
#include "common/Dialogs.h"

#include <QAction>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QStatusBar>
#include <QStyle>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {
// Hidden data of each list row, kept on its first column.
constexpr int kUniqidRole = Qt::UserRole;
// Holds the password in its protected form, as the store returned it; the visible column only ever
// shows a fixed mask.
constexpr int kPasswordRole = Qt::UserRole + 1;

// The owner is the action's parent and deletes it, so toolbar and menu can both use the action
// without owning it.
QAction* makeAction(QWidget* owner, const char* name, const QString& text, QStyle::StandardPixmap icon) {
    auto* action = new QAction(owner->style()->standardIcon(icon), text, owner);
    action->setObjectName(QString::fromLatin1(name));
    return action;
}
} // namespace

AccountListDialog::AccountListDialog(QSqlDatabase db, QWidget* parent) : QDialog(parent), store(std::move(db)) {
    setObjectName(QStringLiteral("AccountListDialog"));
    setWindowTitle(QStringLiteral("店铺帐号管理"));

    // This action is offered in the context menu only; the toolbar leaves it out.
    selectAllAction = makeAction(this, "selectAllAction", QStringLiteral("全选"), QStyle::SP_DialogApplyButton);
    addAccountAction = makeAction(this, "addAccountAction", QStringLiteral("添加店铺帐号"), QStyle::SP_FileIcon);
    modifyAccountAction = makeAction(this, "modifyAccountAction", QStringLiteral("修改店铺帐号"), QStyle::SP_FileDialogDetailedView);
    deleteAccountAction = makeAction(this, "deleteAccountAction", QStringLiteral("删除店铺帐号"), QStyle::SP_TrashIcon);
    closeAction = makeAction(this, "closeAction", QStringLiteral("关闭"), QStyle::SP_DialogCloseButton);

    auto* toolBar = new QToolBar(this);
    toolBar->setObjectName(QStringLiteral("toolBar"));
    toolBar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    toolBar->setIconSize(QSize(16, 16));
    toolBar->addAction(addAccountAction);
    toolBar->addAction(modifyAccountAction);
    toolBar->addAction(deleteAccountAction);
    toolBar->addSeparator();
    toolBar->addAction(closeAction);

    accountList = new QTreeWidget(this);
    accountList->setObjectName(QStringLiteral("accountList"));
    accountList->setHeaderLabels(
        {QStringLiteral("淘宝会员名"), QStringLiteral("密码"), QStringLiteral("描述")});
    accountList->setRootIsDecorated(false);
    accountList->setUniformRowHeights(true);
    // Several rows can be selected with Ctrl or Shift; deleting takes all of them, modifying just
    // the first.
    accountList->setSelectionMode(QAbstractItemView::ExtendedSelection);
    accountList->setSelectionBehavior(QAbstractItemView::SelectRows);
    accountList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // With this policy a right click arrives as customContextMenuRequested, which is connected to
    // showContextMenu below.
    accountList->setContextMenuPolicy(Qt::CustomContextMenu);
    accountList->setAlternatingRowColors(true);
    accountList->setStyleSheet(QStringLiteral("QTreeWidget::item { min-height: 22px; }"));
    accountList->header()->setStretchLastSection(true);
    accountList->setColumnWidth(0, 200);
    accountList->setColumnWidth(1, 100);
    accountList->setColumnWidth(2, 238);

    auto* statusBar = new QStatusBar(this);
    statusBar->setSizeGripEnabled(false);
    statusText = new QLabel(statusBar);
    statusText->setObjectName(QStringLiteral("statusText"));
    statusBar->addWidget(statusText, 1);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(toolBar);
    layout->addWidget(accountList, 1);
    layout->addWidget(statusBar);
    resize(580, 400);

    connect(selectAllAction, &QAction::triggered, this, &AccountListDialog::selectAllClicked);
    connect(addAccountAction, &QAction::triggered, this, &AccountListDialog::addClicked);
    connect(modifyAccountAction, &QAction::triggered, this, &AccountListDialog::modifyClicked);
    connect(deleteAccountAction, &QAction::triggered, this, &AccountListDialog::deleteClicked);
    connect(closeAction, &QAction::triggered, this, &QDialog::reject);
    connect(accountList, &QWidget::customContextMenuRequested, this, &AccountListDialog::showContextMenu);
}

// Reloading on each show keeps a reused window from opening with rows from its last use.
void AccountListDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    reloadAccounts();
}

void AccountListDialog::reloadAccounts() {
    // Deletes all items, and the selection with them. If the read then fails, the list stays empty
    // and the status line counts 0 rather than showing outdated rows.
    accountList->clear();
    const std::optional<QList<AccountRow>> rows = store.rows();
    if (!rows) {
        showUnexpectedError(store.lastError());
    } else {
        // The items are built first and added in one call, so the view is updated once instead of
        // once per row.
        QList<QTreeWidgetItem*> items;
        items.reserve(rows->size());
        for (const AccountRow& row : *rows) {
            // Eight asterisks whatever the password, so the mask does not give away its length.
            auto* item = new QTreeWidgetItem({row.userName, QStringLiteral("********"), row.remark});
            item->setData(0, kUniqidRole, row.uniqid);
            item->setData(0, kPasswordRole, row.password);
            items.append(item);
        }
        accountList->addTopLevelItems(items);
    }
    statusText->setText(QStringLiteral(" 共 %1 项").arg(accountList->topLevelItemCount()));
}

// Walks the rows from top to bottom, so the result follows the list and not the order of the
// clicks: with row 4 clicked before row 1, row 1 comes first.
QList<QTreeWidgetItem*> AccountListDialog::selectedInListOrder() const {
    QList<QTreeWidgetItem*> selected;
    for (int i = 0; i < accountList->topLevelItemCount(); ++i) {
        if (QTreeWidgetItem* item = accountList->topLevelItem(i); item->isSelected())
            selected.append(item);
    }
    return selected;
}

// The one edit dialog is a child of this window and shares its store; callers must prepare it
// before every exec(), since it still holds the last edit.
AccountEditDialog* AccountListDialog::editDialog() {
    if (!modi)
        modi = new AccountEditDialog(store, this);
    return modi;
}

void AccountListDialog::addClicked() {
    AccountEditDialog* dialog = editDialog();
    dialog->prepareAdd();
    if (dialog->exec() == QDialog::Accepted)
        reloadAccounts();
}

void AccountListDialog::modifyClicked() {
    const QList<QTreeWidgetItem*> selected = selectedInListOrder();
    if (selected.isEmpty()) {
        showWarning(QStringLiteral("请选择要修改的店铺帐号."));
        return;
    }
    // With several rows selected, the topmost one is modified.
    const QTreeWidgetItem* item = selected.first();
    AccountEditDialog* dialog = editDialog();
    // Copied before the edit, because the dialog may change the name and the session is kept under
    // the old one.
    const QString oldName = item->text(0);
    dialog->prepareModify({item->data(0, kUniqidRole).toLongLong(), oldName,
                           item->data(0, kPasswordRole).toString(), item->text(2)});
    if (dialog->exec() != QDialog::Accepted)
        return;
    // A session kept for the unattended runner belongs to the name it was kept under.
    const std::optional<bool> stillThere = store.nameTaken(oldName);
    // Renaming A to B leaves no account called A, so A's session is removed. After a change of
    // password or description alone the name is still found and the session stays. An empty
    // optional means the store gave no answer, and the session is then kept too.
    if (stillThere && !*stillThere)
        UnattendedSessions::forget(oldName);
    reloadAccounts();
}

void AccountListDialog::deleteClicked() {
    const QList<QTreeWidgetItem*> selected = selectedInListOrder();
    if (selected.isEmpty()) {
        showWarning(QStringLiteral("请选择要删除的项"));
        accountList->setFocus();
        return;
    }
    // Ids for the database and names for the sessions are collected together up front, so both
    // steps work on the same rows.
    QList<qint64> uniqids;
    QStringList names;
    for (const QTreeWidgetItem* item : selected) {
        uniqids.append(item->data(0, kUniqidRole).toLongLong());
        names.append(item->text(0));
    }
    // A single row is asked about by name, several by their number: three selected rows give a
    // question with "3" in it.
    const QString question = selected.size() == 1
                                 ? QStringLiteral("是否要删除: ") + selected.first()->text(0)
                                 : QStringLiteral("是否要删除选中的 %1 个项?").arg(selected.size());
    if (!askYesNoSafe(question))
        return;
    // The rows go first: when the store reports a failure, the kept sessions are left alone and
    // the list is not rebuilt.
    if (!store.remove(uniqids)) {
        showUnexpectedError(store.lastError());
        return;
    }
    for (const QString& name : names)
        UnattendedSessions::forget(name);
    reloadAccounts();
}

void AccountListDialog::selectAllClicked() {
    accountList->selectAll();
}

void AccountListDialog::showContextMenu(const QPoint& at) {
    QMenu menu(this);
    menu.addAction(selectAllAction);
    menu.addSeparator();
    menu.addAction(addAccountAction);
    menu.addAction(modifyAccountAction);
    menu.addSeparator();
    menu.addAction(deleteAccountAction);
    // The position arrives in coordinates of the viewport, the area below the header, so it must
    // be mapped from there; mapping from accountList itself would place the menu too high by the
    // header's height.
    menu.exec(accountList->viewport()->mapToGlobal(at));
}
