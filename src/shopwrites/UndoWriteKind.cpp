/*
 * Builds the shop calls that put a journaled run's values back and judges the answers to them.
 * takeBack picks the kind of write and setQueue supplies account and entries; both must come
 * before callAt, which turns the queue from a given position into one request. readAnswer checks
 * the rows of that call against its answer, and storeFollows writes a confirmed value into
 * TB_Object. Kind and queue must stay unchanged between a call and its answer.
 */
#include "shopwrites/UndoWriteKind.h"

#include "shopwrites/ListingWriteKind.h"
#include "shopwrites/PriceRequest.h"
#include "shopwrites/StockCalls.h"
#include "shopwrites/StockWriteKind.h"
#include "shopwrites/WriteAnswer.h"
#include "store/SqlRun.h"

#include <QSet>

namespace {
// Writes `value` into `column` of the row the request was written to: the same store row while it
// is there, else the account's row of the same item and SKU.
void writeBack(const QSqlDatabase& db, const QString& column, const QVariant& value, const RowWrite& row) {
    // The column name is pasted into the statement because SQL cannot bind identifiers, so callers
    // must pass a fixed name; the values are bound.
    const PushEntry& e = row.entry;
    if (e.rowId > 0 &&
        runSql(db, QStringLiteral("update TB_Object set %1=? where Uniqid=? and UserID=? and num_iid=?").arg(column),
               {value, e.rowId, row.account, e.numIid})
                .numRowsAffected() > 0)
        return;
    runSql(db, QStringLiteral("update TB_Object set %1=? where UserID=? and num_iid=? and sku_id=?").arg(column),
           {value, row.account, e.numIid, e.skuId});
}
} // namespace

UndoWriteKind::UndoWriteKind(QSqlDatabase db) : db(std::move(db)) {}

// A listing run is undone by delisting and the reverse, so those two cross over. An unknown text
// returns false and leaves the earlier kind in place, so the queue must not be sent then.
bool UndoWriteKind::takeBack(const QString& storedKind) {
    if (storedKind == PushJournal::kindText(PushKind::Stock))
        kind = PushKind::Stock;
    else if (storedKind == PushJournal::kindText(PushKind::Price))
        kind = PushKind::Price;
    else if (storedKind == PushJournal::kindText(PushKind::Listing))
        kind = PushKind::Delisting;
    else if (storedKind == PushJournal::kindText(PushKind::Delisting))
        kind = PushKind::Listing;
    else
        return false;
    return true;
}

void UndoWriteKind::setQueue(const QString& runAccount, QList<UndoEntry> entries) {
    account = runAccount;
    queue = std::move(entries);
}

ApiFlowSettings UndoWriteKind::flow() const {
    return ShopWriteFlow(kUndoFailureText, PlatformErrorPolicy::Report, TransportErrorPolicy::Report);
}

QString UndoWriteKind::progressPrefix() const {
    return QStringLiteral("正在撤销同步...(");
}

QString UndoWriteKind::doneCaption() const {
    return kUndoDoneCaption;
}

// Counts neighbouring entries with the same run call and item, up to kMostSkusPerCall. With run
// calls 7, 7, 7, 5 on one item and different SKUs, position 0 gives 3 and position 3 gives 1.
int UndoWriteKind::stockCallLength(int position) const {
    const UndoEntry& first = queue.at(position);
    // Without a run call or a SKU there is nothing to group by, so the entry goes alone.
    if (first.runCall == 0 || first.entry.skuId.isEmpty())
        return 1;
    QSet<QString> skus{first.entry.skuId};
    int length = 1;
    while (position + length < queue.size() && length < kMostSkusPerCall) {
        const UndoEntry& next = queue.at(position + length);
        // A SKU that comes up again ends the group: a request should name one quantity for it, and
        // the answer could not confirm two different ones.
        if (next.runCall != first.runCall || next.entry.numIid != first.entry.numIid ||
            next.entry.skuId.isEmpty() || skus.contains(next.entry.skuId))
            break;
        skus.insert(next.entry.skuId);
        ++length;
    }
    return length;
}

ShopCall UndoWriteKind::callAt(int position) {
    const PushEntry& entry = queue.at(position).entry;
    ShopCall call;
    call.rows << RowWrite{{entry.rowId, entry.numIid, -1, 0}, account, entry};
    const QString numIid = QStringLiteral("num_iid=") + entry.numIid;
    switch (kind) {
    case PushKind::Stock: {
        const int length = stockCallLength(position);
        if (length > 1) {
            // The pairs read as SKU id, colon, quantity, joined by semicolons: 11:5;12:0 sets SKU
            // 11 to 5 and SKU 12 to 0.
            QStringList pairs{entry.skuId + u':' + entry.newValue};
            for (int i = position + 1; i < position + length; ++i) {
                const PushEntry& more = queue.at(i).entry;
                call.rows << RowWrite{{more.rowId, more.numIid, -1, 0}, account, more};
                pairs << more.skuId + u':' + more.newValue;
            }
            call.method = kSkusQuantityUpdateMethod;
            call.lines = QStringList{numIid, QStringLiteral("skuid_quantities=") + pairs.join(u';'),
                                     QStringLiteral("type=1")};
            break;
        }
        call.method = kQuantityUpdateMethod;
        call.lines = QStringList{numIid, QStringLiteral("quantity=") + entry.newValue, QStringLiteral("type=1")};
        if (!entry.skuId.isEmpty())
            call.lines << QStringLiteral("sku_id=") + entry.skuId;
        break;
    }
    case PushKind::Price: {
        // The upload's own rule for the item's price, applied to the way back.
        const PriceRequestRow row{entry.numIid, entry.properties, PriceUnits(entry.oldValue).value_or(0),
                                  PriceUnits(entry.newValue).value_or(0)};
        InStockCounts counts;
        // The counts are looked up just for a price with SKU properties; a price of the whole item
        // goes on with default counts.
        if (!row.properties.isEmpty())
            counts = InStockCountsOf(db, entry.numIid, account, PriceText(row.targetPrice));
        const PriceRequest request = BuildPriceRequest(row, counts);
        call.method = request.method;
        call.lines = request.lines;
        call.refusal = request.refusal();
        break;
    }
    case PushKind::Listing:
        call.method = listingTexts(ListingKind::Listing).method;
        // The quantity comes from the store at the moment the call is built, not from the journal
        // entry.
        call.lines = QStringList{numIid, QStringLiteral("num=") +
                                             QString::number(ListingQuantity(db, account, entry.numIid))};
        break;
    case PushKind::Delisting:
        call.method = listingTexts(ListingKind::Delisting).method;
        call.lines = QStringList{numIid};
        break;
    }
    return call;
}

AnswerReading UndoWriteKind::readAnswer(const QString& answer, const ShopCall& call) {
    const WriteAnswer read = ReadWriteAnswer(answer);
    AnswerReading reading;
    QStringList unconfirmed;
    // Outcomes are added in the order of call.rows, so equal indexes belong together. A batch can
    // be partly confirmed: if the answer lacks one of three SKUs, two rows are Confirmed and the
    // stop message names the third.
    for (const RowWrite& row : call.rows) {
        const PushEntry& sent = row.entry;
        RowOutcome outcome;
        switch (kind) {
        case PushKind::Stock: outcome = ConfirmQuantity(read, sent); break;
        case PushKind::Price: outcome = ConfirmPrice(read, sent); break;
        case PushKind::Listing:
        case PushKind::Delisting: outcome = ConfirmItem(read, sent, sent.newValue); break;
        }
        reading.rows << outcome;
        if (outcome.verdict != RowVerdict::Confirmed)
            unconfirmed << UnconfirmedLine(sent, outcome);
    }
    if (!unconfirmed.isEmpty())
        reading.stopMessage = kUndoUnconfirmedText + unconfirmed.join(QStringLiteral("\r\n"));
    return reading;
}

void UndoWriteKind::storeFollows(const QSqlDatabase& store, const RowWrite& row, const RowOutcome& outcome) const {
    switch (kind) {
    case PushKind::Stock: writeBack(store, QStringLiteral("num"), outcome.value.toLongLong(), row); break;
    case PushKind::Price: writeBack(store, QStringLiteral("Price"), outcome.value, row); break;
    case PushKind::Listing:
    case PushKind::Delisting:
        // The listing state belongs to the item, so the update covers the account's rows of all
        // its SKUs and uses no row id.
        runSql(store, QStringLiteral("update TB_Object set approve_status=? where num_iid=? and UserID=?"),
               {outcome.value, row.entry.numIid, row.account});
        break;
    }
}

QString UndoWriteKind::unknownOutcomeText(const ShopCall&) const {
    return kUndoFailureText;
}
