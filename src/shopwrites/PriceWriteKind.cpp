/*
 * Turns one checked list row into a price call and reads the answer back into the store and the
 * list. The run drives it: callAt() builds the request and the journal values, readAnswer()
 * compares the answer with the price sent, and a confirmed row then passes through storeFollows()
 * and listFollows().
 */
#include "shopwrites/PriceWriteKind.h"

#include "comparison/ComparisonModel.h"
#include "shopwrites/PriceRequest.h"
#include "shopwrites/WriteAnswer.h"
#include "store/SqlRun.h"

PriceWriteKind::PriceWriteKind(ComparisonModel& list, QSqlDatabase db) : list(list), db(std::move(db)) {}

ApiFlowSettings PriceWriteKind::flow() const {
    ApiFlowSettings settings =
        ShopWriteFlow(kPriceUploadFailureText, PlatformErrorPolicy::Skip, TransportErrorPolicy::Report);
    settings.debugShowsAddress = true;
    return settings;
}

QString PriceWriteKind::progressPrefix() const {
    return QStringLiteral("正在执行商品更新价格...(");
}

QString PriceWriteKind::doneCaption() const {
    return kPriceUploadDoneCaption;
}

ShopCall PriceWriteKind::callAt(int position) {
    const ComparisonRow& r = list.row(position);
    const PriceRequestRow request{r.text(ComparisonRow::NumIid), r.text(ComparisonRow::SkuProperties),
                                  r.targetPrice(), r.sourcePrice()};
    InStockCounts counts;
    // Stock counts are read just for rows with SKU properties; an item without SKUs keeps the
    // default counts.
    if (!request.properties.isEmpty())
        counts = InStockCountsOf(db, request.numIid, r.caption(), PriceText(request.targetPrice));
    const PriceRequest built = BuildPriceRequest(request, counts);
    RowWrite row = ListRowWrite(list, position);
    // The shop's present price is the old value and the source price the one sent: target 20 and
    // source 25 are journaled as 20 to 25.
    row.entry.oldValue = PriceText(request.targetPrice);
    row.entry.newValue = PriceText(request.sourcePrice);
    ShopCall call;
    call.method = built.method;
    call.lines = built.lines;
    call.refusal = built.refusal();
    call.rows << row;
    return call;
}

AnswerReading PriceWriteKind::readAnswer(const QString& answer, const ShopCall& call) {
    const PushEntry& sent = call.rows.first().entry;
    const RowOutcome outcome = ConfirmPrice(ReadWriteAnswer(answer), sent);
    if (outcome.verdict == RowVerdict::Confirmed)
        return {{outcome}, {}};
    // The stop message ends the run, and since the list does not follow an unconfirmed row, that
    // row stays checked.
    return {{outcome}, kPriceUnconfirmedText + UnconfirmedLine(sent, outcome)};
}

void PriceWriteKind::storeFollows(const QSqlDatabase& store, const RowWrite& row, const RowOutcome& outcome) const {
    runSql(store, QStringLiteral("update TB_Object set Price=? where Uniqid=? and UserID=?"),
           {outcome.value, row.key.uniqid, row.account});
}

void PriceWriteKind::listFollows(ComparisonModel& rows, int row, const RowOutcome& outcome, bool skipped) const {
    // Unchecking is what moves the walk on. The run looks for the first checked row after each
    // answer, so a row left checked, even a skipped one, would be sent again.
    rows.uncheck(row);
    if (!skipped)
        rows.setTargetPrice(row, outcome.value);
}

std::optional<QString> PriceWriteKind::endingError(const QString& errorText) const {
    if (errorText.contains(QLatin1String("Insufficient session permissions")))
        return kPriceNeedsShortAuthorizationText + errorText;
    return std::nullopt;
}

QString PriceWriteKind::unknownOutcomeText(const ShopCall&) const {
    // Prices are sent as repeatable calls: a lost answer is a transport failure like any other.
    return kPriceUploadFailureText;
}
