/*
 * Puts the items of the checked comparison rows on or off sale by driving two helpers:
 * CheckedRowRun picks rows and records outcomes, and ApiRequestChain sends requests and calls back
 * with the answers. start() sends the first item; each answer, skipped error or follower row then
 * schedules the next step, which enters nextRow() until the run ends. sentItems links these steps:
 * it remembers which items have had their request, so that the other rows of an item are settled
 * locally.
 */
#include "listing/ListingRun.h"

#include "common/Dialogs.h"
#include "comparison/ComparisonModel.h"
#include "store/SqlRun.h"
#include "taobao/ApiTexts.h"
#include "taobao/ResponseParsing.h"

#include <utility>

// The two sets are function-local statics, so the returned reference stays valid and ListingRun
// can keep it as a member instead of copying the texts.
const ListingTexts& listingTexts(ListingKind kind) {
    static const ListingTexts listing{QStringLiteral("目标店铺没有勾选要上架的宝贝."),
                                      QStringLiteral("是否要对目标店铺的勾选的宝贝执行商品上架?"),
                                      QStringLiteral("正在执行商品上架...(0%)"),
                                      QStringLiteral("正在执行商品上架...("),
                                      QStringLiteral("商品上架失败.\r\n错误原因: "),
                                      QStringLiteral("完成执行商品上架."),
                                      QStringLiteral("taobao.item.update.listing"),
                                      QStringLiteral("onsale"),
                                      true};
    static const ListingTexts delisting{QStringLiteral("目标店铺没有勾选要下架的宝贝."),
                                        QStringLiteral("是否要对目标店铺的勾选的宝贝执行商品下架?"),
                                        QStringLiteral("正在执行商品下架...(0%)"),
                                        QStringLiteral("正在执行商品下架...("),
                                        QStringLiteral("商品下架失败.\r\n错误原因: "),
                                        QStringLiteral("完成执行商品下架."),
                                        QStringLiteral("taobao.item.update.delisting"),
                                        QStringLiteral("instock"),
                                        false};
    return kind == ListingKind::Listing ? listing : delisting;
}

ListingRun::ListingRun(ListingKind kind, TaobaoSession& app, OperationState& state, QSqlDatabase db,
                       ComparisonModel& list, QObject* parent)
    : QObject(parent), text(listingTexts(kind)), list(list) {
    run = new CheckedRowRun(kind == ListingKind::Listing ? PushKind::Listing : PushKind::Delisting, state, list,
                            std::move(db), this);
    connect(run, &CheckedRowRun::finished, this, &ListingRun::finished);
    chain = new ApiRequestChain(
        app, state, ShopWriteFlow(text.failure, PlatformErrorPolicy::Skip, TransportErrorPolicy::Report), this);
    // The expected answer element follows from the method name, so a response is accepted only
    // when it is well formed for this particular call.
    const QString answer = AnswerElementName(text.method);
    ApiFlowHandlers handlers;
    handlers.response = [this](const QString&, const QVariant& context) { itemAnswered(context); };
    handlers.acceptsAnswer = [answer](const QString& response) { return IsWellFormedAnswer(response, answer); };
    handlers.skipped = [this](const QVariant& context) { itemSkipped(context); };
    // Read through the member at the time of the error, so a setSkipErrors() call during a run
    // applies to later errors.
    handlers.skipErrors = [this] { return skipErrors; };
    // The failure is recorded against the row key that travelled with the request, not against the
    // current row. lateFailure() is asked only after that, and its result goes back to the chain.
    handlers.platformError = [this](const QString& errorText, const QVariant& context) {
        run->failed(context.value<SentItem>().row, errorText);
        return run->lateFailure(text.failure + errorText);
    };
    handlers.transportError = [this](QNetworkReply::NetworkError error, const QVariant& context) {
        run->transportFailed(context.value<SentItem>().row, error);
        return run->lateFailure(kServerFailureText);
    };
    handlers.step = [this] { nextRow(); };
    handlers.ended = [this](ChainEnd) { run->end(); };
    chain->setHandlers(std::move(handlers));
}

// Checks go from cheap to binding: whether a run may start, whether a row is checked, the user's
// consent, then begin(). Once begin() has succeeded the result is true, even if sendItem() returns
// early.
bool ListingRun::start(bool planRunning) {
    if (!run->canStart())
        return false;
    if (list.firstCheckedRow() < 0) {
        if (!planRunning)
            showWarning(text.nothingChecked);
        return false;
    }
    if (!planRunning && !askYesNo(text.question))
        return false;
    // The question's own event loop may have let the list change.
    const int first = list.firstCheckedRow();
    if (first < 0 || !run->begin(QStringLiteral("店铺:") + list.text(first, ComparisonRow::kCaption) +
                                 QStringLiteral("\r\n") + text.firstCaption))
        return false;
    // Outcomes of an earlier run must not carry over, or an item sent then would be treated as
    // already settled and get no request now.
    sentItems.clear();
    emit started();
    sendItem(run->currentRow());
    return true;
}

QString ListingRun::itemKeyOf(int row) const {
    return list.text(row, ComparisonRow::kCaption) + list.text(row, ComparisonRow::NumIid);
}

void ListingRun::sendItem(int row) {
    const QString numIid = list.text(row, ComparisonRow::NumIid);
    QStringList lines{QStringLiteral("num_iid=") + numIid};
    // Only listing sends a quantity. It is the sum over the item's stored rows: SKUs holding 3, 0
    // and 4 give num=7, and coalesce turns the null sum of no rows into 0. When the store step
    // fails, nothing is sent.
    if (text.onSaleAfter) {
        qint64 num = 0;
        if (!run->storeStep([&](const QSqlDatabase& store) {
                num = scalarSql(store, QStringLiteral("select coalesce(sum(num),0) from TB_Object where num_iid=?"),
                                {numIid})
                          .toLongLong();
            }))
            return;
        lines << QStringLiteral("num=") + QString::number(num);
    }
    // Both keys are taken before the request leaves, because the answer arrives later and is
    // matched by key rather than by row number.
    SentItem sent{run->keyOf(row), itemKeyOf(row)};
    // The item as a whole goes on or off sale.
    PushEntry entry = run->entryOf(row);
    // The entry starts as the one for a single row; clearing the SKU fields makes it describe the
    // whole item, with the status before and after as its values.
    entry.skuId.clear();
    entry.properties.clear();
    entry.outerId = list.text(row, ComparisonRow::OuterId);
    entry.oldValue = list.row(row).onSale() ? QStringLiteral("onsale") : QStringLiteral("instock");
    entry.newValue = text.storedStatus;
    if (!run->sending(sent.row, entry))
        return;
    // Entered as false before the request goes out. itemAnswered() turns it to true, and a skipped
    // error leaves it as it is.
    sentItems.insert(sent.itemKey, false);
    chain->send(text.method, lines, QVariant::fromValue(sent));
}

// One pacing tick handles one row. With three checked rows of one item, the first sends the
// request and the next two, on later ticks, find the key in sentItems and only call markRow(). A
// negative row means there is nothing to handle on this tick.
void ListingRun::nextRow() {
    const int row = run->rowForTick(text.doneCaption);
    if (row < 0)
        return;
    run->showProgress(text.progressPrefix);
    const auto sent = sentItems.constFind(itemKeyOf(row));
    if (sent == sentItems.constEnd()) {
        sendItem(row);
        return;
    }
    // Another row of an item already sent in this run: it takes the item's outcome.
    markRow(row, sent.value());
    if (run->goesOn(text.doneCaption))
        chain->scheduleNextStep();
}

void ListingRun::markRow(int row, bool done) {
    list.uncheck(row);
    if (done)
        list.setText(row, ComparisonRow::Status, text.onSaleAfter ? kOnSaleText : kDelistedText);
}

// The item is marked done before the next step is scheduled, so its further rows read true. The
// row's outcome is recorded before the store update, and the run goes on only if that update
// succeeded.
void ListingRun::itemAnswered(const QVariant& context) {
    const SentItem sent = context.value<SentItem>();
    sentItems.insert(sent.itemKey, true);
    run->record(sent.row, [this](int row) { markRow(row, true); });
    const bool stored = run->answered(sent.row, [&](const QSqlDatabase& store) {
        runSql(store, QStringLiteral("update TB_Object set approve_status=? where num_iid=?"),
               {text.storedStatus, sent.row.numIid});
    });
    if (stored && run->goesOn(text.doneCaption))
        chain->scheduleNextStep();
}

// The item's false in sentItems is kept, so its further rows are unchecked without showing a new
// status.
void ListingRun::itemSkipped(const QVariant& context) {
    run->record(context.value<SentItem>().row, [this](int row) { markRow(row, false); });
    if (run->goesOn(text.doneCaption))
        chain->scheduleNextStep();
}
