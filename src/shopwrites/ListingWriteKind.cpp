/*
 * Supplies what is specific to listing and delisting for a generic shop write run: the call for a
 * row, the reading of its answer, and the changes to the store and the list that follow. callAt()
 * either builds a request or settles a row from sentItems, and readAnswer() updates that hash when
 * an item is confirmed. runBegins() must clear the hash before the first callAt() of a run,
 * otherwise items of the previous run would get no request.
 */
#include "shopwrites/ListingWriteKind.h"

#include "comparison/ComparisonModel.h"
#include "shopwrites/WriteAnswer.h"
#include "store/SqlRun.h"

const ListingTexts& listingTexts(ListingKind kind) {
    static const ListingTexts listing{QStringLiteral("目标店铺没有勾选要上架的宝贝."),
                                      QStringLiteral("是否要对目标店铺的勾选的宝贝执行商品上架?"),
                                      QStringLiteral("正在执行商品上架...(0%)"),
                                      QStringLiteral("正在执行商品上架...("),
                                      QStringLiteral("商品上架失败.\r\n错误原因: "),
                                      QStringLiteral("完成执行商品上架."),
                                      QStringLiteral("taobao.item.update.listing"),
                                      QStringLiteral("onsale"),
                                      true,
                                      QStringLiteral("商品上架中断: 店铺的应答没有确认该宝贝已上架,结果未知,该宝贝仍保持勾选.请先到店铺核对:\r\n")};
    static const ListingTexts delisting{QStringLiteral("目标店铺没有勾选要下架的宝贝."),
                                        QStringLiteral("是否要对目标店铺的勾选的宝贝执行商品下架?"),
                                        QStringLiteral("正在执行商品下架...(0%)"),
                                        QStringLiteral("正在执行商品下架...("),
                                        QStringLiteral("商品下架失败.\r\n错误原因: "),
                                        QStringLiteral("完成执行商品下架."),
                                        QStringLiteral("taobao.item.update.delisting"),
                                        QStringLiteral("instock"),
                                        false,
                                        QStringLiteral("商品下架中断: 店铺的应答没有确认该宝贝已下架,结果未知,该宝贝仍保持勾选.请先到店铺核对:\r\n")};
    return kind == ListingKind::Listing ? listing : delisting;
}

// Sums all SKU rows the account has for the item: 3, 0 and 4 give 7. An item without rows gives 0
// instead of null.
qint64 ListingQuantity(const QSqlDatabase& db, const QString& account, const QString& numIid) {
    return scalarSql(db, QStringLiteral("select coalesce(sum(num),0) from TB_Object where num_iid=? and UserID=?"),
                     {numIid, account})
        .toLongLong();
}

ListingWriteKind::ListingWriteKind(ListingKind which, ComparisonModel& list, QSqlDatabase db)
    : which(which), text(listingTexts(which)), list(list), db(std::move(db)) {}

PushKind ListingWriteKind::journalKind() const {
    return which == ListingKind::Listing ? PushKind::Listing : PushKind::Delisting;
}

ApiFlowSettings ListingWriteKind::flow() const {
    return ShopWriteFlow(text.failure, PlatformErrorPolicy::Skip, TransportErrorPolicy::Report);
}

QString ListingWriteKind::itemKeyOf(int row) const {
    return list.text(row, ComparisonRow::kCaption) + list.text(row, ComparisonRow::NumIid);
}

// Has a side effect besides building the call: the first call for an item registers it in
// sentItems, so asking again for the same position in a run yields a settled call without method
// or lines.
ShopCall ListingWriteKind::callAt(int position) {
    ShopCall call;
    RowWrite row = ListRowWrite(list, position);
    const auto sent = sentItems.constFind(itemKeyOf(position));
    if (sent != sentItems.constEnd()) {
        // Another row of an item already sent in this run: it takes the item's outcome.
        call.settled = true;
        // Carries true if readAnswer() confirmed the item and false if it did not, which decides
        // whether this row gets the new status or is only unchecked.
        call.settledDone = sent.value();
        call.rows << row;
        return call;
    }
    call.method = text.method;
    // The quantity query can throw SqlError; the item is then not yet in sentItems, so it does not
    // count as sent.
    call.lines = QStringList{QStringLiteral("num_iid=") + row.entry.numIid};
    if (text.onSaleAfter)
        call.lines << QStringLiteral("num=") + QString::number(ListingQuantity(db, row.account, row.entry.numIid));
    // The item as a whole goes on or off sale.
    row.entry.skuId.clear();
    // The entry came from one SKU's row, and with its SKU fields emptied it stands for the item.
    // readAnswer() later confirms the answer against this same entry.
    row.entry.properties.clear();
    row.entry.outerId = list.text(position, ComparisonRow::OuterId);
    row.entry.oldValue = list.row(position).onSale() ? QStringLiteral("onsale") : QStringLiteral("instock");
    row.entry.newValue = text.storedStatus;
    call.rows << row;
    // False stands until an answer confirms the item, so an error that is skipped needs no further
    // change here.
    sentItems.insert(itemKeyOf(position), false);
    return call;
}

// An answer counts as success only if it confirms the expected status. Otherwise the reading
// carries an explanatory text along with the outcome, and the item stays false in sentItems.
AnswerReading ListingWriteKind::readAnswer(const QString& answer, const ShopCall& call) {
    const RowWrite& row = call.rows.first();
    const RowOutcome outcome = ConfirmItem(ReadWriteAnswer(answer), row.entry, text.storedStatus);
    if (outcome.verdict != RowVerdict::Confirmed)
        return {{outcome}, text.unconfirmed + UnconfirmedLine(row.entry, outcome)};
    // This key must be the same string that itemKeyOf() builds from the list, account followed by
    // item id. If the two differed, the item's further rows would still find false and miss the
    // new status.
    sentItems.insert(row.account + row.entry.numIid, true);
    return {{outcome}, {}};
}

// Writes the status taken from the outcome to every row of the item under this account, so all its
// SKUs change together.
void ListingWriteKind::storeFollows(const QSqlDatabase& store, const RowWrite& row, const RowOutcome& outcome) const {
    runSql(store, QStringLiteral("update TB_Object set approve_status=? where num_iid=? and UserID=?"),
           {outcome.value, row.entry.numIid, row.account});
}

// The row is unchecked in both cases; a skipped one keeps its old status text, as the shop did not
// take the change.
void ListingWriteKind::listFollows(ComparisonModel& rows, int row, const RowOutcome&, bool skipped) const {
    rows.uncheck(row);
    if (!skipped)
        rows.setText(row, ComparisonRow::Status, text.onSaleAfter ? kOnSaleText : kDelistedText);
}

QString ListingWriteKind::unknownOutcomeText(const ShopCall&) const {
    return text.failure;
}
