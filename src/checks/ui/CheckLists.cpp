/*
 * Builds and serves the numbered lists of the check windows. Column 0 holds the row number that
 * AddCheckRow writes, so a caller's texts start at column 1, and the copy and export helpers count
 * columns the same way.
 */
#include "checks/ui/CheckLists.h"

#include "export/ui/ListCommands.h"
#include "widgets/SortableList.h"
#include "widgets/Theme.h"

#include <QHeaderView>
#include <QMenu>
#include <QTreeWidget>

QTreeWidget* NewCheckList(const QStringList& captions, const QString& name, QWidget* parent) {
    auto* list = new QTreeWidget(parent);
    list->setObjectName(name);
    list->setHeaderLabels(captions);
    list->setRootIsDecorated(false);
    list->setUniformRowHeights(true);
    list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    list->setContextMenuPolicy(Qt::CustomContextMenu);
    list->header()->setSectionResizeMode(QHeaderView::Interactive);
    list->setColumnWidth(0, 44);
    EnableColumnSorting(list);
    return list;
}

// The first row gets number 1 and colour 0; the seventh gets number 7 and colour 0 again. The
// captions must be set before, since the loop colours as many columns as the list has.
void AddCheckRow(QTreeWidget* list, const QStringList& texts, bool red) {
    const int index = list->topLevelItemCount();
    auto* item = new SortableItem(QStringList{QString::number(index + 1)} + texts);
    for (int c = 0; c < list->columnCount(); ++c) {
        item->setBackground(c, Theme::RowCycle[index % 6]);
        if (red)
            item->setForeground(c, Qt::red);
    }
    list->addTopLevelItem(item);
}

void CopySelectedColumn(QTreeWidget* list, int column) {
    QStringList texts;
    // Walking the rows from the top gives the texts in the list's present order, which
    // selectedItems does not promise.
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
        if (list->topLevelItem(i)->isSelected())
            texts << list->topLevelItem(i)->text(column);
    }
    CopyLines(texts);
}

void ExportCheckList(QTreeWidget* list) {
    QStringList captions;
    for (int c = 0; c < list->columnCount(); ++c)
        captions << list->headerItem()->text(c);
    ExportRows(QStringLiteral("sExport"), captions, AllRows(list->topLevelItemCount()),
               [list](int row, int column) { return list->topLevelItem(row)->text(column); },
               QStringLiteral("完成导出列表数据,请确认"));
}

void SetCheckListMenu(QTreeWidget* list, const std::function<void(QMenu& menu)>& fill) {
    // The position arrives in viewport coordinates, so the viewport maps it to the screen. With
    // the list as context, the connection ends when the list is destroyed.
    QObject::connect(list, &QWidget::customContextMenuRequested, list, [list, fill](const QPoint& at) {
        QMenu menu(list);
        fill(menu);
        menu.exec(list->viewport()->mapToGlobal(at));
    });
}
