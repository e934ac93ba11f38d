/*
 * A flat tree in which every link is one top-level item: the texts fill the columns, the check box
 * sits in column 0, and the database key is hidden in a data role of that column. addRows builds
 * the items, and uniqidOf and rowOf read them back, so callers need no second list beside the
 * widget. Sorting moves the items themselves, which is why the selection and export helpers walk
 * the current top-to-bottom order. Background colours depend on position alone and are asked for
 * at paint time through rowColour.
 */
#include "links/ui/LinkListView.h"

#include "widgets/Theme.h"

#include <QHeaderView>
#include <QStyledItemDelegate>

namespace {
constexpr int kUniqidRole = Qt::UserRole + 1;

// Held for the whole run and shared by every column, as users of the old list expect.
bool sortDescendingNext = true;

class LinkItem : public QTreeWidgetItem {
public:
    using QTreeWidgetItem::QTreeWidgetItem;
    // Called by Qt while sorting. Values compare as text, so "10" comes before "9" and "abc"
    // equals "ABC". An item that is not in a tree has no sort column to ask for and falls back to
    // column 0.
    bool operator<(const QTreeWidgetItem& other) const override {
        const int column = treeWidget() ? treeWidget()->sortColumn() : 0;
        return text(column).compare(other.text(column), Qt::CaseInsensitive) < 0;
    }
};

// Paints the background by the row's position, so colours follow sorting and restart at the top.
class RowColourDelegate : public QStyledItemDelegate {
public:
    // The list is also the QObject parent, so it destroys the delegate; setItemDelegate does not
    // take ownership.
    RowColourDelegate(LinkListView* list) : QStyledItemDelegate(list), list(list) {}

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
        QStyledItemDelegate::initStyleOption(option, index);
        const QColor colour = list->rowColour(index.row());
        // An invalid colour means row colours are off, and the brush set by the base class stays.
        if (colour.isValid())
            option->backgroundBrush = colour;
    }

private:
    LinkListView* list;
};
} // namespace

LinkListView::LinkListView(QWidget* parent) : QTreeWidget(parent) {
    setRootIsDecorated(false);
    setUniformRowHeights(true);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setAllColumnsShowFocus(true);
    setHeaderLabels(LinkColumnCaptions());
    setItemDelegate(new RowColourDelegate(this));
    // Wide enough for a generated code, a twelve-digit id and a whole item page address.
    const QFontMetrics metrics(font());
    const int widths[] = {
        metrics.horizontalAdvance(QStringLiteral("VX0000000000")) + 44,
        metrics.horizontalAdvance(QStringLiteral("630871245002")) + 20,
        330,
        metrics.horizontalAdvance(QStringLiteral("http://item.taobao.com/item.htm?id=630871245002")) + 20,
        metrics.horizontalAdvance(QStringLiteral("宝贝状态")) + 20,
        120};
    // Six widths for the six link columns; a new column needs an entry in the array and a higher
    // limit here. The last section stretches, so its 120 is only a starting value.
    for (int column = 0; column < 6; ++column)
        header()->resizeSection(column, widths[column]);
    header()->setSectionsClickable(true);
    header()->setSortIndicatorShown(false);
    header()->setStretchLastSection(true);
    connect(header(), &QHeaderView::sectionClicked, this, &LinkListView::sortByColumn);
}

void LinkListView::setRowColours(bool on) {
    coloured = on;
    // The colours are not stored in the items, so a repaint is enough to show or remove them.
    viewport()->update();
}

QColor LinkListView::rowColour(int position) const {
    if (!coloured || position < 0)
        return {};
    // Position 0 and position 6 get the same colour, and position 7 the same as position 1.
    return Theme::RowCycle[position % 6];
}

// Appends without clearing, so a reload can call it once per batch. Automatic sorting is not
// switched on here, and new rows stay in the order they come in, below those already present.
void LinkListView::addRows(const QList<LinkRow>& rows) {
    QList<QTreeWidgetItem*> items;
    items.reserve(rows.size());
    for (const LinkRow& row : rows) {
        auto* item = new LinkItem(LinkRowTexts(row));
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        item->setCheckState(0, row.checked ? Qt::Checked : Qt::Unchecked);
        // The key travels with the item, so it still identifies the right link after sorting; an
        // item without it would read back as 0.
        item->setData(0, kUniqidRole, row.uniqid);
        items.append(item);
    }
    addTopLevelItems(items);
}

qint64 LinkListView::uniqidOf(const QTreeWidgetItem* item) {
    return item->data(0, kUniqidRole).toLongLong();
}

// Rebuilds the row from what the cells show now, so a merchant code changed in place by the code
// tools appears in an export without a reload.
LinkRow LinkListView::rowOf(const QTreeWidgetItem* item) {
    LinkRow row;
    row.uniqid = uniqidOf(item);
    row.checked = item->checkState(0) == Qt::Checked;
    row.mainCode = item->text(MainCodeColumn);
    row.numIid = item->text(NumIidColumn);
    row.title = item->text(TitleColumn);
    row.detailUrl = item->text(UrlColumn);
    row.status = item->text(StatusColumn);
    row.nick = item->text(NickColumn);
    return row;
}

QList<QTreeWidgetItem*> LinkListView::selectedInListOrder() const {
    QList<QTreeWidgetItem*> chosen;
    for (int i = 0; i < topLevelItemCount(); ++i) {
        if (topLevelItem(i)->isSelected())
            chosen.append(topLevelItem(i));
    }
    return chosen;
}

QList<qint64> LinkListView::selectedIds() const {
    QList<qint64> ids;
    for (const QTreeWidgetItem* item : selectedInListOrder())
        ids.append(uniqidOf(item));
    return ids;
}

QList<QTreeWidgetItem*> LinkListView::allRows() const {
    QList<QTreeWidgetItem*> rows;
    rows.reserve(topLevelItemCount());
    for (int i = 0; i < topLevelItemCount(); ++i)
        rows.append(topLevelItem(i));
    return rows;
}

Qt::SortOrder LinkListView::nextSortOrder() {
    return sortDescendingNext ? Qt::DescendingOrder : Qt::AscendingOrder;
}

void LinkListView::sortByColumn(int column) {
    // The order is read before the flag flips. The first click of the run sorts descending and the
    // second ascending, even if it lands on another column.
    const Qt::SortOrder order = nextSortOrder();
    sortDescendingNext = !sortDescendingNext;
    sortItems(column, order);
}
