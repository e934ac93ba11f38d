// The comparison list's own commands: columns, header sorting, the popup menu, check marks,
// deleting rows and the totals line.
#include "common/Dialogs.h"
#include "common/OperationState.h"
#include "comparison/DoNotSyncMarks.h"
#include "comparison/TargetRowEdits.h"
#include "comparison/ui/ComparisonListModel.h"
#include "comparison/ui/ComparisonPage.h"
#include "comparison/ui/DoNotSyncDialog.h"
#include "store/Database.h"
#include "store/SqlRun.h"
#include "widgets/NamedEntries.h"
#include "widgets/ReportView.h"

#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QMenu>
#include <QTreeView>
#include <algorithm>

// The model is attached before the widths are set, because a header without a model has no columns
// to size. Sorting is not left to the view itself: clicks come through headerClicked, which can
// refuse them during a refresh.
void ComparisonPage::setUpList() {
    list->setModel(listModel);
    QHeaderView* header = list->header();
    // The style's default minimum would widen any column meant to be narrower than it.
    header->setMinimumSectionSize(1);
    header->setSectionsClickable(true);
    header->setSortIndicatorShown(false);
    header->setStretchLastSection(true);
    SetColumnWidths(list, ComparisonModel::columnWidths());
    connect(header, &QHeaderView::sectionClicked, this, &ComparisonPage::headerClicked);
    // The view reports the position in its viewport's coordinates, below the header, so the
    // viewport does the mapping; mapping from the view would open the menu too high. popup is
    // still null when this is connected and is read when the menu is asked for, after
    // buildPopupMenu has run.
    connect(list, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { popup->exec(list->viewport()->mapToGlobal(at)); });
}

// Builds the menu once and connects its entries. Most act on the rows highlighted at the moment of
// the click, since the lambdas ask for selectedRows() then and not here. Highlighting and check
// marks are separate: the first is the view's selection, the second is state in the model.
void ComparisonPage::buildPopupMenu() {
    popup = new QMenu(list);
    popup->setObjectName(QStringLiteral("comparisonMenu"));
    QAction* selectAll = NamedAction(popup, QStringLiteral("全选(&A)"), "selectAllEntry");
    QAction* checkAll = NamedAction(popup, QStringLiteral("勾选所有(&Q)"), "checkAllEntry");
    QAction* uncheckAll = NamedAction(popup, QStringLiteral("所有不勾选"), "uncheckAllEntry");
    QAction* checkSelected = NamedAction(popup, QStringLiteral("选中-勾选"), "checkSelectedEntry");
    QAction* uncheckSelected = NamedAction(popup, QStringLiteral("选中-取消勾选"), "uncheckSelectedEntry");
    popup->addSeparator();
    QAction* keepOut = NamedAction(popup, QStringLiteral("不同步此SKU"), "doNotSyncEntry");
    QAction* takeBack = NamedAction(popup, QStringLiteral("恢复同步"), "resumeSyncEntry");
    popup->addSeparator();
    QAction* deleteRows = NamedAction(popup, QStringLiteral("删除选中项(&D)"), "deleteSelectedEntry");
    popup->addSeparator();
    QMenu* copyText = NamedMenu(popup, QStringLiteral("复制文本"), "copyTextMenu");
    QMenu* exportMenu = NamedMenu(popup, QStringLiteral("导出(&E)"), "exportMenu");
    // This local action has the same name as the method it triggers, which is why the connection
    // below names the method in full.
    QAction* openPage = NamedAction(popup, QStringLiteral("打开所选项网页地址(&T)"), "openPageEntry");
    popup->addSeparator();
    QMenu* statistics = NamedMenu(popup, QStringLiteral("简易统计工具"), "statisticsMenu");
    QMenu* advanced = NamedMenu(popup, QStringLiteral("高级功能"), "advancedMenu");
    QAction* clearAccountData =
        NamedAction(advanced, QStringLiteral("清空目标店铺当前用户所有已下载的数据"), "clearAccountDataEntry");
    QAction* viewAccountData =
        NamedAction(advanced, QStringLiteral("查看目标店铺当前用户所有已下载的数据"), "viewAccountDataEntry");
    QAction* viewMarks = NamedAction(advanced, QStringLiteral("查看不同步的SKU..."), "viewDoNotSyncEntry");
    // Pairs a caption with the position in the row whose text is copied. A new copy entry needs
    // just a line here, as the loop below creates and connects the action.
    const std::pair<const char*, int> copies[] = {
        {"复制宝贝名称", ComparisonRow::Title},          {"复制主商家编码", ComparisonRow::OuterId},
        {"复制颜色", ComparisonRow::Color},              {"复制SKU(尺码)", ComparisonRow::Sku},
        {"复制数量", ComparisonRow::TargetQuantity},     {"复制源数量", ComparisonRow::SourceQuantity},
        {"复制价格", ComparisonRow::TargetPrice},        {"复制源价格", ComparisonRow::SourcePrice},
        {"复制SKU商家编码", ComparisonRow::OuterIdSku},  {"复制商品数字ID", ComparisonRow::NumIid},
        {"复制SKUID", ComparisonRow::SkuId},             {"复制货号", ComparisonRow::OldCode}};
    for (const auto& [caption, position] : copies) {
        QAction* copy = copyText->addAction(QString::fromUtf8(caption));
        // The position is copied into the lambda by an explicit initializer, because a structured
        // binding cannot be captured directly before C++20. A reference would not outlive the
        // loop.
        connect(copy, &QAction::triggered, this, [this, position = position] { copyPosition(position); });
    }
    connect(copyText->addAction(QStringLiteral("复制URL链接")), &QAction::triggered, this,
            &ComparisonPage::copyPageAddresses);
    QAction* exportSelected = NamedAction(exportMenu, QStringLiteral("选中项另存为(&S)..."), "exportSelectedEntry");
    QAction* exportAll = NamedAction(exportMenu, QStringLiteral("导出列表数据(&E)..."), "exportAllEntry");
    connect(exportSelected, &QAction::triggered, this, [this] { exportRows(true); });
    connect(exportAll, &QAction::triggered, this, [this] { exportRows(false); });
    connect(openPage, &QAction::triggered, this, &ComparisonPage::openPage);
    // The check tools' windows.
    connect(NamedAction(statistics, QStringLiteral("源与目标宝贝检查统计工具(&C)"), "checkStatisticsEntry"),
            &QAction::triggered, this, &ComparisonPage::checkStatisticsWanted);
    connect(NamedAction(statistics, QStringLiteral("关联值自动检查工具(&O)"), "associationCheckEntry"),
            &QAction::triggered, this, &ComparisonPage::associationCheckWanted);
    // The same signal as the button in the search panel, so both ways in lead to one listener.
    connect(viewAccountData, &QAction::triggered, this, &ComparisonPage::targetDataWanted);

    connect(selectAll, &QAction::triggered, list, &QTreeView::selectAll);
    connect(checkAll, &QAction::triggered, this, [this] { listModel->setAllChecked(true); });
    connect(uncheckAll, &QAction::triggered, this, [this] { listModel->setAllChecked(false); });
    connect(checkSelected, &QAction::triggered, this, [this] { listModel->setRowsChecked(selectedRows(), true); });
    connect(uncheckSelected, &QAction::triggered, this,
            [this] { listModel->setRowsChecked(selectedRows(), false); });
    connect(keepOut, &QAction::triggered, this, [this] { markSelectedDoNotSync(true); });
    connect(takeBack, &QAction::triggered, this, [this] { markSelectedDoNotSync(false); });
    connect(viewMarks, &QAction::triggered, this, [this] {
        // The dialog works on the same store, so it is not opened while a refresh or another
        // operation is going. The list is read again afterwards if marks were changed there, since
        // the change can concern rows that are not selected or not shown.
        if (busy())
            return;
        DoNotSyncDialog window(appDb(), this);
        window.exec();
        if (window.marksChanged())
            refresh();
    });
    connect(deleteRows, &QAction::triggered, this, &ComparisonPage::deleteSelected);
    // The page deletes nothing itself here; it passes the request on, and whoever handles the
    // signal does the clearing.
    connect(clearAccountData, &QAction::triggered, this, &ComparisonPage::clearAccountDataRequested);
}

QList<int> ComparisonPage::selectedRows() const {
    return SelectedRowsInOrder(list);
}

// Sorting reorders the rows in the model, which must not happen while a refresh is about to
// replace them. The order lasts until the next refresh, when finishRefresh hides the sort
// indicator again.
void ComparisonPage::headerClicked(int column) {
    if (busy())
        return;
    SortByHeaderClick(list, column, sortAscending);
}

void ComparisonPage::markSelectedDoNotSync(bool marked) {
    if (busy())
        return;
    const QList<int> rows = selectedRows();
    if (rows.isEmpty())
        return;
    QList<SkuKey> skus;
    // A mark belongs to the pair of item ID and SKU ID, so both are taken from the row; the row's
    // position means nothing to the store.
    for (int r : rows)
        skus << SkuKey{listModel->text(r, ComparisonRow::NumIid), listModel->text(r, ComparisonRow::SkuId)};
    try {
        // The store is written first and the list follows on success. If the write fails, the rows
        // go on showing the marks they had, and no reread is needed in either case.
        SetDoNotSync(appDb(), skus, marked);
    } catch (const SqlError& e) {
        showUnexpectedError(e.text());
        return;
    }
    listModel->setDoNotSync(rows, marked);
}

// The rows leave the list at once and the store follows, on a worker where possible, so the window
// does not wait for the database. If the store's part fails, the list is read again and the rows
// return.
void ComparisonPage::deleteSelected() {
    if (busy())
        return;
    // The list must not change under a delete still going.
    rowDeletes->finishPending();
    const QList<int> rows = selectedRows();
    const auto name = [this](int row) {
        return listModel->text(row, ComparisonRow::Title) + QStringLiteral(".") +
               listModel->text(row, ComparisonRow::kCaption);
    };
    if (!ConfirmRowDeletion(list, rows, name))
        return;
    // The keys are collected before the rows are removed. The positions in rows are valid just
    // until removeRowsAt; after that they would point at other rows or past the end.
    QList<qint64> ids;
    for (int r : rows)
        ids << listModel->row(r).uniqid();
    listModel->removeRowsAt(rows);
    // The view stays where the first deleted row was, whichever way the model removed them;
    // nothing is selected, so a second delete cannot take a row the seller did not pick.
    const int first = *std::min_element(rows.begin(), rows.end());
    if (listModel->rowCount() > 0) {
        // The current row becomes the one that moved into the first gap, or the last row if the
        // gap was at the end. With 10 rows, deleting rows 4 and 7 leaves 8 and gives min(4, 7) =
        // 4; deleting rows 8 and 9 gives min(8, 7) = 7. An empty list has no such row, hence the
        // test above.
        const QModelIndex at = listModel->index(std::min(first, listModel->rowCount() - 1), 0);
        // NoUpdate moves the current index without touching the selection; setting it on the view
        // directly would also select the row.
        list->selectionModel()->setCurrentIndex(at, QItemSelectionModel::NoUpdate);
        list->scrollTo(at);
    }
    showTotals();
    // The store follows on a worker; only the program's store file can be opened a second time.
    const QString file = appDb().databaseName();
    if (!file.isEmpty() && file != QLatin1String(":memory:")) {
        // From here the outcome arrives in rowDeleteEnded. A reload started meanwhile waits for
        // this work before it reads.
        rowDeletes->start(file, ids);
        return;
    }
    try {
        // With a store that a worker cannot open, the delete runs here and blocks until it is
        // done. A failure is handled as rowDeleteEnded does it: report, then read the rows back.
        DeleteTargetRows(appDb(), ids);
    } catch (const SqlError& e) {
        showUnexpectedError(e.text());
        refresh();
    }
}

// Counts the rows in the model, so it has to be called after every change to them; clearList,
// finishRefresh and deleteSelected do so.
void ComparisonPage::showTotals() {
    totals->setText(QStringLiteral(" 当前显示共 %1 项").arg(listModel->rowCount()));
}

// Rows without a difference are not counted separately but taken as the remainder, so the two
// parts add up to the total: 120 rows with 45 differing give 75. finishRefresh calls this for the
// all-rows view, and a later delete puts the short form back.
void ComparisonPage::showAllViewTotals() {
    const int rows = listModel->rowCount();
    const int differing = listModel->differingQuantityCount();
    totals->setText(QStringLiteral(" 共 %1 项,其中有库存差异宝贝 %2 项,无库存差异宝贝 %3 项")
                        .arg(rows)
                        .arg(differing)
                        .arg(rows - differing));
}
