/*
 * Sends the source price of the checked rows to the shop, one request at a time. start() sends the
 * first row; each answer is recorded through the shared run, which then says whether the chain
 * schedules the step that sends the next one. A SentPrice travels with the request as its context,
 * so an answer is applied to the row and price it was sent for, even if the list has changed
 * since. Platform and transport errors are journalled first, then reported by the run or the
 * chain.
 */
#include "upload/PriceUpload.h"

#include "common/AppInfo.h"
#include "common/Dialogs.h"
#include "comparison/ComparisonModel.h"
#include "store/SqlRun.h"
#include "taobao/ApiTexts.h"
#include "taobao/ResponseParsing.h"
#include "upload/PriceRequest.h"

#include <utility>

PriceUpload::PriceUpload(TaobaoSession& app, OperationState& state, QSqlDatabase db, ComparisonModel& list,
                         QObject* parent)
    : QObject(parent), list(list) {
    run = new CheckedRowRun(PushKind::Price, state, list, std::move(db), this);
    connect(run, &CheckedRowRun::finished, this, &PriceUpload::finished);
    ApiFlowSettings settings =
        ShopWriteFlow(kPriceUploadFailureText, PlatformErrorPolicy::Skip, TransportErrorPolicy::Report);
    settings.debugShowsAddress = true;
    chain = new ApiRequestChain(app, state, settings, this);
    ApiFlowHandlers handlers;
    handlers.response = [this](const QString&, const QVariant& context) { rowAnswered(context); };
    // Reads `expectedAnswer` when the answer arrives. One member is enough because the next
    // request is not sent until this one has been dealt with.
    handlers.acceptsAnswer = [this](const QString& text) { return IsWellFormedAnswer(text, expectedAnswer); };
    handlers.skipped = [this](const QVariant& context) { rowSkipped(context); };
    handlers.skipErrors = [this] { return skipErrors; };
    // The journal entry is written before anything is shown or ended. The result tells the chain
    // whether the message has already been given: true for yes, false to let the chain report it.
    handlers.platformError = [this](const QString& errorText, const QVariant& context) {
        run->failed(context.value<SentPrice>().row, errorText);
        return platformError(errorText);
    };
    handlers.transportError = [this](QNetworkReply::NetworkError error, const QVariant& context) {
        run->transportFailed(context.value<SentPrice>().row, error);
        return run->lateFailure(kServerFailureText);
    };
    handlers.step = [this] { sendNextRow(); };
    handlers.ended = [this](ChainEnd) { run->end(); };
    chain->setHandlers(std::move(handlers));
}

bool PriceUpload::start(bool planRunning) {
    if (!run->canStart())
        return false;
    if (list.firstCheckedRow() < 0) {
        if (!planRunning)
            showWarning(kNoCheckedPriceRowWarning);
        return false;
    }
    if (!askYesNo(kPriceUploadQuestion))
        return false;
    // The question's own event loop may have let the list change.
    const int first = list.firstCheckedRow();
    // begin() checks again that no other operation holds the window, which may also have changed
    // while the question was open.
    if (first < 0 || !run->begin(QStringLiteral("店铺:") + list.text(first, ComparisonRow::kCaption) +
                                 QStringLiteral("\r\n正在执行商品更新价格...(0%)")))
        return false;
    emit started();
    sendRow(run->currentRow());
    return true;
}

void PriceUpload::sendRow(int row) {
    const ComparisonRow& r = list.row(row);
    const PriceRequestRow request{r.text(ComparisonRow::NumIid), r.text(ComparisonRow::SkuProperties),
                                  r.targetPrice(), r.sourcePrice()};
    InStockCounts counts;
    // The counts matter only for an SKU price; for a whole item the query is skipped and the zero
    // counts go unused. When the read fails, storeStep() has already ended the run, so returning
    // is enough.
    if (!request.properties.isEmpty() && !run->storeStep([&](const QSqlDatabase& store) {
            counts = InStockCountsOf(store, request.numIid, r.caption(), PriceText(request.targetPrice));
        }))
        return;
    const PriceRequest call = BuildPriceRequest(request, counts);
    SentPrice sent{run->keyOf(row), PriceText(request.sourcePrice)};
    PushEntry entry = run->entryOf(row);
    entry.oldValue = PriceText(request.targetPrice);
    entry.newValue = sent.priceText;
    // sending() puts the journal id into `sent.row`, so the context for the chain must be made
    // after it. Made earlier, it would carry id 0 and the outcome could not be matched to its
    // entry.
    if (!run->sending(sent.row, entry))
        return;
    expectedAnswer = AnswerElementName(call.method);
    chain->send(call.method, call.lines, QVariant::fromValue(sent));
}

void PriceUpload::sendNextRow() {
    const int row = run->rowForTick(kPriceUploadDoneCaption);
    if (row < 0)
        return;
    run->showProgress(QStringLiteral("正在执行商品更新价格...("));
    sendRow(row);
}

void PriceUpload::rowAnswered(const QVariant& context) {
    const SentPrice sent = context.value<SentPrice>();
    // The list row comes before the store: unchecking it is what lets goesOn() move to the next
    // one. The lambda keeps its own copy of `sent`, since the write may be held until a refresh
    // ends.
    run->record(sent.row, [this, sent](int row) {
        list.uncheck(row);
        list.setTargetPrice(row, sent.priceText);
    });
    const bool stored = run->answered(sent.row, [&](const QSqlDatabase& store) {
        // Uses the same text that was sent, so the stored price matches what the shop accepted.
        runSql(store, QStringLiteral("update TB_Object set Price=? where num_iid=? and Uniqid=?"),
               {sent.priceText, sent.row.numIid, sent.row.uniqid});
    });
    if (stored && run->goesOn(kPriceUploadDoneCaption))
        chain->scheduleNextStep();
}

// The row is unchecked so that the run can pass it, but its target price stays, as the shop did
// not take the new one.
void PriceUpload::rowSkipped(const QVariant& context) {
    run->record(context.value<SentPrice>().row, [this](int row) { list.uncheck(row); });
    if (run->goesOn(kPriceUploadDoneCaption))
        chain->scheduleNextStep();
}

bool PriceUpload::platformError(const QString& errorText) {
    // Every further row would be refused the same way: one message, and the run ends.
    if (errorText.contains(QLatin1String("Insufficient session permissions"))) {
        // If the run is already over, lateFailure() shows the message and leaves the panels alone.
        // Otherwise it is shown here and the run closes its own panel before it ends.
        if (!run->lateFailure(kPriceNeedsShortAuthorizationText + errorText)) {
            showError(kHintCaption, kPriceNeedsShortAuthorizationText + errorText);
            run->hideOwnPanels();
            run->end();
        }
        return true;
    }
    return run->lateFailure(kPriceUploadFailureText + errorText);
}
