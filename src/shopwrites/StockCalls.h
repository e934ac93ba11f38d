#pragma once
// Which checked rows of the comparison list one stock call sends. Row by row, each row is a call of
// taobao.item.quantity.update. By item ("按商品批量上传库存"), the checked SKU rows of one item go
// together, in list order, up to 20 to a call of taobao.skus.quantity.update; a row without a SKU
// id, or an item with a single checked row, is still a call of its own.
//
// The run sends the call of its first checked row, then of the next first checked row, and so on;
// the preview groups the rows the same way, so it names exactly the calls the run makes.
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <optional>

class ComparisonModel;

// The list rows of every item id, in list order; built once for a list and used while it stands.
class ItemRows {
public:
    explicit ItemRows(const ComparisonModel& list);
    // The rows of one call: `first` (a checked row) and, by item, the item's other checked SKU rows
    // in list order, at most kMostSkusPerCall in all, none of them in `taken`.
    QList<int> callOf(int first, bool byItem, const QSet<int>& taken = {}) const;

private:
    const ComparisonModel& list;
    QHash<QString, QList<int>> rowsOfItem;
};

inline const QString kSkusQuantityUpdateMethod = QStringLiteral("taobao.skus.quantity.update");
constexpr int kMostSkusPerCall = 20;
