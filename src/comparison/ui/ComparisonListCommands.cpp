// The comparison list's own commands: columns, header sorting, the popup menu, check marks,
// deleting rows and the totals line.
#include "common/Dialogs.h"
#include "app/MainWindow.h"
#include "comparison/ui/ComparisonController.h"
#include "comparison/ui/ComparisonListModel.h"
#include "store/Database.h"
#include "store/SqlRun.h"

#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QTreeView>

namespace {
// Rows deleted per statement, well below the store's limit of bound values.
constexpr int kDeleteChunk = 500;

// Deletes in chunks inside one transaction: 1200 ids take three statements with 500, 500 and 200
// values. An empty list runs no statement.
void deleteTargetRows(const QList<qint64>& ids) {
    QSqlDatabase db = appDb();
    Transaction tx(db);
    for (qsizetype from = 0; from < ids.size(); from += kDeleteChunk) {
        const QList<qint64> chunk = ids.mid(from, kDeleteChunk);
        QStringList marks;
        QVariantList values;
        for (qint64 id : chunk) {
            // One placeholder goes with each value, so the two lists stay equally long; the ids
            // themselves are bound and never become part of the SQL text.
            marks << QStringLiteral("?");
            values << id;
        }
        runSql(db, QStringLiteral("Delete From TB_Object where Uniqid in (%1)").arg(marks.join(u',')),
               values);
    }
    // Reached only after the last chunk, so an SqlError in any chunk leaves the whole deletion
    // uncommitted.
    tx.commit();
}
} // namespace

void ComparisonController::setUpList() {
    QTreeView* list = main.target.list;
    list->setModel(listModel);
    QHeaderView* header = list->header();
    // Without this, the style's minimum width could widen the narrow columns set below.
    header->setMinimumSectionSize(1);
    header->setSectionsClickable(true);
    header->setSortIndicatorShown(false);
    header->setStretchLastSection(true);
    const QList<int> widths = ComparisonModel::columnWidths();
    for (int i = 0; i < widths.size(); ++i) {
        // Width 0 marks a column that exists in the model but is not shown. It gets no resize, and
        // its column number stays valid for the model.
        list->setColumnHidden(i, widths[i] == 0);
        if (widths[i] > 0)
            header->resizeSection(i, widths[i]);
    }
    connect(header, &QHeaderView::sectionClicked, this, &ComparisonController::headerClicked);
    // Qt sends this signal only when the list's context menu policy is CustomContextMenu. For a
    // scroll area the position is relative to the viewport, hence the mapping through it.
    // menu.menu is read at the click, so the menu may be built after this connection.
    connect(list, &QWidget::customContextMenuRequested, this,
            [this, list](const QPoint& at) { menu.menu->exec(list->viewport()->mapToGlobal(at)); });
}

void ComparisonController::buildPopupMenu() {
    // The list is the parent and deletes the menu with itself.
    QMenu* m = new QMenu(main.target.list);
    menu.menu = m;
    menu.selectAll = m->addAction(QStringLiteral("全选(&A)"));
    menu.checkAll = m->addAction(QStringLiteral("勾选所有(&Q)"));
    menu.uncheckAll = m->addAction(QStringLiteral("所有不勾选"));
    menu.checkSelected = m->addAction(QStringLiteral("选中-勾选"));
    menu.uncheckSelected = m->addAction(QStringLiteral("选中-取消勾选"));
    m->addSeparator();
    menu.deleteSelected = m->addAction(QStringLiteral("删除选中项(&D)"));
    m->addSeparator();
    menu.copyText = m->addMenu(QStringLiteral("复制文本"));
    menu.exportMenu = m->addMenu(QStringLiteral("导出(&E)"));
    menu.openPage = m->addAction(QStringLiteral("打开所选项网页地址(&T)"));
    m->addSeparator();
    menu.statistics = m->addMenu(QStringLiteral("简易统计工具"));
    menu.advanced = m->addMenu(QStringLiteral("高级功能"));
    menu.clearAccountData = menu.advanced->addAction(QStringLiteral("清空目标店铺当前用户所有已下载的数据"));
    menu.viewAccountData = menu.advanced->addAction(QStringLiteral("查看目标店铺当前用户所有已下载的数据"));
    // Their flows enable them. A submenu is disabled as a widget: its action follows the widget's
    // state, which the list's own enabling would otherwise reset.
    for (QMenu* later : {menu.copyText, menu.exportMenu, menu.statistics})
        later->setEnabled(false);
    for (QAction* later : {menu.openPage, menu.clearAccountData, menu.viewAccountData})
        later->setEnabled(false);

    // Selecting highlights rows in the view, while the check entries change marks in the model;
    // the two states are independent. The selected rows are looked up when an entry is triggered.
    connect(menu.selectAll, &QAction::triggered, main.target.list, &QTreeView::selectAll);
    connect(menu.checkAll, &QAction::triggered, this, [this] { listModel->setAllChecked(true); });
    connect(menu.uncheckAll, &QAction::triggered, this, [this] { listModel->setAllChecked(false); });
    connect(menu.checkSelected, &QAction::triggered, this,
            [this] { listModel->setRowsChecked(selectedRows(), true); });
    connect(menu.uncheckSelected, &QAction::triggered, this,
            [this] { listModel->setRowsChecked(selectedRows(), false); });
    connect(menu.deleteSelected, &QAction::triggered, this, &ComparisonController::deleteSelected);
}

QList<int> ComparisonController::selectedRows() const {
    QList<int> rows;
    // Qt reports only rows selected across their whole width, and in no promised order, so the
    // positions are sorted afterwards.
    for (const QModelIndex& index : main.target.list->selectionModel()->selectedRows())
        rows << index.row();
    std::sort(rows.begin(), rows.end());
    return rows;
}

void ComparisonController::headerClicked(int column) {
    if (busy())
        return;
    // One flag serves all columns: a first click on column 2 sorts it descending, and a following
    // click on column 5 sorts that one ascending.
    const Qt::SortOrder order = sortAscending ? Qt::AscendingOrder : Qt::DescendingOrder;
    listModel->sort(column, order);
    QHeaderView* header = main.target.list->header();
    header->setSortIndicatorShown(true);
    header->setSortIndicator(column, order);
    sortAscending = !sortAscending;
}

void ComparisonController::deleteSelected() {
    if (busy())
        return;
    const QList<int> rows = selectedRows();
    if (rows.isEmpty()) {
        showWarning(kSelectRowsToDelete);
        main.target.list->setFocus();
        return;
    }
    // A single row is named by its title and caption, joined by a full stop; for several rows only
    // their number is given.
    const QString question =
        rows.size() == 1 ? QStringLiteral("是否要删除:") + listModel->text(rows[0], ComparisonRow::Title) +
                               QStringLiteral(".") + listModel->text(rows[0], ComparisonRow::kCaption)
                         : QStringLiteral("是否要删除选中的 %1 条记录").arg(rows.size());
    if (!askYesNo(question))
        return;
    // Positions are turned into store ids while the rows are still in the model.
    QList<qint64> ids;
    for (int r : rows)
        ids << listModel->row(r).uniqid();
    try {
        // The store is changed before the list. If the deletion fails, the list keeps its rows and
        // still matches the store.
        deleteTargetRows(ids);
    } catch (const SqlError& e) {
        showUnexpectedError(e.text());
        return;
    }
    // Takes the same ascending positions the ids were read from, so nothing may reorder the model
    // in between.
    listModel->removeRowsAt(rows);
    showTotals();
}

void ComparisonController::showTotals() {
    main.target.totals->setText(QStringLiteral(" 当前显示共 %1 项").arg(listModel->rowCount()));
}

void ComparisonController::showAllViewTotals() {
    const int rows = listModel->rowCount();
    // Agreeing rows are whatever remains: 120 rows with 15 differing show 105 without a
    // difference.
    const int differing = listModel->differingQuantityCount();
    main.target.totals->setText(QStringLiteral(" 共 %1 项,其中有库存差异宝贝 %2 项,无库存差异宝贝 %3 项")
                                    .arg(rows)
                                    .arg(differing)
                                    .arg(rows - differing));
}
