/*
 * Gives tree views the look and behaviour of flat report lists, and holds the steps their pages
 * share for sorting, selecting and deleting. The functions keep no state: the sort direction lives
 * with the caller. ConfirmRowDeletion() asks and deletes nothing itself.
 */
#include "widgets/ReportView.h"

#include "common/Dialogs.h"

#include <QHeaderView>
#include <QItemSelectionModel>
#include <QTreeView>
#include <algorithm>

void SetUpReportView(QTreeView* view) {
    view->setRootIsDecorated(false);
    // Lets the view measure one row for all, so rows must not differ in height.
    view->setUniformRowHeights(true);
    view->setSelectionMode(QAbstractItemView::ExtendedSelection);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The view shows no menu itself but emits customContextMenuRequested.
    view->setContextMenuPolicy(Qt::CustomContextMenu);
    view->header()->setSectionsClickable(true);
}

void SetColumnWidths(QTreeView* view, const QList<int>& widths) {
    for (int i = 0; i < widths.size(); ++i) {
        // Also shows a hidden column again when its width is not 0: {0, 80} hides column 0 and
        // makes column 1 visible, 80 wide.
        view->setColumnHidden(i, widths[i] == 0);
        if (widths[i] > 0)
            view->header()->resizeSection(i, widths[i]);
    }
}

void SortByHeaderClick(QTreeView* view, int column, bool& ascending) {
    const Qt::SortOrder order = ascending ? Qt::AscendingOrder : Qt::DescendingOrder;
    view->model()->sort(column, order);
    view->header()->setSortIndicatorShown(true);
    view->header()->setSortIndicator(column, order);
    // The flag knows no column: if one flag serves the whole view, a click on another column
    // continues the alternation.
    ascending = !ascending;
}

bool ConfirmRowDeletion(QTreeView* view, const QList<int>& rows, const std::function<QString(int row)>& nameOfRow) {
    if (rows.isEmpty()) {
        showWarning(QStringLiteral("请选择要删除的项"));
        view->setFocus();
        return false;
    }
    return askYesNoSafe(rows.size() == 1 ? QStringLiteral("是否要删除:") + nameOfRow(rows.first())
                                     : QStringLiteral("是否要删除选中的 %1 条记录").arg(rows.size()));
}

QList<int> SelectedRowsInOrder(const QTreeView* view) {
    QList<int> rows;
    for (const QModelIndex& index : view->selectionModel()->selectedRows())
        rows << index.row();
    // The selection model promises no order: rows picked as 5, then 2, must come out as 2, 5.
    std::sort(rows.begin(), rows.end());
    return rows;
}
