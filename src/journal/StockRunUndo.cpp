/*
 * Writes the quantities from before a stock run back to the shop, one request at a time. start
 * collects the accepted entries, asks, opens a journal run and calls sendNext; answered then
 * stores the restored quantity, advances done and schedules the next step, which leads back to
 * sendNext. done is both the progress count and the index of the current request, so it moves only
 * once store and journal are written. Errors leave through end, which reports each started undo
 * once.
 */
#include "journal/StockRunUndo.h"

#include "common/AppInfo.h"
#include "common/Dialogs.h"
#include "comparison/DoNotSyncMarks.h"
#include "journal/PushJournal.h"
#include "store/SqlRun.h"
#include "taobao/ResponseParsing.h"
#include "upload/StockUpload.h"

#include <QSet>

StockRunUndo::StockRunUndo(TaobaoSession& app, OperationState& state, QSqlDatabase db, QObject* parent)
    : QObject(parent), state(state), db(std::move(db)) {
    chain = new ApiRequestChain(
        app, state, ShopWriteFlow(kUndoFailureText, PlatformErrorPolicy::Report, TransportErrorPolicy::Report), this);
    // One method serves all requests of this class, so the expected element name is worked out
    // once and captured by value.
    const QString answer = AnswerElementName(kQuantityUpdateMethod);
    ApiFlowHandlers handlers;
    handlers.response = [this](const QString&, const QVariant&) { answered(); };
    handlers.acceptsAnswer = [answer](const QString& text) { return IsWellFormedAnswer(text, answer); };
    // An error reported by the platform is recorded as Error. A transport error leaves open
    // whether the request took effect, so it becomes Unknown.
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
}

bool StockRunUndo::start(qint64 runId) {
    if (active || state.isBusy() || state.isCountingDown())
        return false;
    QString account;
    int unknown = 0;
    // Collected in locals; the members change only after the user agrees, so a refused or declined
    // start leaves them as they were.
    QList<WriteBack> writes;
    try {
        QSqlQuery run = runSql(db, QStringLiteral("select Kind, Account from TB_PushRun where RunId=?"), {runId});
        if (!run.next() || run.value(0).toString() != PushJournal::kindText(PushKind::Stock))
            return false;
        account = run.value(1).toString();
        const QSet<QString> marks = ReadDoNotSyncMarks(db);
        QSqlQuery q = runSql(db,
                             QStringLiteral("select num_iid, sku_id, properties, outer_id, OldValue, NewValue, Mode, "
                                            "Outcome from TB_PushEntry where RunId=? order by Uniqid"),
                             {runId});
        while (q.next()) {
            const QString outcome = q.value(7).toString();
            // Counted before the mark check below, so the number in the question includes
            // uncertain requests of SKUs marked as not to be synchronised.
            if (outcome == u"unknown" || outcome == u"pending")
                ++unknown;
            if (outcome != u"ok" || marks.contains(DoNotSyncKey(q.value(0).toString(), q.value(1).toString())))
                continue;
            const bool incremental = q.value(6).toInt() == 1;
            const qint64 before = q.value(4).toLongLong();
            // For an increment the recorded new value is only the difference: 10 before and -3
            // sent means the run left 7. The request sends 10; the 7 serves as the old value of
            // the undo's journal entry.
            const qint64 after = incremental ? before + q.value(5).toLongLong() : q.value(5).toLongLong();
            writes << WriteBack{0, q.value(0).toString(), q.value(1).toString(), q.value(2).toString(),
                                q.value(3).toString(), q.value(4).toString(), QString::number(after)};
        }
    } catch (const SqlError& e) {
        showUnexpectedError(e.text());
        return false;
    }
    if (writes.isEmpty()) {
        showWarning(QStringLiteral("此次同步没有可以撤销的成功记录."));
        return false;
    }
    // Distinct items for the question: three SKUs of one item count as 3 SKUs and 1 item.
    QSet<QString> items;
    for (const WriteBack& w : writes)
        items.insert(w.numIid);
    QString question = QStringLiteral("是否要撤销此次同步?\r\n将按同步前的数量写回 %1 个SKU(共 %2 个宝贝).")
                           .arg(writes.size())
                           .arg(items.size());
    if (unknown > 0)
        question += QStringLiteral("\r\n另有 %1 个结果未知的请求不会写回,请先到店铺核对.").arg(unknown);
    if (!askYesNo(question))
        return false;
    // Another operation may have started while the question was open.
    if (state.isBusy())
        return false;

    queue = writes;
    done = 0;
    active = true;
    state.beginOperation(OperationState::TargetPanel,
                         QStringLiteral("店铺:") + account + QStringLiteral("\r\n正在撤销同步...(0%)"));
    try {
        journalRun = PushJournal::beginRun(db, PushKind::Stock, account, PushStarter::Undo, state.runStartTime());
    } catch (const SqlError& e) {
        state.hidePanel(OperationState::TargetPanel);
        showUnexpectedError(e.text());
        // active is already set, so listeners receive finished(false) in addition to the false
        // returned here.
        end(false);
        return false;
    }
    sendNext();
    return true;
}

void StockRunUndo::sendNext() {
    if (!active)
        return;
    // Reached by the step after the last answer, when done equals the queue's size. This is the
    // one place that reports completion.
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
    // The reverse of the run's own entry: old is what the run left, new is the quantity going
    // back.
    PushEntry entry{w.numIid, w.skuId, w.properties, w.outerId, w.current, w.quantity, 0};
    try {
        // Recorded before the request leaves, so one that never gets an answer still shows in the
        // journal. The returned id is kept in the queue for answered and journalFailure.
        w.entry = PushJournal::recordSending(db, journalRun, entry);
    } catch (const SqlError& e) {
        state.hidePanel(OperationState::TargetPanel);
        showUnexpectedError(e.text());
        end(false);
        return;
    }
    QStringList lines{QStringLiteral("num_iid=") + w.numIid, QStringLiteral("quantity=") + w.quantity,
                      QStringLiteral("type=1")};
    // Left out for an item without SKUs, whose quantity belongs to the item itself.
    if (!w.skuId.isEmpty())
        lines << QStringLiteral("sku_id=") + w.skuId;
    chain->send(kQuantityUpdateMethod, lines);
}

// Puts the quantity into the store only once the shop has accepted it, in the same transaction as
// the entry's Ok outcome.
void StockRunUndo::answered() {
    if (done >= queue.size())
        return;
    const WriteBack& w = queue[done];
    try {
        Transaction transaction(db);
        runSql(db, QStringLiteral("update TB_Object set num=? where num_iid=? and sku_id=?"),
               {w.quantity.toLongLong(), w.numIid, w.skuId});
        PushJournal::recordOutcome(db, w.entry, PushOutcome::Ok, QString());
        transaction.commit();
    } catch (const SqlError& e) {
        state.hidePanel(OperationState::TargetPanel);
        showUnexpectedError(e.text());
        end(false);
        return;
    }
    ++done;
    // Nothing further is scheduled if the undo has ended in the meantime.
    if (active)
        chain->scheduleNextStep();
}

// Works on the entry at done, which is still the failed request because only answered advances it.
void StockRunUndo::journalFailure(PushOutcome outcome, const QString& detail) {
    if (done >= queue.size())
        return;
    try {
        PushJournal::recordOutcome(db, queue[done].entry, outcome, detail);
    } catch (const SqlError&) {
        // The entry stays pending, which reads as an unknown outcome; the failure's own message follows.
    }
}

// active is cleared before the signal, so a slot connected to finished already sees running() as
// false, and a second call does nothing.
void StockRunUndo::end(bool completed) {
    if (!active)
        return;
    active = false;
    emit finished(completed);
}
