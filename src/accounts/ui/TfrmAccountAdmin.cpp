/*
 * Shows the stored accounts in a list and passes each change on to the account store. Every show
 * event reloads the list, and so does each successful add, modify or delete, so the rows come from
 * the database and are not patched in place. A row carries its id and password as hidden data on
 * the first column, which Modify and Delete read back. Adding and modifying share one edit dialog
 * that is filled anew before each run; deleting goes straight to the store after a confirmation.
 */
#include "accounts/ui/TfrmAccountAdmin.h"

#include "accounts/ui/TfrmAccountModi.h"
#include "app/Dialogs.h"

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
// The password column shows a fixed mask, so Modify has to take the real value from this role.
constexpr int kPasswordRole = Qt::UserRole + 1;

// The action is a child of `owner`, which deletes it; toolbar and context menu only refer to it.
// The icon comes from the owner's style and so follows the desktop theme.
QAction* makeAction(QWidget* owner, const char* name, const QString& text, QStyle::StandardPixmap icon) {
    auto* action = new QAction(owner->style()->standardIcon(icon), text, owner);
    action->setObjectName(QString::fromLatin1(name));
    return action;
}
} // namespace

// Select all is left off the toolbar and is reachable only through the context menu. Close ends
// the dialog through reject().
TfrmAccountAdmin::TfrmAccountAdmin(QSqlDatabase db, QWidget* parent) : QDialog(parent), store(std::move(db)) {
    setObjectName(QStringLiteral("TfrmAccountAdmin"));
    setWindowTitle(QStringLiteral("店铺帐号管理"));

    _SelectAll = makeAction(this, "_SelectAll", QStringLiteral("全选"), QStyle::SP_DialogApplyButton);
    _Add = makeAction(this, "_Add", QStringLiteral("添加店铺帐号"), QStyle::SP_FileIcon);
    _Modify = makeAction(this, "_Modify", QStringLiteral("修改店铺帐号"), QStyle::SP_FileDialogDetailedView);
    _Delete = makeAction(this, "_Delete", QStringLiteral("删除店铺帐号"), QStyle::SP_TrashIcon);
    _Close = makeAction(this, "_Close", QStringLiteral("关闭"), QStyle::SP_DialogCloseButton);

    auto* toolBar = new QToolBar(this);
    toolBar->setObjectName(QStringLiteral("_ToolBar"));
    toolBar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    toolBar->setIconSize(QSize(16, 16));
    toolBar->addAction(_Add);
    toolBar->addAction(_Modify);
    toolBar->addAction(_Delete);
    toolBar->addSeparator();
    toolBar->addAction(_Close);

    _RzListView = new QTreeWidget(this);
    _RzListView->setObjectName(QStringLiteral("_RzListView"));
    _RzListView->setHeaderLabels(
        {QStringLiteral("淘宝会员名"), QStringLiteral("密码"), QStringLiteral("描述")});
    _RzListView->setRootIsDecorated(false);
    _RzListView->setUniformRowHeights(true);
    // Several rows can be marked with Ctrl or Shift, which Delete uses to remove them in one go.
    _RzListView->setSelectionMode(QAbstractItemView::ExtendedSelection);
    _RzListView->setSelectionBehavior(QAbstractItemView::SelectRows);
    _RzListView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Without this policy customContextMenuRequested is not emitted and the menu would not open.
    _RzListView->setContextMenuPolicy(Qt::CustomContextMenu);
    _RzListView->setAlternatingRowColors(true);
    _RzListView->setStyleSheet(QStringLiteral("QTreeWidget::item { min-height: 22px; }"));
    _RzListView->header()->setStretchLastSection(true);
    _RzListView->setColumnWidth(0, 200);
    _RzListView->setColumnWidth(1, 100);
    _RzListView->setColumnWidth(2, 238);

    auto* statusBar = new QStatusBar(this);
    statusBar->setSizeGripEnabled(false);
    _StatusText = new QLabel(statusBar);
    _StatusText->setObjectName(QStringLiteral("_StatusText"));
    statusBar->addWidget(_StatusText, 1);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(toolBar);
    layout->addWidget(_RzListView, 1);
    layout->addWidget(statusBar);
    resize(580, 400);

    connect(_SelectAll, &QAction::triggered, this, &TfrmAccountAdmin::_SelectAllClick);
    connect(_Add, &QAction::triggered, this, &TfrmAccountAdmin::_AddClick);
    connect(_Modify, &QAction::triggered, this, &TfrmAccountAdmin::_ModifyClick);
    connect(_Delete, &QAction::triggered, this, &TfrmAccountAdmin::_DeleteClick);
    connect(_Close, &QAction::triggered, this, &QDialog::reject);
    connect(_RzListView, &QWidget::customContextMenuRequested, this, &TfrmAccountAdmin::showContextMenu);
}

void TfrmAccountAdmin::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    RefreshData();
}

// Clearing the list deletes its items, so the selection is lost and item pointers obtained earlier
// must not be used afterwards. When the query fails, the error is shown and the list stays empty,
// with a count of 0 in the status bar.
void TfrmAccountAdmin::RefreshData() {
    _RzListView->clear();
    const std::optional<QList<AccountRow>> rows = store.rows();
    if (!rows) {
        showUnexpectedError(store.lastError());
    } else {
        QList<QTreeWidgetItem*> items;
        items.reserve(rows->size());
        for (const AccountRow& row : *rows) {
            // The mask always has eight characters, so it does not reveal the password's length.
            auto* item = new QTreeWidgetItem({row.userName, QStringLiteral("********"), row.remark});
            item->setData(0, kUniqidRole, row.uniqid);
            item->setData(0, kPasswordRole, row.password);
            items.append(item);
        }
        // The tree takes ownership of the items here; adding them in one batch avoids a view
        // update for each row.
        _RzListView->addTopLevelItems(items);
    }
    _StatusText->setText(QStringLiteral(" 共 %1 项").arg(_RzListView->topLevelItemCount()));
}

// Walks the rows from top to bottom because selectedItems() promises no such order. If the third
// row is clicked first and the first one added with Ctrl, the result is still first, then third.
QList<QTreeWidgetItem*> TfrmAccountAdmin::selectedInListOrder() const {
    QList<QTreeWidgetItem*> selected;
    for (int i = 0; i < _RzListView->topLevelItemCount(); ++i) {
        if (QTreeWidgetItem* item = _RzListView->topLevelItem(i); item->isSelected())
            selected.append(item);
    }
    return selected;
}

// Creates the edit dialog on first use and returns the same one afterwards. It keeps its old
// contents, so callers must run prepareAdd or prepareModify before exec().
TfrmAccountModi* TfrmAccountAdmin::editDialog() {
    if (!modi)
        modi = new TfrmAccountModi(store, this);
    return modi;
}

void TfrmAccountAdmin::_AddClick() {
    TfrmAccountModi* dialog = editDialog();
    dialog->prepareAdd();
    if (dialog->exec() == QDialog::Accepted)
        RefreshData();
}

// Only one account can be edited at a time: with several rows selected, the topmost is taken and
// the others are ignored.
void TfrmAccountAdmin::_ModifyClick() {
    const QList<QTreeWidgetItem*> selected = selectedInListOrder();
    if (selected.isEmpty()) {
        showWarning(QStringLiteral("请选择要修改的店铺帐号."));
        return;
    }
    const QTreeWidgetItem* item = selected.first();
    TfrmAccountModi* dialog = editDialog();
    // The id, name, password and remark are copied out of the row, so nothing depends on the item
    // once RefreshData() deletes it.
    dialog->prepareModify({item->data(0, kUniqidRole).toLongLong(), item->text(0),
                           item->data(0, kPasswordRole).toString(), item->text(2)});
    if (dialog->exec() == QDialog::Accepted)
        RefreshData();
}

// Ids are gathered for all selected rows and given to the store in a single call. Declining the
// question changes nothing; if the store fails, its error is shown and the list keeps its rows and
// selection.
void TfrmAccountAdmin::_DeleteClick() {
    const QList<QTreeWidgetItem*> selected = selectedInListOrder();
    if (selected.isEmpty()) {
        showWarning(QStringLiteral("请选择要删除的项"));
        _RzListView->setFocus();
        return;
    }
    QList<qint64> uniqids;
    for (const QTreeWidgetItem* item : selected)
        uniqids.append(item->data(0, kUniqidRole).toLongLong());
    // A single row is named in the question, while three selected rows give only the number 3.
    const QString question = selected.size() == 1
                                 ? QStringLiteral("是否要删除: ") + selected.first()->text(0)
                                 : QStringLiteral("是否要删除选中的 %1 个项?").arg(selected.size());
    if (!askYesNo(question))
        return;
    if (!store.remove(uniqids)) {
        showUnexpectedError(store.lastError());
        return;
    }
    RefreshData();
}

void TfrmAccountAdmin::_SelectAllClick() {
    _RzListView->selectAll();
}

// For a scroll area the signal reports the position relative to the viewport, not the whole
// widget, so the viewport does the mapping. Mapping from the widget would shift the menu by the
// header's height.
void TfrmAccountAdmin::showContextMenu(const QPoint& at) {
    QMenu menu(this);
    menu.addAction(_SelectAll);
    menu.addSeparator();
    menu.addAction(_Add);
    menu.addAction(_Modify);
    menu.addSeparator();
    menu.addAction(_Delete);
    menu.exec(_RzListView->viewport()->mapToGlobal(at));
}
