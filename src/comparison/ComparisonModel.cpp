/*
 * Keeps the comparison list's rows in one vector and serves the view from it, turning each column
 * into a row position and letting ComparisonRow supply texts, sort numbers and check marks. Edits
 * change the vector first and then signal the span of rows touched. Sorting, replacing and
 * removing rows instead run between the paired signals Qt expects, because the view must not read
 * rows while positions shift.
 */
#include "comparison/ComparisonModel.h"

#include "common/RowRemoval.h"
#include "comparison/ListSorting.h"

#include <QThreadPool>
#include <algorithm>
#include <memory>
#include <numeric>

namespace {
// Fewer rows than this are freed at once: a worker would cost more than it saves.
constexpr size_t kRowsFreedInPlace = 20000;

// An entry's place in kColumns is its column number, and positionOfColumn derives the text from
// that number, so moving an entry alone would put a caption over another column's texts.
struct Column {
    const char* caption;
    int width;
};
// Widths 1 and 0 keep a column out of sight while its texts stay in the row. The first column
// also holds the check box and the icon, so it is wider than its text alone needs.
const Column kColumns[ComparisonModel::kColumnCount] = {
    {"淘宝会员号", 136}, {"宝贝名称", 340},   {"主商家编码", 90}, {"颜色", 140},
    {"SKU(尺码)", 130},  {"数量", 40},        {"源数量", 60},     {"价格", 60},
    {"源价格", 60},      {"SKU商家编码", 90}, {"商品数字ID", 1},  {"SKUID", 1},
    {"状态", 60},        {"SKU属性值", 0},    {"货号", 80},       {"", 0},
    {"源状态", 60},
};
} // namespace

ComparisonModel::ComparisonModel(QObject* parent) : QAbstractTableModel(parent) {}

QStringList ComparisonModel::columnCaptions() {
    QStringList captions;
    for (const Column& c : kColumns)
        captions << QString::fromUtf8(c.caption);
    return captions;
}

QList<int> ComparisonModel::columnWidths() {
    QList<int> widths;
    for (const Column& c : kColumns)
        widths << c.width;
    return widths;
}

int ComparisonModel::rowCount(const QModelIndex& parent) const {
    // The table is flat: a valid parent is a cell, and cells have no children.
    return parent.isValid() ? 0 : int(rows.size());
}

int ComparisonModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : kColumnCount;
}

QVariant ComparisonModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= int(rows.size()))
        return {};
    const ComparisonRow& r = rows[size_t(index.row())];
    switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole:
        return r.text(positionOfColumn(index.column()));
    case Qt::CheckStateRole:
        if (index.column() == 0)
            return r.checked() ? Qt::Checked : Qt::Unchecked;
        // An invalid value tells the view to draw no check box in the other columns.
        return {};
    default:
        return {};
    }
}

bool ComparisonModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (!index.isValid() || index.column() != 0 || role != Qt::CheckStateRole)
        return false;
    setChecked(index.row(), value.toInt() == Qt::Checked);
    return true;
}

QVariant ComparisonModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < kColumnCount)
        return QString::fromUtf8(kColumns[section].caption);
    return QAbstractTableModel::headerData(section, orientation, role);
}

Qt::ItemFlags ComparisonModel::flags(const QModelIndex& index) const {
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    // Without this flag a click cannot toggle the box; setChecked refuses such a row as well, for
    // callers that do not go through the view.
    if (index.column() == 0 && rows[size_t(index.row())].checkable())
        f |= Qt::ItemIsUserCheckable;
    return f;
}

void ComparisonModel::sort(int column, Qt::SortOrder order) {
    if (column < 0 || column >= kColumnCount || rows.size() < 2)
        return;
    const int position = positionOfColumn(column);
    // Must come before the rows move, so that views can save their state, such as the selection,
    // as persistent indexes to be remapped below.
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    // Each row's number, and its text when a comparison needs it: the rows keep their texts as
    // UTF-8, so each is read out at most once here rather than at every comparison.
    std::vector<std::optional<qint64>> numbers(rows.size());
    for (size_t i = 0; i < rows.size(); ++i)
        numbers[i] = rows[i].sortNumber(position);
    std::vector<std::optional<QString>> texts(rows.size());
    auto textOf = [&](int row) -> const QString& {
        std::optional<QString>& text = texts[size_t(row)];
        if (!text)
            text = rows[size_t(row)].text(position);
        return *text;
    };
    std::vector<int> order_(rows.size());
    std::iota(order_.begin(), order_.end(), 0);
    // Two rows that both have a number compare by it, so 9 comes before 10; otherwise their texts
    // decide. Descending order tests c > 0 rather than reversing the result, so equal rows keep
    // their earlier order in both directions.
    std::stable_sort(order_.begin(), order_.end(), [&](int x, int y) {
        const std::optional<qint64>& na = numbers[size_t(x)];
        const std::optional<qint64>& nb = numbers[size_t(y)];
        const int c = na && nb ? (*na < *nb ? -1 : *na > *nb ? 1 : 0) : CompareListTexts(textOf(x), textOf(y));
        return order == Qt::AscendingOrder ? c < 0 : c > 0;
    });
    std::vector<ComparisonRow> sorted;
    sorted.reserve(rows.size());
    std::vector<int> newRowOf(rows.size());
    // order_ lists old rows by new place, and newRowOf is its inverse. With order_ {2, 0, 1}, old
    // row 2 moves to the top and newRowOf becomes {1, 2, 0}.
    for (size_t i = 0; i < order_.size(); ++i) {
        sorted.push_back(std::move(rows[size_t(order_[i])]));
        newRowOf[size_t(order_[i])] = int(i);
    }
    rows = std::move(sorted);
    // Persistent indexes still carry old row numbers here; each is pointed at its row's new place,
    // so the selection follows the rows and not the positions.
    const QModelIndexList before = persistentIndexList();
    QModelIndexList after;
    after.reserve(before.size());
    for (const QModelIndex& old : before)
        after << index(newRowOf[size_t(old.row())], old.column());
    changePersistentIndexList(before, after);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

void ComparisonModel::setRows(std::vector<ComparisonRow> newRows) {
    beginResetModel();
    // The old rows are only set aside during the reset; freeing them waits until the view has the
    // new ones.
    std::vector<ComparisonRow> oldRows = std::exchange(rows, std::move(newRows));
    endResetModel();
    // A shop's list takes a third of a second to free, texts one by one: not on the window's thread.
    if (oldRows.size() < kRowsFreedInPlace)
        return;
    // The swap empties the shared vector inside the job, so the texts are freed on the pool thread
    // even if this function lets go of its pointer last.
    auto doomed = std::make_shared<std::vector<ComparisonRow>>(std::move(oldRows));
    QThreadPool::globalInstance()->start([doomed] { std::vector<ComparisonRow>().swap(*doomed); });
}

void ComparisonModel::clear() {
    setRows({});
}

void ComparisonModel::setRedRule(bool incrementalMode, bool pricesCompared) {
    // Every row repaints on a change: at a shop's size the view takes a quarter of a second.
    if (incremental == incrementalMode && comparesPrices == pricesCompared)
        return;
    incremental = incrementalMode;
    comparesPrices = pricesCompared;
    if (!rows.empty())
        emit dataChanged(index(0, 0), index(rowCount() - 1, kColumnCount - 1), {Qt::ForegroundRole});
}

// Incremental mode takes precedence over the price rule. The row must exist, as it is not checked
// here.
bool ComparisonModel::isRedRow(int row) const {
    const ComparisonRow& r = rows[size_t(row)];
    if (incremental)
        return r.checked();
    if (comparesPrices)
        return r.targetPrice() != r.sourcePrice();
    return r.targetQuantity() != r.sourceQuantity();
}

QList<int> ComparisonModel::checkedRows() const {
    QList<int> result;
    for (size_t i = 0; i < rows.size(); ++i) {
        if (rows[i].checked())
            result << int(i);
    }
    return result;
}

int ComparisonModel::firstCheckedRow() const {
    for (size_t i = 0; i < rows.size(); ++i) {
        if (rows[i].checked())
            return int(i);
    }
    return -1;
}

void ComparisonModel::emitRowChanged(int row) {
    emit dataChanged(index(row, 0), index(row, kColumnCount - 1));
}

void ComparisonModel::setChecked(int row, bool on) {
    // Also stops when the state would not change, which saves a repaint.
    if (row < 0 || row >= rowCount() || rows[size_t(row)].checked() == on || !checkable(row, on))
        return;
    rows[size_t(row)].setChecked(on);
    emitRowChanged(row);
}

bool ComparisonModel::checkable(int row, bool on) const {
    // Only setting a mark can be refused; clearing one is allowed on any row.
    return !on || rows[size_t(row)].checkable();
}

void ComparisonModel::setRowsChecked(const QList<int>& rowNumbers, bool on) {
    // These starting values make last smaller than first when no row qualifies, so nothing is
    // signalled. Otherwise one signal spans the changed rows: rows 3 and 40 repaint 3 to 40.
    int first = rowCount(), last = -1;
    for (int r : rowNumbers) {
        if (r < 0 || r >= rowCount() || !checkable(r, on))
            continue;
        rows[size_t(r)].setChecked(on);
        first = std::min(first, r);
        last = std::max(last, r);
    }
    if (last >= first)
        emit dataChanged(index(first, 0), index(last, kColumnCount - 1));
}

void ComparisonModel::setDoNotSync(const QList<int>& rowNumbers, bool on) {
    int first = rowCount(), last = -1;
    for (int r : rowNumbers) {
        if (r < 0 || r >= rowCount())
            continue;
        rows[size_t(r)].setDoNotSync(on);
        // Unmarking a row later does not bring its check mark back.
        if (on)
            rows[size_t(r)].setChecked(false);
        first = std::min(first, r);
        last = std::max(last, r);
    }
    if (last >= first)
        emit dataChanged(index(first, 0), index(last, kColumnCount - 1));
}

void ComparisonModel::setAllChecked(bool on) {
    // Checking all also clears a mark on a row that may not carry one.
    for (ComparisonRow& r : rows)
        r.setChecked(on && r.checkable());
    if (!rows.empty())
        emit dataChanged(index(0, 0), index(rowCount() - 1, kColumnCount - 1));
}

bool ComparisonModel::setText(int row, int position, const QString& value) {
    // The range test comes first because the row is accessed right after it; a refused value
    // causes no repaint.
    if (row < 0 || row >= rowCount() || !rows[size_t(row)].setText(position, value))
        return false;
    emitRowChanged(row);
    return true;
}

void ComparisonModel::removeRowsAt(QList<int> rowNumbers) {
    // The run count and the loop below need ascending positions without duplicates: {4, 4} would
    // otherwise count as two runs.
    std::sort(rowNumbers.begin(), rowNumbers.end());
    rowNumbers.erase(std::unique(rowNumbers.begin(), rowNumbers.end()), rowNumbers.end());
    rowNumbers.erase(std::remove_if(rowNumbers.begin(), rowNumbers.end(),
                                    [this](int r) { return r < 0 || r >= rowCount(); }),
                     rowNumbers.end());
    if (rowNumbers.isEmpty())
        return;
    // A run is a stretch of consecutive positions: {2, 3, 7} has two, 2 to 3 and 7.
    qsizetype runs = 1;
    for (qsizetype i = 1; i < rowNumbers.size(); ++i) {
        if (rowNumbers[i] != rowNumbers[i - 1] + 1)
            ++runs;
    }
    if (runs > kMostRunsRemovedOneByOne) {
        // Each removal signal costs the view and the vector a pass over the rows after it: for
        // thousands of scattered rows one pass that keeps the others and a reset is far cheaper.
        beginResetModel();
        EraseAtPositions(rows, rowNumbers);
        endResetModel();
        return;
    }
    // From the bottom, one contiguous run at a time.
    for (qsizetype i = rowNumbers.size() - 1; i >= 0;) {
        // Going upwards keeps the remaining numbers right, since a removal shifts only the rows
        // below it. For {2, 3, 7}, row 7 goes first, then 2 to 3.
        const int last = rowNumbers[i];
        qsizetype j = i;
        while (j > 0 && rowNumbers[j - 1] == rowNumbers[j] - 1)
            --j;
        const int first = rowNumbers[j];
        beginRemoveRows({}, first, last);
        // beginRemoveRows includes its last row while erase stops before its end, hence the + 1.
        rows.erase(rows.begin() + first, rows.begin() + last + 1);
        endRemoveRows();
        i = j - 1;
    }
}

int ComparisonModel::differingQuantityCount() const {
    // Counts by quantity whatever the red rule is, and includes unchecked rows.
    return int(std::count_if(rows.begin(), rows.end(), [](const ComparisonRow& r) {
        return r.targetQuantity() != r.sourceQuantity();
    }));
}

qsizetype ComparisonModel::memoryBytes() const {
    qsizetype total = qsizetype(sizeof(*this)) + qsizetype(rows.capacity() * sizeof(ComparisonRow));
    for (const ComparisonRow& r : rows)
        total += r.memoryBytes() - qsizetype(sizeof(ComparisonRow));
    return total;
}
