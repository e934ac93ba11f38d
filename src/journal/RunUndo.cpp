/*
 * Takes back one recorded run by sending, one at a time, requests that restore the values noted
 * before it. start reads the run into the queue, gets the user's consent, opens a journal run for
 * the undo and calls sendNext. Each accepted answer then goes through answered, which updates
 * store and journal, advances done and schedules the next step, so sendNext comes round again
 * until the queue is used up, a cancel is seen or an error ends it. done is the shared position:
 * sending, answer and failure handling all take it as the index of the current request.
 */
#include "journal/RunUndo.h"

#include "common/AppInfo.h"
#include "common/Dialogs.h"
#include "comparison/DoNotSyncMarks.h"
#include "listing/ListingRun.h"
#include "store/SqlRun.h"
#include "taobao/ResponseParsing.h"
#include "upload/PriceRequest.h"
#include "upload/StockUpload.h"

#include <cmath>

#include <QRegularExpression>
#include <QSet>

// Only wires the chain's callbacks; nothing is sent before start. The chain is a child of this
// object, and its callbacks capture this object's pointer.
RunUndo::RunUndo(TaobaoSession& app, OperationState& state, QSqlDatabase db, QObject* parent)
    : QObject(parent), state(state), db(std::move(db)) {
    chain = new ApiRequestChain(
        app, state, ShopWriteFlow(kUndoFailureText, PlatformErrorPolicy::Report, TransportErrorPolicy::Report), this);
    ApiFlowHandlers handlers;
    handlers.response = [this](const QString&, const QVariant&) { answered(); };
    // Reads method when the answer arrives, not here: the method of a price request can differ
    // from one entry to the next, so sendNext stores it before each send.
    handlers.acceptsAnswer = [this](const QString& text) { return IsWellFormedAnswer(text, AnswerElementName(method)); };
    handlers.platformError = [this](const QString& errorText, const QVariant&) {
        journalFailure(PushOutcome::Error, errorText);
        return false;
    };
    // Without an answer nobody can tell whether the shop carried out the request, hence Unknown
    // here and Error only where the platform itself reported a failure.
    handlers.transportError = [this](QNetworkReply::NetworkError, const QVariant&) {
        journalFailure(PushOutcome::Unknown, QStringLiteral("网络错误"));
        return false;
    };
    handlers.step = [this] { sendNext(); };
    // After a normal finish active is already false, so an end reported by the chain afterwards
    // changes nothing.
    handlers.ended = [this](ChainEnd) { end(false); };
    chain->setHandlers(std::move(handlers));
    // "取消" hides the panel: no further request, even when the refresh it starts clears the cancel
    // before the next tick. The undo hides the panel itself only as it ends.
    connect(&state, &OperationState::panelHidden, this, [this](int panel) {
        if (active && panel == OperationState::TargetPanel)
            cancelled = true;
    });
}

// Any other word, an empty one included, is refused. readRun relies on this: once stock, price and
// listing are ruled out, it takes the run for a delisting without a further test.
bool RunUndo::canUndo(const QString& storedKind) {
    return storedKind == PushJournal::kindText(PushKind::Stock) ||
           storedKind == PushJournal::kindText(PushKind::Price) ||
           storedKind == PushJournal::kindText(PushKind::Listing) ||
           storedKind == PushJournal::kindText(PushKind::Delisting);
}

namespace {
// Price text as whole ten-thousandths, so "12.34" becomes 123400; rounding absorbs the small error
// of the binary fraction. Text that is no number gives 0, as does anything from 1e14 up, which
// keeps the product below 1e18 and within qint64.
qint64 priceUnits(const QString& text) {
    const double value = text.toDouble();
    return std::isfinite(value) && std::fabs(value) < 1e14 ? std::llround(value * 10000.0) : 0;
}
} // namespace

// The run's requests that may be taken back, last first (so an item's price moves back through the
// same steps), each turned into what takes it back. Throws SqlError.
bool RunUndo::readRun(qint64 runId, QString& runAccount) {
    QSqlQuery run = runSql(db, QStringLiteral("select Kind, Account from TB_PushRun where RunId=?"), {runId});
    if (!run.next() || !canUndo(run.value(0).toString()))
        return false;
    const QString runKind = run.value(0).toString();
    runAccount = run.value(1).toString();
    if (runKind == PushJournal::kindText(PushKind::Stock) || runKind == PushJournal::kindText(PushKind::Price)) {
        kind = runKind == PushJournal::kindText(PushKind::Stock) ? PushKind::Stock : PushKind::Price;
    } else {
        // The undo is recorded and sent as the opposite kind: a listing run gives kind Delisting.
        // question, requestFor and answered all go by this reversed kind.
        const bool wasListing = runKind == PushJournal::kindText(PushKind::Listing);
        kind = wasListing ? PushKind::Delisting : PushKind::Listing;
    }
    const QSet<QString> marks = ReadDoNotSyncMarks(db);
    QSqlQuery q = runSql(db,
                         QStringLiteral("select num_iid, sku_id, properties, outer_id, OldValue, NewValue, Mode, "
                                        "Outcome from TB_PushEntry where RunId=? order by Uniqid desc"),
                         {runId});
    queue.clear();
    while (q.next()) {
        const QString outcome = q.value(7).toString();
        const bool certain = outcome == u"ok";
        // Accepted requests are kept as certain, unknown and pending ones as uncertain for the
        // user to decide on; other outcomes are dropped. A SKU marked as not to be synchronised is
        // left out whatever its outcome.
        if ((!certain && outcome != u"unknown" && outcome != u"pending") ||
            marks.contains(DoNotSyncKey(q.value(0).toString(), q.value(1).toString())))
            continue;
        WriteBack w;
        w.certain = certain;
        w.sent.numIid = q.value(0).toString();
        w.sent.skuId = q.value(1).toString();
        w.sent.properties = q.value(2).toString();
        w.sent.outerId = q.value(3).toString();
        // The two values swap roles: what the run recorded as old is what the undo sends as new.
        w.sent.newValue = q.value(4).toString();
        // What the run left: an increment added to what the shop had.
        const bool incremental = kind == PushKind::Stock && q.value(6).toInt() == 1;
        // With 10 recorded as old and an increment of 5, the run left 15, so the undo's entry goes
        // from 15 to 10. For a full update the recorded new value is already what was left.
        w.sent.oldValue = incremental ? QString::number(q.value(4).toLongLong() + q.value(5).toLongLong())
                                      : q.value(5).toString();
        queue << w;
    }
    return true;
}

// Builds the question before the ticks are known, so items counts only the accepted requests, each
// item once however many of its SKUs were sent. For listing kinds the state named is the one being
// restored: undoing a listing run speaks of 下架.
QString RunUndo::question(int certain, int uncertain) const {
    QSet<QString> items;
    for (const WriteBack& w : queue) {
        if (w.certain)
            items.insert(w.sent.numIid);
    }
    QString text;
    switch (kind) {
    case PushKind::Stock:
    case PushKind::Price:
        text = QStringLiteral("是否要撤销此次同步?\r\n将按同步前的%1写回 %2 个SKU(共 %3 个宝贝).")
                   .arg(kind == PushKind::Stock ? QStringLiteral("数量") : QStringLiteral("价格"))
                   .arg(certain)
                   .arg(items.size());
        break;
    case PushKind::Listing:
    case PushKind::Delisting:
        text = QStringLiteral("是否要撤销此次同步?\r\n将把 %1 个宝贝恢复为同步前的%2状态.")
                   .arg(items.size())
                   .arg(kind == PushKind::Listing ? QStringLiteral("上架") : QStringLiteral("下架"));
        break;
    }
    if (uncertain > 0)
        text += QStringLiteral("\r\n另有 %1 个结果未知的请求(见下),勾选的才会写回,请先到店铺核对.").arg(uncertain);
    return text;
}

// Asks, with the requests of unknown outcome to tick; keeps in the queue what is to be written back.
bool RunUndo::confirmed() {
    QStringList uncertainLines;
    // Maps each line of the dialog to its place in the queue. If entries 1 and 4 are uncertain,
    // this holds 1 and 4, and ticking the second line (index 1) marks queue[4].
    QList<int> uncertainAt;
    for (int i = 0; i < queue.size(); ++i) {
        const PushEntry& e = queue[i].sent;
        if (queue[i].certain)
            continue;
        uncertainAt << i;
        // The pattern keeps only non-empty parts, so an item without SKU or merchant code leaves
        // no gap in the line.
        const QStringList names = QStringList{e.numIid, e.skuId, e.outerId}.filter(QRegularExpression(".+"));
        uncertainLines << QStringLiteral("%1: 写回 %2 (同步后应为 %3)").arg(names.join(u' '), e.newValue, e.oldValue);
    }
    const int certain = int(queue.size() - uncertainAt.size());
    if (uncertainAt.isEmpty())
        return askYesNo(question(certain, 0));
    const std::optional<QList<int>> ticked =
        Dialogs::instance().askWithTicks(kHintCaption, question(certain, int(uncertainAt.size())), uncertainLines);
    if (!ticked)
        return false;
    for (int t : *ticked) {
        if (t >= 0 && t < uncertainAt.size())
            queue[uncertainAt[t]].certain = true;
    }
    // Unticked requests go, and the rest keep their order, which the way back of a price depends
    // on. The queue ends up empty when nothing was accepted and nothing ticked; start then stops
    // as if declined.
    queue.removeIf([](const WriteBack& w) { return !w.certain; });
    return !queue.isEmpty();
}

bool RunUndo::start(qint64 runId) {
    // Must come before readRun, which overwrites kind, account and queue, the very fields a
    // running undo works from.
    if (active || state.isBusy() || state.isCountingDown())
        return false;
    try {
        if (!readRun(runId, account))
            return false;
    } catch (const SqlError& e) {
        showUnexpectedError(e.text());
        return false;
    }
    if (queue.isEmpty()) {
        showWarning(QStringLiteral("此次同步没有可以撤销的记录."));
        return false;
    }
    // Asked a second time because another operation may have begun while the question was open.
    if (!confirmed() || state.isBusy())
        return false;

    done = 0;
    // Cleared before active is set, so a cancel left over from an earlier undo cannot stop this
    // one at its first step.
    cancelled = false;
    active = true;
    state.beginOperation(OperationState::TargetPanel,
                         QStringLiteral("店铺:") + account + QStringLiteral("\r\n正在撤销同步...(0%)"));
    try {
        journalRun = PushJournal::beginRun(db, kind, account, PushStarter::Undo, state.runStartTime());
    } catch (const SqlError& e) {
        state.hidePanel(OperationState::TargetPanel);
        showUnexpectedError(e.text());
        // finished(false) is emitted here although start returns false, because the undo was
        // already active.
        end(false);
        return false;
    }
    // The first request goes out directly, without waiting for a step. Should it fail on a store
    // error, finished is emitted before start returns true, so listeners must be connected
    // beforehand.
    sendNext();
    return true;
}

// Throws SqlError (listing reads the item's stock, a SKU's price the item's SKUs in stock).
RunUndo::Request RunUndo::requestFor(const PushEntry& entry) {
    const QString numIid = QStringLiteral("num_iid=") + entry.numIid;
    switch (kind) {
    case PushKind::Stock: {
        Request request{kQuantityUpdateMethod,
                        {numIid, QStringLiteral("quantity=") + entry.newValue, QStringLiteral("type=1")}};
        // An entry with no SKU id addresses the item itself, so the parameter is left out instead
        // of being sent empty.
        if (!entry.skuId.isEmpty())
            request.lines << QStringLiteral("sku_id=") + entry.skuId;
        return request;
    }
    case PushKind::Price: {
        // The upload's own rule for the item's price, applied to the way back.
        const PriceRequestRow row{entry.numIid, entry.properties, priceUnits(entry.oldValue),
                                  priceUnits(entry.newValue)};
        // The counts matter only for a row with SKU properties; without them they stay empty and
        // the store is not read.
        InStockCounts counts;
        if (!row.properties.isEmpty())
            counts = InStockCountsOf(db, entry.numIid, account, PriceText(row.targetPrice));
        const PriceRequest call = BuildPriceRequest(row, counts);
        return {call.method, call.lines};
    }
    case PushKind::Listing:
        // The quantity is the sum over all of the item's rows in the store; coalesce turns the
        // null sum of an item with no rows into 0.
        return {listingTexts(ListingKind::Listing).method,
                {numIid, QStringLiteral("num=") +
                             scalarSql(db, QStringLiteral("select coalesce(sum(num),0) from TB_Object where num_iid=?"),
                                       {entry.numIid})
                                 .toString()}};
    case PushKind::Delisting: return {listingTexts(ListingKind::Delisting).method, {numIid}};
    }
    return {};
}

void RunUndo::sendNext() {
    if (!active)
        return;
    // Checked before completion: a cancel after the last answer but before this step still reports
    // the undo as not completed. The panel is already hidden by then.
    if (cancelled) {
        end(false);
        return;
    }
    if (done >= queue.size()) {
        state.setCaption(OperationState::TargetPanel, kUndoDoneCaption);
        state.hidePanel(OperationState::TargetPanel);
        end(true);
        return;
    }
    state.setCaption(OperationState::TargetPanel, QStringLiteral("正在撤销同步...(") +
                                                      QString::number(ProgressPercent(done, int(queue.size()))) +
                                                      QStringLiteral("%)"));
    WriteBack& w = queue[done];
    Request request;
    try {
        // Building the request may fail on a store read, so it comes before recordSending; such a
        // failure then leaves no journal entry for a request that never went out. The entry itself
        // is written before the send, so an interruption still leaves a trace.
        request = requestFor(w.sent);
        w.entry = PushJournal::recordSending(db, journalRun, w.sent);
    } catch (const SqlError& e) {
        state.hidePanel(OperationState::TargetPanel);
        showUnexpectedError(e.text());
        end(false);
        return;
    }
    method = request.method;
    chain->send(request.method, request.lines);
}

void RunUndo::answered() {
    if (done >= queue.size())
        return;
    const WriteBack& w = queue[done];
    try {
        // The store's new value and the journal's outcome share one transaction, so that they are
        // committed together. Stock and price touch the row of one SKU, a listing state all rows
        // of the item.
        Transaction transaction(db);
        if (kind == PushKind::Stock)
            runSql(db, QStringLiteral("update TB_Object set num=? where num_iid=? and sku_id=?"),
                   {w.sent.newValue.toLongLong(), w.sent.numIid, w.sent.skuId});
        else if (kind == PushKind::Price)
            runSql(db, QStringLiteral("update TB_Object set Price=? where num_iid=? and sku_id=?"),
                   {w.sent.newValue, w.sent.numIid, w.sent.skuId});
        else
            runSql(db, QStringLiteral("update TB_Object set approve_status=? where num_iid=?"),
                   {w.sent.newValue, w.sent.numIid});
        PushJournal::recordOutcome(db, w.entry, PushOutcome::Ok, QString());
        transaction.commit();
    } catch (const SqlError& e) {
        state.hidePanel(OperationState::TargetPanel);
        showUnexpectedError(e.text());
        end(false);
        return;
    }
    // Advanced only after the commit. Until then the failure handlers still find this request at
    // done.
    ++done;
    if (active)
        chain->scheduleNextStep();
}

// Notes the outcome on the entry that recordSending created for the current request. done is not
// advanced, so a failed request never counts as progress.
void RunUndo::journalFailure(PushOutcome outcome, const QString& detail) {
    if (done >= queue.size())
        return;
    try {
        PushJournal::recordOutcome(db, queue[done].entry, outcome, detail);
    } catch (const SqlError&) {
        // The entry stays pending, which reads as an unknown outcome; the failure's own message follows.
    }
}

// The check of active makes repeated calls harmless: several error paths end here and the chain
// may report its own end too, yet finished is emitted once per undo.
void RunUndo::end(bool completed) {
    if (!active)
        return;
    active = false;
    emit finished(completed);
}
