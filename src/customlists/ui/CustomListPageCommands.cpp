// The page's popup menu and the commands on selected rows: copy, edit one value, export, delete,
// clear and refresh.
#include "common/AppInfo.h"
#include "common/Dialogs.h"
#include "customlists/CustomListEdit.h"
#include "customlists/CustomListStore.h"
#include "customlists/ui/CustomListPage.h"
#include "customlists/ui/CustomListTexts.h"
#include "customlists/ui/CustomListViewModel.h"
#include "export/ui/ListCommands.h"
#include "widgets/ReportView.h"
#include "store/Database.h"
#include "store/SqlRun.h"

#include <QItemSelectionModel>
#include <QMenu>
#include <QTreeView>
#include <algorithm>

namespace {
QAction* namedAction(QMenu* menu, const QString& caption, const QString& name) {
    QAction* action = menu->addAction(caption);
    action->setObjectName(name);
    return action;
}

// The copy entries' captions by field; the stock list's quantity has none.
QStringList copyCaptions(CustomListKind kind) {
    if (kind == CustomListKind::Price)
        return {QStringLiteral("复制商家编码"), QStringLiteral("复制价格")};
    // A caption's position is its field number, so the order must follow the list's fields. These
    // five cover fields 0 to 4; the quantity, field 5, comes last and so can be left out.
    return {QStringLiteral("复制主商家编码"), QStringLiteral("复制颜色"), QStringLiteral("复制SKU(尺码)"),
            QStringLiteral("复制SKU商家编码"), QStringLiteral("复制货号")};
}
} // namespace

void CustomListPage::buildPopupMenu() {
    const CustomListTexts& texts = customListTexts(listKind);
    popup = new QMenu(list);
    // Uses the name the constructor gave the page before calling this, for example
    // "customPriceListPageMenu".
    popup->setObjectName(objectName() + QStringLiteral("Menu"));
    QAction* selectAll = namedAction(popup, QStringLiteral("全选(&A)"), QStringLiteral("selectAllEntry"));
    popup->addSeparator();
    QMenu* copyText = popup->addMenu(QStringLiteral("复制文本"));
    copyText->setObjectName(QStringLiteral("copyTextMenu"));
    addCopyEntries(copyText);
    popup->addSeparator();
    addEditEntries(popup);
    popup->addSeparator();
    QMenu* exports = popup->addMenu(QStringLiteral("导出(&E)"));
    exports->setObjectName(QStringLiteral("exportMenu"));
    for (CustomListKind kind : {CustomListKind::Price, CustomListKind::Stock}) {
        QAction* entry = namedAction(exports, customListTexts(kind).exportEntry,
                                     kind == CustomListKind::Price ? QStringLiteral("exportPriceListEntry")
                                                                   : QStringLiteral("exportStockListEntry"));
        // Each page offers both exports but knows only its own list, so it sends the kind out as a
        // signal and CustomListPages passes it to the right page, which may be this one.
        connect(entry, &QAction::triggered, this, [this, kind] { emit exportRequested(kind); });
    }
    popup->addSeparator();
    QAction* deleteRows = namedAction(popup, QStringLiteral("删除选中项(&D)"), QStringLiteral("deleteSelectedEntry"));
    popup->addSeparator();
    QMenu* advanced = popup->addMenu(QStringLiteral("高级功能"));
    advanced->setObjectName(QStringLiteral("advancedMenu"));
    QAction* clear = namedAction(advanced, texts.clearEntry, QStringLiteral("clearListEntry"));
    popup->addSeparator();
    QAction* refresh = namedAction(popup, QStringLiteral("刷新(&F)"), QStringLiteral("refreshEntry"));

    connect(selectAll, &QAction::triggered, list, &QTreeView::selectAll);
    connect(deleteRows, &QAction::triggered, this, &CustomListPage::deleteSelected);
    connect(clear, &QAction::triggered, this, &CustomListPage::clearClicked);
    // Refresh reads without a keyword even when the box holds one, unlike the reload after merging
    // or clearing.
    connect(refresh, &QAction::triggered, this, [this] { reload(QString()); });
}

void CustomListPage::addCopyEntries(QMenu* menu) {
    const QStringList captions = copyCaptions(listKind);
    for (int field = 0; field < captions.size(); ++field) {
        QAction* entry = namedAction(menu, captions[field], QStringLiteral("copyField%1Entry").arg(field));
        // The field is captured by value because the loop variable is gone by the time the entry
        // is chosen.
        connect(entry, &QAction::triggered, this, [this, field] { copyField(field); });
    }
}

void CustomListPage::addEditEntries(QMenu* menu) {
    // Runs over every field of the shape, so the stock quantity can be edited although it has no
    // copy entry.
    for (int field = 0; field < shape.fieldCount(); ++field) {
        QAction* entry =
            namedAction(menu, EditCommandCaption(shape, field), QStringLiteral("editField%1Entry").arg(field));
        connect(entry, &QAction::triggered, this, [this, field] { editField(field); });
    }
}

QList<int> CustomListPage::selectedRows() const {
    return SelectedRowsInOrder(list);
}

// Copies one value per selected row, in view order. It only reads the model, so it is allowed
// while the page is busy.
void CustomListPage::copyField(int field) {
    QStringList values;
    for (int r : selectedRows())
        values << listModel->text(r, field);
    CopyLines(values);
}

// Changes one value of one row, even when several are selected. The database is written before the
// model, so after a failed write the list still shows what is stored.
void CustomListPage::editField(int field) {
    if (busy())
        return;
    const QList<int> rows = selectedRows();
    if (rows.isEmpty()) {
        showWarning(kSelectRowsToEdit);
        return;
    }
    const int r = rows.first(); // the topmost selected row
    const QString current = listModel->text(r, field);
    const QString caption = EditCommandCaption(shape, field) + QStringLiteral(":\"") + current + u'"';
    const std::optional<QString> answer =
        Dialogs::instance().input(caption, QStringLiteral("请输入新值:"), current);
    // No answer means the dialog was cancelled. An empty text is still an answer and goes on to be
    // judged by AcceptEditAnswer.
    if (!answer)
        return;
    const EditAnswer edit = AcceptEditAnswer(shape, field, current, *answer);
    // The refusal and the accepted value are tested separately: the message alone does not end the
    // command, and an answer without an accepted value ends it even if there is no message.
    if (!edit.refusal.isEmpty())
        showWarning(edit.refusal);
    if (!edit.accepted)
        return;
    try {
        // The row is addressed by its uniqid, since its position changes with sorting. The value
        // has two forms: the stored one goes to the database here, the shown one to the model
        // below.
        CustomListStore::writeValue(appDb(), listKind, field, listModel->row(r).uniqid, edit.accepted->stored);
    } catch (const SqlError& e) {
        showUnexpectedError(e.text());
        return;
    }
    listModel->setText(r, field, edit.accepted->shown);
}

void CustomListPage::exportList() {
    if (busy())
        return;
    // Exports the rows the model holds at this moment, in their present order. A keyword or filter
    // therefore narrows the export, while the selection has no effect on it.
    ExportRows(customListTexts(listKind).exportPrefix, shape.captions(), AllRows(listModel->rowCount()),
               [this](int row, int field) { return listModel->text(row, field); }, kExportedMessage);
}

void CustomListPage::deleteSelected() {
    if (busy())
        return;
    const QList<int> rows = selectedRows();
    if (!ConfirmRowDeletion(list, rows, [this](int row) { return listModel->text(row, 0); }))
        return;
    QList<qint64> ids;
    // The ids are collected while the row numbers still point at the right records; after the
    // removal below the same numbers would mean other rows.
    for (int r : rows)
        ids << listModel->row(r).uniqid;
    try {
        CustomListStore::deleteRows(appDb(), listKind, ids);
    } catch (const SqlError& e) {
        showUnexpectedError(e.text());
        return;
    }
    // Selection and current row are dropped before the rows go, so the view does not carry them
    // over to a neighbouring row.
    list->selectionModel()->clear();
    // Taking the rows out of the model directly avoids a new reading and keeps the search and the
    // sort order. The count line then has to be refreshed by hand, which reload would otherwise
    // do.
    listModel->removeRowsAt(rows);
    showCount();
}
