// The comparison list's copies, exports and item pages.
#include "comparison/ComparisonModel.h"
#include "comparison/ui/ComparisonListModel.h"
#include "comparison/ui/ComparisonPage.h"
#include "export/ui/ListCommands.h"

#include <QItemSelectionModel>
#include <QTreeView>

void ComparisonPage::copyPosition(int position) {
    QStringList texts;
    for (int r : selectedRows())
        texts << listModel->text(r, position);
    CopyLines(texts);
}

void ComparisonPage::copyPageAddresses() {
    QStringList addresses;
    for (int r : selectedRows())
        addresses << ItemPageUrl(listModel->text(r, ComparisonRow::NumIid)).toString();
    CopyLines(addresses);
}

void ComparisonPage::openPage() {
    const QModelIndex current = list->currentIndex();
    if (!current.isValid() || !list->selectionModel()->isRowSelected(current.row(), {}))
        return;
    OpenWebPage(ItemPageUrl(listModel->text(current.row(), ComparisonRow::NumIid)));
}

// The caption and the sub-items up to the source status, as the columns show them; never the
// row's key.
void ComparisonPage::exportRows(bool selectedOnly) {
    ExportRows(QStringLiteral("tExport"), ComparisonModel::columnCaptions(),
               selectedOnly ? selectedRows() : AllRows(listModel->rowCount()),
               [this](int row, int column) { return listModel->text(row, ComparisonModel::positionOfColumn(column)); },
               selectedOnly ? QStringLiteral("完成选中项另存为,请确认.") : QStringLiteral("完成导出列表数据,请确认."));
}
