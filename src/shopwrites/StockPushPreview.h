#pragma once
// What the stock upload would send now, without sending anything: every checked row of the
// comparison list with the call it goes in, in the order the upload sends them, with the shop's
// quantity before and after.
#include <QList>
#include <QString>

class ComparisonModel;

struct PlannedStockPush {
    QString numIid;
    QString skuId;
    QString title;
    QString outerId;
    qint64 current = 0;  // the shop's quantity as the list knows it
    qint64 sent = 0;     // the quantity in the call
    qint64 after = 0;    // the shop's quantity afterwards: `sent` in full mode, current + sent (at least 0) in incremental
    bool incremental = false;
    int call = 0; // the call that sends it, counted from 1
};

struct StockPushPreview {
    QList<PlannedStockPush> calls;
    int items = 0;        // different item ids among the calls
    int changing = 0;     // rows whose quantity the shop will hold differs from today's
    int goingToZero = 0;  // of them, rows that are left at a quantity of 0
    int callCount = 0;    // calls the rows go in
};

// One entry per checked row, in the order the upload sends them; each sends the row's source
// quantity as the list shows it (the formula and the reserve applied). `incremental`: the
// committed stock-update mode; `byItem`: an item's checked SKUs go together (StockCalls.h). Rows
// paired with several sources are never checked, so they never appear.
StockPushPreview PreviewStockPush(const ComparisonModel& list, bool incremental, bool byItem = false);
// "将调用 3 次接口,涉及 2 个宝贝,其中 1 个SKU的库存将变为 0."
QString PreviewSummaryText(const StockPushPreview& preview);
