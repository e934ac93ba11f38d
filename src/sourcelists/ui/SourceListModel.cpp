/*
 * Holds the source rows in one vector and derives the view's texts, icon and stripes from it on
 * demand. textOfColumn() maps a column to a stored text, and shownText() adds the wording of
 * numbers and status; display, tooltips, text() and sorting build on the two. setRows(), clear()
 * and removeRowsAt() reset the model, so views drop what they remembered about rows. sort()
 * instead moves the rows and carries persistent indexes along with them.
 */
#include "sourcelists/ui/SourceListModel.h"

#include "common/RowRemoval.h"
#include "comparison/Formula.h"
#include "comparison/ListSorting.h"
#include "widgets/ItemIcons.h"
#include "widgets/Theme.h"

#include <algorithm>
#include <numeric>

namespace {
struct ColumnInfo {
    const char* caption;
    int width;
};
// Indexed by SourceListModel::Column, so the entries must keep that enum's order.
const ColumnInfo kColumns[SourceListModel::kColumnCount] = {
    {"宝贝名称", 340}, {"主商家编码", 90}, {"颜色", 140},   {"SKU(尺码)", 130}, {"数量", 50},
    {"价格", 60},      {"SKU商家编码", 90}, {"商品数字ID", 90}, {"SKUID", 1},   {"状态", 60},
    {"卖家昵称", 90},  {"SKU属性值", 0},    {"货号", 80},      {"", 0},
};

// The row's text field shown in a text column; -1 for the columns built from numbers.
int textOfColumn(int column) {
    // The two enums run apart after Sku, because quantity, price and status are no texts:
    // OuterIdSku is column 6 but text 4, OldCode column 12 but text 9. A plain cast would show the
    // wrong field.
    switch (column) {
    case SourceListModel::Title:
        return SourceRow::Title;
    case SourceListModel::OuterId:
        return SourceRow::OuterId;
    case SourceListModel::Color:
        return SourceRow::Color;
    case SourceListModel::Sku:
        return SourceRow::Sku;
    case SourceListModel::OuterIdSku:
        return SourceRow::OuterIdSku;
    case SourceListModel::NumIid:
        return SourceRow::NumIid;
    case SourceListModel::SkuId:
        return SourceRow::SkuId;
    case SourceListModel::Nick:
        return SourceRow::Nick;
    case SourceListModel::SkuProperties:
        return SourceRow::SkuProperties;
    case SourceListModel::OldCode:
        return SourceRow::OldCode;
    default:
        return -1;
    }
}

QString shownText(const SourceRow& r, int column) {
    const int field = textOfColumn(column);
    if (field >= 0)
        return r.text(SourceRow::Text(field)).toString();
    switch (column) {
    case SourceListModel::Quantity:
        return QString::number(r.num);
    case SourceListModel::Price:
        return moneyText(r.price);
    case SourceListModel::Status:
        return r.onSale ? QStringLiteral("销售中") : QStringLiteral("已下架");
    default:
        return QString();
    }
}
} // namespace

QStringList SourceListModel::columnCaptions() {
    QStringList captions;
    for (const ColumnInfo& c : kColumns)
        captions << QString::fromUtf8(c.caption);
    return captions;
}

QList<int> SourceListModel::columnWidths() {
    QList<int> widths;
    for (const ColumnInfo& c : kColumns)
        widths << c.width;
    return widths;
}

int SourceListModel::rowCount(const QModelIndex& parent) const {
    // The table is flat. A tree view asks for the children of rows too, and must be told there are
    // none.
    return parent.isValid() ? 0 : int(rows.size());
}

int SourceListModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : kColumnCount;
}

QVariant SourceListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const SourceRow& r = rows[size_t(index.row())];
    switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole:
        return shownText(r, index.column());
    case Qt::BackgroundRole:
        // Goes by position, not by item: row 7 has the colour of row 1, and the stripes stay even
        // after sorting.
        return Theme::RowCycle[index.row() % 6];
    case Qt::DecorationRole:
        return index.column() == 0 ? QVariant(ItemIcon(r.icon)) : QVariant();
    default:
        return {};
    }
}

QVariant SourceListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < kColumnCount)
        return QString::fromUtf8(kColumns[section].caption);
    return QAbstractTableModel::headerData(section, orientation, role);
}

void SourceListModel::sort(int column, Qt::SortOrder order) {
    if (column < 0 || column >= kColumnCount || rows.size() < 2)
        return;
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    // Fetched only after layoutAboutToBeChanged, since views may create persistent indexes in
    // answer to that signal.
    const QModelIndexList before = persistentIndexList();
    std::vector<int> byRow(rows.size());
    std::iota(byRow.begin(), byRow.end(), 0);
    const int field = textOfColumn(column);
    // Row numbers are sorted rather than the rows, so each row is moved just once afterwards.
    // Descending order flips the test instead of reversing the result, so equal rows keep their
    // present order in both directions.
    std::stable_sort(byRow.begin(), byRow.end(), [&](int x, int y) {
        const SourceRow& a = rows[size_t(x)];
        const SourceRow& b = rows[size_t(y)];
        int c = 0;
        // Numbers are compared as values; as plain text, 10 would come before 9.
        if (column == Quantity)
            c = a.num < b.num ? -1 : a.num > b.num ? 1 : 0;
        else if (column == Price)
            c = a.price < b.price ? -1 : a.price > b.price ? 1 : 0;
        else if (field >= 0)
            c = CompareListTexts(a.text(SourceRow::Text(field)), b.text(SourceRow::Text(field)));
        else
            c = CompareListTexts(shownText(a, column), shownText(b, column));
        return order == Qt::AscendingOrder ? c < 0 : c > 0;
    });
    std::vector<SourceRow> sorted;
    sorted.reserve(rows.size());
    std::vector<int> newRowOf(rows.size());
    for (size_t i = 0; i < byRow.size(); ++i) {
        sorted.push_back(std::move(rows[size_t(byRow[i])]));
        // The inverse of byRow: with byRow {2, 0, 1}, old row 2 is now row 0, and newRowOf becomes
        // {1, 2, 0}.
        newRowOf[size_t(byRow[i])] = int(i);
    }
    rows = std::move(sorted);
    QModelIndexList after;
    after.reserve(before.size());
    // Both lists must match entry by entry, as changePersistentIndexList() pairs them by position.
    for (const QModelIndex& index : before)
        after << this->index(newRowOf[size_t(index.row())], index.column());
    changePersistentIndexList(before, after);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

void SourceListModel::setRows(std::vector<SourceRow> newRows) {
    beginResetModel();
    rows = std::move(newRows);
    endResetModel();
}

void SourceListModel::clear() {
    setRows({});
}

void SourceListModel::removeRowsAt(QList<int> rowNumbers) {
    // Leaves ascending row numbers, each once and within the list. With 4 rows, {5, 2, 2, -1}
    // becomes {-1, 2, 5} and then {2}.
    std::sort(rowNumbers.begin(), rowNumbers.end());
    rowNumbers.erase(std::unique(rowNumbers.begin(), rowNumbers.end()), rowNumbers.end());
    rowNumbers.removeIf([this](int r) { return r < 0 || r >= rowCount(); });
    if (rowNumbers.isEmpty())
        return;
    // One pass that keeps the others and one reset: removing thousands of scattered rows one
    // run at a time costs the view a pass over the rows after each run.
    beginResetModel();
    EraseAtPositions(rows, rowNumbers);
    endResetModel();
}

QString SourceListModel::text(int row, int column) const {
    if (row < 0 || row >= rowCount())
        return QString();
    return shownText(rows[size_t(row)], column);
}

qsizetype SourceListModel::memoryBytes() const {
    // Counts the vector's capacity, not its size, since reserved room takes memory as well. The
    // texts lie outside the rows and are added one by one.
    qsizetype total = qsizetype(sizeof(*this)) + qsizetype(rows.capacity() * sizeof(SourceRow));
    for (const SourceRow& r : rows)
        total += r.texts.joined.capacity() * qsizetype(sizeof(QChar)) + 16; // 16: the string's header
    return total;
}
