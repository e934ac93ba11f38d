#pragma once
// "执行商品上架" and "执行商品下架": puts the items of the checked rows of the comparison list on sale
// or takes them off sale in the shop, one request per item (taobao.item.update.listing with the
// item's stock in the store as num, taobao.item.update.delisting), on the target busy panel.
//
// The list holds one row per SKU, so an item usually has several rows. The first of them sends the
// request; when its answer is recorded the row is unchecked and shows the new status, and the item
// is updated in TB_Object. Its further rows, one per pacing tick, take the item's outcome: the new
// status when it was done, only the uncheck when its error was skipped.
//
// Errors: a platform error ends the run with the row still checked, unless "执行失败时,跳过错误" is
// ticked and it is not an "isp." error (the row is then skipped); a transport failure ends it
// without a retry. Listing or delisting twice is harmless.
//
// While a sync plan runs the start asks nothing and reports no empty selection.
#include "taobao/ApiRequestChain.h"
#include "upload/CheckedRowRun.h"

#include <QHash>
#include <QObject>
#include <QSqlDatabase>

class ComparisonModel;

enum class ListingKind { Listing, Delisting };

// The texts and the call that tell the two runs apart.
struct ListingTexts {
    QString nothingChecked;
    QString question;
    QString firstCaption; // after "店铺:" + account + CR LF
    QString progressPrefix;
    QString failure;
    QString doneCaption;
    QString method;
    QString storedStatus; // approve_status after success
    bool onSaleAfter;
};
const ListingTexts& listingTexts(ListingKind kind);

// What one request was sent for; it comes back with its answer.
struct SentItem {
    ListRowKey row;
    QString itemKey; // account + item id
};
Q_DECLARE_METATYPE(SentItem)

class ListingRun : public QObject {
    Q_OBJECT
public:
    ListingRun(ListingKind kind, TaobaoSession& app, OperationState& state, QSqlDatabase db,
               ComparisonModel& list, QObject* parent = nullptr);

    // Starts a run: false when refused (another operation, a run going) or when nothing started.
    bool start(bool planRunning);
    bool running() const { return run->active(); }
    void setSkipErrors(bool on) { skipErrors = on; }
    const ListingTexts& texts() const { return text; }
    ApiRequestChain* requestChain() const { return chain; }
    CheckedRowRun* rowRun() const { return run; }

signals:
    void started();
    // True only when every checked row was done or skipped.
    void finished(bool completed);

private:
    QString itemKeyOf(int row) const;
    void sendItem(int row);
    void nextRow();
    void itemAnswered(const QVariant& context);
    void itemSkipped(const QVariant& context);
    // Unchecks the row; `done`: it shows the status after success as well.
    void markRow(int row, bool done);

    const ListingTexts& text;
    ComparisonModel& list;
    CheckedRowRun* run = nullptr;
    ApiRequestChain* chain = nullptr;
    // The items sent in this run and whether each was done (false: its error was skipped).
    QHash<QString, bool> sentItems;
    bool skipErrors = false;
};
