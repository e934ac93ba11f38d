// The link window's row commands: delete, copy, export and opening the item page.
#include "common/Dialogs.h"
#include "export/ui/ListCommands.h"
#include "links/LinkEdits.h"
#include "links/ui/LinkListView.h"
#include "links/ui/LinkListDialog.h"
#include "store/SqlRun.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QUrl>

// Row commands read the highlighted rows from top to bottom, whatever order they were clicked in.
// This helper returns true when nothing is highlighted, after warning and giving the list the
// focus, so callers return at once on true. Deletion asks first and reloads the list afterwards;
// copying, exporting and opening a page leave the rows as they are.
bool LinkListDialog::warnWhenNothingSelected(const QString& warning) {
    if (!linkList->selectedInListOrder().isEmpty())
        return false;
    showWarning(warning);
    linkList->setFocus();
    return true;
}

void LinkListDialog::deleteSelectedClicked() {
    if (warnWhenNothingSelected(QStringLiteral("请选择要删除的项")))
        return;
    const QList<QTreeWidgetItem*> rows = linkList->selectedInListOrder();
    // A single row is named by its address so the user can recognise it; for more rows the
    // question gives their number.
    const QString question = rows.size() == 1 ? QStringLiteral("是否要删除: ") + rows.first()->text(UrlColumn)
                                              : QStringLiteral("是否要删除选中的 ") +
                                                    QString::number(rows.size()) + QStringLiteral(" 个项?");
    if (!askYesNoSafe(question))
        return;
    try {
        DeleteLinks(db, linkList->selectedIds());
    } catch (const SqlError& e) {
        showUnexpectedError(e.text());
        return;
    }
    reloadList();
}

void LinkListDialog::copyColumn(int column) {
    QStringList values;
    for (const QTreeWidgetItem* item : linkList->selectedInListOrder())
        values << item->text(column);
    const QString text = values.join(QStringLiteral("\r\n"));
    // With nothing highlighted the joined text is empty and the clipboard keeps its content. Two
    // rows with empty cells still give a line break, which is copied.
    if (!text.isEmpty())
        QGuiApplication::clipboard()->setText(text);
}

void LinkListDialog::exportSelectedClicked() {
    const QString path = ChooseExportFile(QStringLiteral("urlExport"));
    // An empty path means there is no file to write to, so the command ends without a message.
    if (path.isEmpty())
        return;
    QList<QStringList> records;
    for (const QTreeWidgetItem* item : linkList->selectedInListOrder())
        records.append(LinkRowTexts(LinkListView::rowOf(item)));
    WriteExportFile(path, records);
}

void LinkListDialog::exportAllClicked() {
    const QString path = ChooseExportFile(QStringLiteral("sExport"));
    if (path.isEmpty())
        return;
    // Unlike the export of selected rows, this one starts with a line of column captions. It
    // covers the rows now in the list, in their current sort order, not everything stored.
    QList<QStringList> records{LinkColumnCaptions()};
    for (const QTreeWidgetItem* item : linkList->allRows())
        records.append(LinkRowTexts(LinkListView::rowOf(item)));
    if (WriteExportFile(path, records))
        showInfo(QStringLiteral("完成导出列表数据,请确认"));
}

void LinkListDialog::openPageClicked() {
    const QList<QTreeWidgetItem*> rows = linkList->selectedInListOrder();
    if (rows.isEmpty())
        return;
    // Opens one page even when several rows are highlighted: the topmost.
    OpenWebPage(QUrl(rows.first()->text(UrlColumn)));
}
