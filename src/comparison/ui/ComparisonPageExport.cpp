// The comparison list's copies, exports and item pages.
#include "comparison/ComparisonModel.h"
#include "comparison/ui/ComparisonListModel.h"
#include "comparison/ui/ComparisonPage.h"
#include "common/Dialogs.h"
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
    const QString path = ChooseExportFile(QStringLiteral("tExport"));
    if (path.isEmpty())
        return;
    QList<QStringList> records{ComparisonModel::columnCaptions()};
    QList<int> rows = selectedOnly ? selectedRows() : QList<int>();
    if (!selectedOnly) {
        rows.reserve(listModel->rowCount());
        for (int r = 0; r < listModel->rowCount(); ++r)
            rows << r;
    }
    for (int r : rows) {
        QStringList texts;
        for (int c = 0; c < ComparisonModel::kColumnCount; ++c)
            texts << listModel->text(r, ComparisonModel::positionOfColumn(c));
        records << texts;
    }
    if (WriteExportFile(path, records))
        showInfo(selectedOnly ? QStringLiteral("完成选中项另存为,请确认.") : QStringLiteral("完成导出列表数据,请确认."));
}
