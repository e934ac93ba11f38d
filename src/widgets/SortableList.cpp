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
    // Sorting starts at the first click: until then rows, also those added later, stay in the
    // order they came (a list that sorts has no such order).
    QHeaderView* header = list->header();
    header->setSectionsClickable(true);
    QObject::connect(header, &QHeaderView::sectionClicked, list, [list](int column) {
        if (list->isSortingEnabled())
            return;
        list->header()->setSortIndicator(column, Qt::AscendingOrder);
        list->setSortingEnabled(true);
    });
}
