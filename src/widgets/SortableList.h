#pragma once
// Lists the seller sorts by clicking a column's header: numbers as numbers ("9" before "10"),
// other texts in Chinese order, numbers before texts. Rows keep the order they were added in until
// a header is clicked.
#include <QTreeWidgetItem>

class QTreeWidget;

class SortableItem : public QTreeWidgetItem {
public:
    using QTreeWidgetItem::QTreeWidgetItem;
    bool operator<(const QTreeWidgetItem& other) const override;
};

// Turns on sorting by header clicks for a list whose rows are SortableItems.
void EnableColumnSorting(QTreeWidget* list);
