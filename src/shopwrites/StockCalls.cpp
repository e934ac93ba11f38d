/*
 * Indexes the list's rows by item id once, then picks one call's rows out of that index, reading
 * the check marks afresh each time.
 */
#include "shopwrites/StockCalls.h"

#include "comparison/ComparisonModel.h"
#include "taobao/ResponseParsing.h"

#include <QXmlStreamReader>

ItemRows::ItemRows(const ComparisonModel& list) : list(list) {
    for (int row = 0; row < list.rowCount(); ++row)
        rowsOfItem[list.text(row, ComparisonRow::NumIid)].append(row);
}

QList<int> ItemRows::callOf(int first, bool byItem, const QSet<int>& taken) const {
    const QString skuId = list.text(first, ComparisonRow::SkuId);
    if (!byItem || skuId.isEmpty())
        return {first};
    QList<int> call{first};
    for (int row : rowsOfItem.value(list.text(first, ComparisonRow::NumIid))) {
        // `first` already counts, so at most 19 others join: of 25 checked SKUs, 5 are left for a
        // later call.
        if (call.size() >= kMostSkusPerCall)
            break;
        if (row != first && list.isChecked(row) && !list.text(row, ComparisonRow::SkuId).isEmpty() &&
            !taken.contains(row))
            call.append(row);
    }
    return call;
}

