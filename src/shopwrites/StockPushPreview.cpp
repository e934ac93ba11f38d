/*
 * Works out the stock upload without sending it: walks the checked rows, lets ItemRows group them
 * into calls, and derives the quantity each row would leave in the shop, counting calls, items and
 * changes on the way. The summary prints three of those counts.
 */
#include "shopwrites/StockPushPreview.h"

#include "comparison/ComparisonModel.h"
#include "shopwrites/StockCalls.h"

#include <QSet>
#include <algorithm>

StockPushPreview PreviewStockPush(const ComparisonModel& list, bool incremental, bool byItem) {
    StockPushPreview preview;
    QSet<QString> items;
    const ItemRows itemRows(list);
    // Plays the part of the unchecking that follows a confirmed call in a real run; without it a
    // later call would take rows again.
    QSet<int> planned;
    for (int first : list.checkedRows()) {
        if (planned.contains(first))
            continue;
        const QList<int> call = itemRows.callOf(first, byItem, planned);
        ++preview.callCount;
        for (int row : call) {
            planned.insert(row);
            const ComparisonRow& r = list.row(row);
            PlannedStockPush push;
            push.numIid = r.text(ComparisonRow::NumIid);
            push.skuId = r.text(ComparisonRow::SkuId);
            push.title = r.text(ComparisonRow::Title);
            const QString skuCode = r.text(ComparisonRow::OuterIdSku);
            push.outerId = skuCode.isEmpty() ? r.text(ComparisonRow::OuterId) : skuCode;
            push.current = r.targetQuantity();
            push.sent = r.sourceQuantity();
            // The shop stops a negative increment at 0: what it will hold is what the guard counts.
            push.after = incremental ? std::max<qint64>(0, push.current + push.sent) : push.sent;
            push.incremental = incremental;
            push.call = preview.callCount;
            items.insert(push.numIid);
            // A SKU that keeps its quantity is sent but not changed; one already at 0 does not
            // go to 0.
            if (push.after != push.current) {
                // Incremental, current 3 and sent -5: after is 0, so the row raises both counts.
                // Current 0 and sent -5 stays at 0 and raises neither.
                ++preview.changing;
                if (push.after == 0)
                    ++preview.goingToZero;
            }
            preview.calls << push;
        }
    }
    preview.items = int(items.size());
    return preview;
}

// The last figure counts rows, so an item without SKUs adds one too.
QString PreviewSummaryText(const StockPushPreview& preview) {
    return QStringLiteral("将调用 %1 次接口,涉及 %2 个宝贝,其中 %3 个SKU的库存将变为 0.")
        .arg(preview.callCount)
        .arg(preview.items)
        .arg(preview.goingToZero);
}
