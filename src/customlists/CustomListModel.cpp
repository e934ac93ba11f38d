/*
 * Serves the loaded rows of one list to a view and keeps the view in step as they are sorted,
 * edited or removed. The rows sit in one vector in display order, so a row's position changes with
 * sorting and removal while its number and store key travel with it. Each change is wrapped in the
 * matching Qt model signals. Nothing here writes to the store.
 */
#include "customlists/CustomListModel.h"

#include "common/RowRemoval.h"
#include "comparison/ListSorting.h"

#include <algorithm>

CustomListModel::CustomListModel(CustomListKind kind, QObject* parent)
    : QAbstractTableModel(parent), listShape(customListShape(kind)) {}

// A table's cells have no children, so a valid parent has no rows.
int CustomListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(rows.size());
}

int CustomListModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : listShape.fieldCount() + 1;
}

QVariant CustomListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount() || role != Qt::DisplayRole)
        return {};
    const CustomListRow& r = rows[size_t(index.row())];
    return index.column() == 0 ? QString::number(r.number) : r.texts[size_t(index.column() - 1)];
}

QVariant CustomListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= columnCount())
        return {};
    return section == 0 ? QStringLiteral("序号") : listShape.columns[section - 1].caption;
}

void CustomListModel::sort(int column, Qt::SortOrder order) {
    if (column < 0 || column >= columnCount())
        return;
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    // Taken after the signal above, because selections and views may create persistent indexes in
    // response to it.
    const QModelIndexList before = persistentIndexList();
    std::vector<size_t> byKey(rows.size());
    for (size_t i = 0; i < rows.size(); ++i)
        byKey[i] = i;
    auto key = [&](size_t i) -> QString {
        return column == 0 ? QString::number(rows[i].number) : rows[i].texts[size_t(column - 1)];
    };
    std::stable_sort(byKey.begin(), byKey.end(), [&](size_t a, size_t b) {
        const int c = CompareListTexts(key(a), key(b));
        // Descending order tests c > 0 rather than negating the ascending result: equal rows must
        // compare false both ways for the sort to be valid and stable.
        return order == Qt::AscendingOrder ? c < 0 : c > 0;
    });
    std::vector<CustomListRow> sorted;
    sorted.reserve(rows.size());
    std::vector<int> newPositionOf(rows.size());
    for (size_t i = 0; i < byKey.size(); ++i) {
        // The inverse of byKey: if rows C, A, B sort to A, B, C, byKey is 1, 2, 0 and
        // newPositionOf is 2, 0, 1. Selections follow their rows through it.
        newPositionOf[byKey[i]] = int(i);
        sorted.push_back(std::move(rows[byKey[i]]));
    }
    rows = std::move(sorted);
    QModelIndexList after;
    for (const QModelIndex& i : before)
        after << index(newPositionOf[size_t(i.row())], i.column());
    changePersistentIndexList(before, after);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

void CustomListModel::setRows(std::vector<CustomListRow> newRows) {
    beginResetModel();
    rows = std::move(newRows);
    endResetModel();
}

// Takes the list's field, not the view column. The rows are not sorted again.
void CustomListModel::setText(int r, int field, const QString& text) {
    rows[size_t(r)].texts[size_t(field)] = text;
    const QModelIndex at = index(r, columnOfField(field));
    emit dataChanged(at, at);
}

void CustomListModel::removeRowsAt(QList<int> positions) {
    // Highest position first, so an erase does not shift those still to come. Duplicates must go,
    // or the second erase would take a neighbouring row.
    std::sort(positions.begin(), positions.end(), std::greater<>());
    positions.erase(std::unique(positions.begin(), positions.end()), positions.end());
    // Many rows at once (a selected-all list): one pass instead of a removal per row.
    if (positions.size() > kMostRemovedOneByOne) {
        beginResetModel();
        EraseAtPositions(rows, positions);
        endResetModel();
        return;
    }
    for (int r : positions) {
        beginRemoveRows({}, r, r);
        rows.erase(rows.begin() + r);
        endRemoveRows();
    }
}
