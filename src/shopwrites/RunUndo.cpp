/*
 * Takes a journaled run back by writing its old values to the shop again. start() reads the run's
 * entries into a queue, newest first, has the seller confirm it, then gives the queue to the undo
 * kind and lets a ShopWriteRun walk it without a list. Entries with a certain outcome go in by
 * themselves; those of unknown outcome need a tick. The kind has to accept the run in readRun()
 * before question() or the stock mode test can ask it for undoKind().
 */
#include "shopwrites/RunUndo.h"

#include "common/Dialogs.h"
#include "comparison/DoNotSyncMarks.h"
#include "store/SqlRun.h"

#include <QRegularExpression>
#include <QSet>

RunUndo::RunUndo(TaobaoSession& session, OperationState& operations, Dialogs& dialogs, QSqlDatabase db,
                 QObject* parent)
    : QObject(parent), dialogs(dialogs), db(db), kind(db) {
    // The moved db is the constructor's parameter, which hides the member; the member holds its
    // own copy for readRun(). The null list makes the run count through a queue.
    run = new ShopWriteRun(kind, session, operations, dialogs, std::move(db), nullptr, this);
    connect(run, &ShopWriteRun::finished, this, &RunUndo::finished);
}

bool RunUndo::readRun(qint64 runId, QString& account, QList<WriteBack>& queue) {
    QSqlQuery stored = runSql(db, QStringLiteral("select Kind, Account from TB_PushRun where RunId=?"), {runId});
    if (!stored.next() || !kind.takeBack(stored.value(0).toString()))
        return false;
    account = stored.value(1).toString();
    const QSet<QString> marks = ReadDoNotSyncMarks(db);
    // Descending order puts the latest write first: a SKU changed from 5 to 8 and then from 8 to 9
    // is queued as back to 8, then back to 5.
    QSqlQuery q = runSql(db,
                         QStringLiteral("select num_iid, sku_id, properties, outer_id, OldValue, NewValue, Mode, "
                                        "Outcome, RowId, Uniqid, CallNo from TB_PushEntry where RunId=? order by Uniqid desc"),
                         {runId});
    while (q.next()) {
        const QString outcome = q.value(7).toString();
        const bool certain = outcome == u"ok";
        // A pending entry never had its outcome recorded, so it counts as unknown. Other outcomes,
        // such as errors, left nothing to take back.
        if ((!certain && outcome != u"unknown" && outcome != u"pending") ||
            marks.contains(DoNotSyncKey(q.value(0).toString(), q.value(1).toString())))
            continue;
        WriteBack w;
        w.certain = certain;
        w.sent.numIid = q.value(0).toString();
        w.sent.skuId = q.value(1).toString();
        w.sent.properties = q.value(2).toString();
        w.sent.outerId = q.value(3).toString();
        // Old and new trade places: the value before the run becomes the value to send.
        w.sent.newValue = q.value(4).toString();
        w.sent.rowId = q.value(8).toLongLong();
        // CallNo 0 falls back to the entry's own Uniqid, so rows that went out together share one
        // number: entries 40, 41 and 42 with CallNo 0, 40 and 40 all give 40.
        w.runCall = q.value(10).toLongLong() != 0 ? q.value(10).toLongLong() : q.value(9).toLongLong();
        // What the run left: an increment added to what the shop had.
        const bool incremental =
            kind.undoKind() == PushKind::Stock && stockModeFromStored(q.value(6).toInt()) == StockMode::Incremental;
        // With 10 in stock and an increment of 5 the run left 15, so the undo goes from 15 to 10.
        // In other modes the stored new value is already what was left.
        w.sent.oldValue = incremental ? QString::number(q.value(4).toLongLong() + q.value(5).toLongLong())
                                      : q.value(5).toString();
        queue << w;
    }
    return true;
}

QString RunUndo::question(const QList<WriteBack>& queue, int certain, int uncertain) const {
    QSet<QString> items;
    for (const WriteBack& w : queue) {
        if (w.certain)
            items.insert(w.sent.numIid);
    }
    QString text;
    switch (kind.undoKind()) {
    case PushKind::Stock:
    case PushKind::Price:
        text = QStringLiteral("是否要撤销此次同步?\r\n将按同步前的%1写回 %2 个SKU(共 %3 个宝贝).")
                   .arg(kind.undoKind() == PushKind::Stock ? QStringLiteral("数量") : QStringLiteral("价格"))
                   .arg(certain)
                   .arg(items.size());
        break;
    case PushKind::Listing:
    case PushKind::Delisting:
        text = QStringLiteral("是否要撤销此次同步?\r\n将把 %1 个宝贝恢复为同步前的%2状态.")
                   .arg(items.size())
                   .arg(kind.undoKind() == PushKind::Listing ? QStringLiteral("上架") : QStringLiteral("下架"));
        break;
    }
    if (uncertain > 0)
        text += QStringLiteral("\r\n另有 %1 个结果未知的请求(见下),勾选的才会写回,请先到店铺核对.").arg(uncertain);
    return text;
}

bool RunUndo::confirmed(QList<WriteBack>& queue) {
    QStringList uncertainLines;
    QList<int> uncertainAt;
    for (int i = 0; i < queue.size(); ++i) {
        const PushEntry& e = queue[i].sent;
        if (queue[i].certain)
            continue;
        uncertainAt << i;
        // The pattern drops empty ids, so an item without a SKU shows no stray spaces.
        const QStringList names = QStringList{e.numIid, e.skuId, e.outerId}.filter(QRegularExpression(".+"));
        uncertainLines << QStringLiteral("%1: 写回 %2 (同步后应为 %3)").arg(names.join(u' '), e.newValue, e.oldValue);
    }
    const int certain = int(queue.size() - uncertainAt.size());
    if (uncertainAt.isEmpty())
        return dialogs.askYesNoSafe(question(queue, certain, 0));
    const std::optional<QList<int>> ticked =
        dialogs.askWithTicks(question(queue, certain, int(uncertainAt.size())), uncertainLines);
    if (!ticked)
        return false;
    for (int t : *ticked) {
        // Ticks count through the uncertain lines, not the queue. With queue entries 1 and 3
        // uncertain, tick 1 means entry 3.
        if (t >= 0 && t < uncertainAt.size())
            queue[uncertainAt[t]].certain = true;
    }
    queue.removeIf([](const WriteBack& w) { return !w.certain; });
    // A queue of nothing but unticked entries ends up empty, and no run is begun.
    return !queue.isEmpty();
}

bool RunUndo::start(qint64 runId) {
    if (!run->canStart())
        return false;
    QString account;
    QList<WriteBack> queue;
    try {
        if (!readRun(runId, account, queue))
            return false;
    } catch (const SqlError& e) {
        dialogs.showUnexpectedError(e.text());
        return false;
    }
    if (queue.isEmpty()) {
        dialogs.showWarning(QStringLiteral("此次同步没有可以撤销的记录."));
        return false;
    }
    // Another operation may have started while the question was open, so the first check no longer
    // holds.
    if (!confirmed(queue) || !run->canStart())
        return false;
    QList<UndoEntry> entries;
    for (const WriteBack& w : queue)
        entries << UndoEntry{w.sent, w.runCall};
    kind.setQueue(account, entries);
    return run->beginOverQueue(int(entries.size()), account,
                               QStringLiteral("店铺:") + account + QStringLiteral("\r\n正在撤销同步...(0%)"),
                               PushStarter::Undo);
}
