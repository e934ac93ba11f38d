#include "widgets/SortableList.h"

#include <QCollator>
#include <QHeaderView>
#include <QTreeWidget>

namespace {
const QCollator& chineseOrder() {
    static const QCollator collator = [] {
        QCollator c{QLocale(QLocale::Chinese, QLocale::China)};
        c.setNumericMode(true);
        return c;
    }();
    return collator;
}
} // namespace

bool SortableItem::operator<(const QTreeWidgetItem& other) const {
    const int column = treeWidget() ? treeWidget()->sortColumn() : 0;
    const QString mine = text(column);
    const QString theirs = other.text(column);
    bool mineIsNumber = false;
    bool theirsIsNumber = false;
    const double a = mine.toDouble(&mineIsNumber);
    const double b = theirs.toDouble(&theirsIsNumber);
    if (mineIsNumber && theirsIsNumber)
        return a < b;
    if (mineIsNumber != theirsIsNumber)
        return mineIsNumber;
    return chineseOrder().compare(mine, theirs) < 0;
}

void EnableColumnSorting(QTreeWidget* list) {
    // No column yet: the rows stay in the order they came.
    list->header()->setSortIndicator(-1, Qt::AscendingOrder);
    list->setSortingEnabled(true);
}
