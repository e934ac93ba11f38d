#include "journal/RunUndo.h"

#include "common/AppInfo.h"
#include "common/Dialogs.h"
#include "comparison/DoNotSyncMarks.h"
#include "listing/ListingRun.h"
#include "store/SqlRun.h"
#include "taobao/ResponseParsing.h"
#include "upload/StockUpload.h"

#include <QSet>

RunUndo::RunUndo(TaobaoSession& app, OperationState& state, QSqlDatabase db, QObject* parent)
    : QObject(parent), state(state), db(std::move(db)) {
    chain = new ApiRequestChain(
        app, state, ShopWriteFlow(kUndoFailureText, PlatformErrorPolicy::Report, TransportErrorPolicy::Report), this);
    ApiFlowHandlers handlers;
    handlers.response = [this](const QString&, const QVariant&) { answered(); };
    handlers.acceptsAnswer = [this](const QString& text) { return IsWellFormedAnswer(text, AnswerElementName(method)); };
    handlers.platformError = [this](const QString& errorText, const QVariant&) {
        journalFailure(PushOutcome::Error, errorText);
        return false;
    };
    handlers.transportError = [this](QNetworkReply::NetworkError, const QVariant&) {
        journalFailure(PushOutcome::Unknown, QStringLiteral("网络错误"));
        return false;
    };
    handlers.step = [this] { sendNext(); };
    handlers.ended = [this](ChainEnd) { end(false); };
    chain->setHandlers(std::move(handlers));
    // "取消" hides the panel: no further request, even when the refresh it starts clears the cancel
    // before the next tick. The undo hides the panel itself only as it ends.
    connect(&state, &OperationState::panelHidden, this, [this](int panel) {
        if (active && panel == OperationState::TargetPanel)
            cancelled = true;
    });
}

bool RunUndo::canUndo(const QString& storedKind) {
    return storedKind == PushJournal::kindText(PushKind::Stock) ||
           storedKind == PushJournal::kindText(PushKind::Listing) ||
           storedKind == PushJournal::kindText(PushKind::Delisting);
}

// The run's accepted requests, each turned into what takes it back. Throws SqlError.
bool RunUndo::readRun(qint64 runId, QString& account, int& unknown) {
    QSqlQuery run = runSql(db, QStringLiteral("select Kind, Account from TB_PushRun where RunId=?"), {runId});
    if (!run.next() || !canUndo(run.value(0).toString()))
        return false;
    const QString runKind = run.value(0).toString();
    account = run.value(1).toString();
    if (runKind == PushJournal::kindText(PushKind::Stock)) {
        kind = PushKind::Stock;
        method = kQuantityUpdateMethod;
    } else {
        const bool wasListing = runKind == PushJournal::kindText(PushKind::Listing);
        kind = wasListing ? PushKind::Delisting : PushKind::Listing;
        method = listingTexts(wasListing ? ListingKind::Delisting : ListingKind::Listing).method;
    }
    const QSet<QString> marks = ReadDoNotSyncMarks(db);
    QSqlQuery q = runSql(db,
                         QStringLiteral("select num_iid, sku_id, properties, outer_id, OldValue, NewValue, Mode, "
                                        "Outcome from TB_PushEntry where RunId=? order by Uniqid"),
                         {runId});
    queue.clear();
    unknown = 0;
    while (q.next()) {
        const QString outcome = q.value(7).toString();
        if (outcome == u"unknown" || outcome == u"pending")
            ++unknown;
        if (outcome != u"ok" || marks.contains(DoNotSyncKey(q.value(0).toString(), q.value(1).toString())))
            continue;
        WriteBack w;
        w.sent.numIid = q.value(0).toString();
        w.sent.skuId = q.value(1).toString();
        w.sent.properties = q.value(2).toString();
        w.sent.outerId = q.value(3).toString();
        w.sent.newValue = q.value(4).toString();
        // What the run left: an increment added to what the shop had.
        const bool incremental = kind == PushKind::Stock && q.value(6).toInt() == 1;
        w.sent.oldValue = incremental ? QString::number(q.value(4).toLongLong() + q.value(5).toLongLong())
                                      : q.value(5).toString();
        queue << w;
    }
    return true;
}

QString RunUndo::question(int unknown) const {
    QSet<QString> items;
    for (const WriteBack& w : queue)
        items.insert(w.sent.numIid);
    QString text = kind == PushKind::Stock
                       ? QStringLiteral("是否要撤销此次同步?\r\n将按同步前的数量写回 %1 个SKU(共 %2 个宝贝).")
                             .arg(queue.size())
                             .arg(items.size())
                       : QStringLiteral("是否要撤销此次同步?\r\n将把 %1 个宝贝恢复为同步前的%2状态.")
                             .arg(items.size())
                             .arg(kind == PushKind::Listing ? QStringLiteral("上架") : QStringLiteral("下架"));
    if (unknown > 0)
        text += QStringLiteral("\r\n另有 %1 个结果未知的请求不会写回,请先到店铺核对.").arg(unknown);
    return text;
}

bool RunUndo::start(qint64 runId) {
    if (active || state.isBusy() || state.isCountingDown())
        return false;
    QString account;
    int unknown = 0;
    try {
        if (!readRun(runId, account, unknown))
            return false;
    } catch (const SqlError& e) {
        showUnexpectedError(e.text());
        return false;
    }
    if (queue.isEmpty()) {
        showWarning(QStringLiteral("此次同步没有可以撤销的成功记录."));
        return false;
    }
    if (!askYesNo(question(unknown)) || state.isBusy())
        return false;

    done = 0;
    cancelled = false;
    active = true;
    state.beginOperation(OperationState::TargetPanel,
                         QStringLiteral("店铺:") + account + QStringLiteral("\r\n正在撤销同步...(0%)"));
    try {
        journalRun = PushJournal::beginRun(db, kind, account, PushStarter::Undo, state.runStartTime());
    } catch (const SqlError& e) {
        state.hidePanel(OperationState::TargetPanel);
        showUnexpectedError(e.text());
        end(false);
        return false;
    }
    sendNext();
    return true;
}

// Throws SqlError (listing reads the item's stock).
QStringList RunUndo::requestLines(const PushEntry& entry) {
    QStringList lines{QStringLiteral("num_iid=") + entry.numIid};
    if (kind == PushKind::Stock) {
        lines << QStringLiteral("quantity=") + entry.newValue << QStringLiteral("type=1");
        if (!entry.skuId.isEmpty())
            lines << QStringLiteral("sku_id=") + entry.skuId;
    } else if (kind == PushKind::Listing) {
        lines << QStringLiteral("num=") +
                     scalarSql(db, QStringLiteral("select coalesce(sum(num),0) from TB_Object where num_iid=?"),
                               {entry.numIid})
                         .toString();
    }
    return lines;
}

void RunUndo::sendNext() {
    if (!active)
        return;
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
    QStringList lines;
    try {
        lines = requestLines(w.sent);
        w.entry = PushJournal::recordSending(db, journalRun, w.sent);
    } catch (const SqlError& e) {
        state.hidePanel(OperationState::TargetPanel);
        showUnexpectedError(e.text());
        end(false);
        return;
    }
    chain->send(method, lines);
}

void RunUndo::answered() {
    if (done >= queue.size())
        return;
    const WriteBack& w = queue[done];
    try {
        Transaction transaction(db);
        if (kind == PushKind::Stock)
            runSql(db, QStringLiteral("update TB_Object set num=? where num_iid=? and sku_id=?"),
                   {w.sent.newValue.toLongLong(), w.sent.numIid, w.sent.skuId});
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
    ++done;
    if (active)
        chain->scheduleNextStep();
}

void RunUndo::journalFailure(PushOutcome outcome, const QString& detail) {
    if (done >= queue.size())
        return;
    try {
        PushJournal::recordOutcome(db, queue[done].entry, outcome, detail);
    } catch (const SqlError&) {
        // The entry stays pending, which reads as an unknown outcome; the failure's own message follows.
    }
}

void RunUndo::end(bool completed) {
    if (!active)
        return;
    active = false;
    emit finished(completed);
}
