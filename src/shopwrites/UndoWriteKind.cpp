#include "shopwrites/UndoWriteKind.h"

#include "shopwrites/ListingWriteKind.h"
#include "shopwrites/PriceRequest.h"
#include "shopwrites/StockWriteKind.h"
#include "shopwrites/WriteAnswer.h"
#include "store/SqlRun.h"

namespace {
// Writes `value` into `column` of the row the request was written to: the same store row while it
// is there, else the account's row of the same item and SKU.
void writeBack(const QSqlDatabase& db, const QString& column, const QVariant& value, const RowWrite& row) {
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

void UndoWriteKind::setQueue(const QString& runAccount, QList<PushEntry> entries) {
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

ShopCall UndoWriteKind::callAt(int position) {
    const PushEntry& entry = queue.at(position);
    ShopCall call;
    call.rows << RowWrite{{entry.rowId, entry.numIid, -1, 0}, account, entry};
    const QString numIid = QStringLiteral("num_iid=") + entry.numIid;
    switch (kind) {
    case PushKind::Stock:
        call.method = kQuantityUpdateMethod;
        call.lines = QStringList{numIid, QStringLiteral("quantity=") + entry.newValue, QStringLiteral("type=1")};
        if (!entry.skuId.isEmpty())
            call.lines << QStringLiteral("sku_id=") + entry.skuId;
        break;
    case PushKind::Price: {
        // The upload's own rule for the item's price, applied to the way back.
        const PriceRequestRow row{entry.numIid, entry.properties, PriceUnits(entry.oldValue).value_or(0),
                                  PriceUnits(entry.newValue).value_or(0)};
        InStockCounts counts;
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
    const PushEntry& sent = call.rows.first().entry;
    const WriteAnswer read = ReadWriteAnswer(answer);
    RowOutcome outcome;
    switch (kind) {
    case PushKind::Stock: outcome = ConfirmQuantity(read, sent); break;
    case PushKind::Price: outcome = ConfirmPrice(read, sent); break;
    case PushKind::Listing:
    case PushKind::Delisting: outcome = ConfirmItem(read, sent, sent.newValue); break;
    }
    if (outcome.verdict == RowVerdict::Confirmed)
        return {{outcome}, {}};
    return {{outcome}, kUndoUnconfirmedText + UnconfirmedLine(sent, outcome)};
}

void UndoWriteKind::storeFollows(const QSqlDatabase& store, const RowWrite& row, const RowOutcome& outcome) const {
    switch (kind) {
    case PushKind::Stock: writeBack(store, QStringLiteral("num"), outcome.value.toLongLong(), row); break;
    case PushKind::Price: writeBack(store, QStringLiteral("Price"), outcome.value, row); break;
    case PushKind::Listing:
    case PushKind::Delisting:
        runSql(store, QStringLiteral("update TB_Object set approve_status=? where num_iid=? and UserID=?"),
               {outcome.value, row.entry.numIid, row.account});
        break;
    }
}

QString UndoWriteKind::unknownOutcomeText(const ShopCall&) const {
    return kUndoFailureText;
}
