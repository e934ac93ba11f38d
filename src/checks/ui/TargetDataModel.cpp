/*
 * Serves a vector of target rows to the view as a flat table. kColumns ties each column to its
 * caption, width and text field, and text() makes a cell's wording from it, for display through
 * data() as well as for the dialog's copying and export. Both ways of changing the set of rows go
 * through a model reset.
 */
#include "checks/ui/TargetDataModel.h"

#include "common/RowRemoval.h"
#include "comparison/Formula.h"
#include "widgets/ItemIcons.h"
#include "widgets/Theme.h"


namespace {
struct ColumnInfo {
    const char* caption;
    int width;
    int text; // the row's text field, -1 for the columns made from numbers
};
// Indexed by the Column enum, so the entries must stand in its order. A column with -1 also needs
// a case in text(), or its cells stay empty.
const ColumnInfo kColumns[TargetDataModel::kColumnCount] = {
    {"淘宝会员号", 100, TargetDataRow::UserId},     {"宝贝名称", 250, TargetDataRow::Title},
    {"主商家编码", 90, TargetDataRow::OuterId},     {"颜色", 140, TargetDataRow::Color},
    {"SKU(尺码)", 130, TargetDataRow::Sku},         {"数量", 40, -1},
    {"价格", 60, -1},                               {"SKU商家编码", 90, TargetDataRow::OuterIdSku},
    {"商品数字ID", 1, TargetDataRow::NumIid},       {"SKUID", 1, TargetDataRow::SkuId},
    {"状态", 60, -1},                               {"sku属性值", 0, TargetDataRow::SkuProperties},
    {"货号", 62, TargetDataRow::OldCode},
};
} // namespace

QStringList TargetDataModel::columnCaptions() {
    QStringList captions;
    for (const ColumnInfo& c : kColumns)
        captions << QString::fromUtf8(c.caption);
    return captions;
}

QList<int> TargetDataModel::columnWidths() {
    QList<int> widths;
    for (const ColumnInfo& c : kColumns)
        widths << c.width;
    return widths;
}

// A valid parent means a row's children, and a flat table has none.
int TargetDataModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(rows.size());
}

int TargetDataModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : kColumnCount;
}

// Neither number is checked, so both must be in range. Text columns are answered from the row's
// field; the switch handles those with -1, so a num of 12 gives "12".
QString TargetDataModel::text(int row, int column) const {
    const TargetDataRow& r = rows[size_t(row)];
    if (kColumns[column].text >= 0)
        return r.text(TargetDataRow::Text(kColumns[column].text)).toString();
    switch (column) {
    case Quantity: return QString::number(r.num);
    case Price: return moneyText(r.price);
    case Status: return r.onSale ? QStringLiteral("销售中") : QStringLiteral("已下架");
    default: return {};
    }
}

QVariant TargetDataModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid())
        return {};
    const TargetDataRow& r = rows[size_t(index.row())];
    switch (role) {
    case Qt::DisplayRole: return text(index.row(), index.column());
    // Follows the position, not the row's content: rows 1 and 7 share a colour, and rows that move
    // up after a deletion change theirs.
    case Qt::BackgroundRole: return Theme::RowCycle[index.row() % 6];
    case Qt::DecorationRole: return index.column() == 0 ? QVariant(ItemIcon(r.icon)) : QVariant();
    case Qt::CheckStateRole: return index.column() == 0 ? QVariant(r.checked ? Qt::Checked : Qt::Unchecked) : QVariant();
    default: return {};
    }
}

// Only the check box of the first column can be edited. The signal makes the views repaint it.
bool TargetDataModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (!index.isValid() || index.column() != 0 || role != Qt::CheckStateRole)
        return false;
    rows[size_t(index.row())].checked = value.toInt() == Qt::Checked;
    emit dataChanged(index, index, {Qt::CheckStateRole});
    return true;
}

Qt::ItemFlags TargetDataModel::flags(const QModelIndex& index) const {
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (index.column() == 0)
        f |= Qt::ItemIsUserCheckable;
    return f;
}

QVariant TargetDataModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= kColumnCount)
        return {};
    return QString::fromUtf8(kColumns[section].caption);
}

// The reset makes attached views drop their selection and indexes, which would point into the old
// rows.
void TargetDataModel::setRows(std::vector<TargetDataRow> newRows) {
    beginResetModel();
    rows = std::move(newRows);
    endResetModel();
}

// The numbers are positions before the removal, none adjusted for the others.
void TargetDataModel::removeRowsAt(QList<int> rowNumbers) {
    beginResetModel();
    EraseAtPositions(rows, rowNumbers);
    endResetModel();
}
