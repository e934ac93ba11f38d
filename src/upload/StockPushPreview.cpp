#include "upload/StockPushPreview.h"

#include "comparison/ComparisonModel.h"

#include <QSet>

StockPushPreview PreviewStockPush(const ComparisonModel& list, bool incremental) {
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
        call.sent = r.sourceQuantity();
        call.after = incremental ? call.current + call.sent : call.sent;
        call.incremental = incremental;
        items.insert(call.numIid);
        if (call.after == 0)
            ++preview.goingToZero;
        preview.calls << call;
    }
    preview.items = int(items.size());
    return preview;
}
