/*
 * Works out what a stock push would send, without sending or changing anything: one planned entry
 * per checked row, plus totals that the summary text puts into words. The quantity rule is shared
 * with the real upload, so both apply the reserve alike.
 */
#include "upload/StockPushPreview.h"

#include "comparison/ComparisonModel.h"

#include <QSet>
#include <algorithm>

// With reserve 3, a full write of 10 sends 7 and one of 2 sends 0, not a negative stock.
qint64 QuantityToSend(qint64 sourceQuantity, bool incremental, qint64 reserve) {
    // An increment is a change, not a stock: nothing is kept back from it.
    return incremental ? sourceQuantity : std::max<qint64>(0, sourceQuantity - reserve);
}

StockPushPreview PreviewStockPush(const ComparisonModel& list, bool incremental, qint64 reserve) {
    StockPushPreview preview;
    QSet<QString> items;
    for (int row : list.checkedRows()) {
        const ComparisonRow& r = list.row(row);
        PlannedStockPush call;
        call.numIid = r.text(ComparisonRow::NumIid);
        call.skuId = r.text(ComparisonRow::SkuId);
        call.title = r.text(ComparisonRow::Title);
        const QString skuCode = r.text(ComparisonRow::OuterIdSku);
        call.outerId = skuCode.isEmpty() ? r.text(ComparisonRow::OuterId) : skuCode;
        call.current = r.targetQuantity();
        call.sent = QuantityToSend(r.sourceQuantity(), incremental, reserve);
        // Target 5 and sent 3 end at 8 when incremental, but at 3 in a full write.
        call.after = incremental ? call.current + call.sent : call.sent;
        call.incremental = incremental;
        // Three checked SKU rows of one item add three calls but count as one item.
        items.insert(call.numIid);
        if (call.after == 0)
            ++preview.goingToZero;
        preview.calls << call;
    }
    preview.items = int(items.size());
    return preview;
}

QString PreviewSummaryText(const StockPushPreview& preview) {
    return QStringLiteral("将调用 %1 次接口,涉及 %2 个宝贝,其中 %3 个SKU的库存将变为 0.")
        .arg(preview.calls.size())
        .arg(preview.items)
        .arg(preview.goingToZero);
}
