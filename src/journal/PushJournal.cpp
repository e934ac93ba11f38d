/*
 * Keeps runs in TB_PushRun and their requests in TB_PushEntry, and gives the captions for the
 * stored words. A push calls beginRun() once, then recordSending() before each request and
 * recordOutcome() with the id that returned. The recording calls open no transaction of their own,
 * which lets a caller commit an outcome together with its store update. The words for kinds and
 * outcomes are compared again in queries and captions, so changing one would cut off the rows
 * already stored.
 */
#include "journal/PushJournal.h"

#include "common/Clock.h"
#include "store/SqlRun.h"

namespace {
// One switch for the whole process, tested by the three recording calls but not by pruneRuns().
// Change it only between runs: an entry recorded under run id 0 would belong to no run.
bool recording = true;
} // namespace

void PushJournal::setRecording(bool on) {
    recording = on;
}

QString PushJournal::kindText(PushKind kind) {
    switch (kind) {
    case PushKind::Stock:
        return QStringLiteral("stock");
    case PushKind::Price:
        return QStringLiteral("price");
    case PushKind::Listing:
        return QStringLiteral("listing");
    case PushKind::Delisting:
        return QStringLiteral("delisting");
    }
    return {};
}

bool PushJournal::canUndo(const QString& storedKind) {
    // An unknown or empty word matches none of these and is refused. The list is written by hand,
    // so a new kind cannot be undone until it is added here.
    for (PushKind kind : {PushKind::Stock, PushKind::Price, PushKind::Listing, PushKind::Delisting}) {
        if (storedKind == kindText(kind))
            return true;
    }
    return false;
}

QString PushJournal::outcomeText(PushOutcome outcome) {
    switch (outcome) {
    case PushOutcome::Pending:
        return QStringLiteral("pending");
    case PushOutcome::Ok:
        return QStringLiteral("ok");
    case PushOutcome::Error:
        return QStringLiteral("error");
    case PushOutcome::Unknown:
        return QStringLiteral("unknown");
    }
    return {};
}

qint64 PushJournal::beginRun(const QSqlDatabase& db, PushKind kind, const QString& account, PushStarter starter,
                             const QString& startTime) {
    if (!recording)
        return 0;
    // The word matters beyond its caption: ReadOpenDoubts() skips runs stored as "undo".
    const QString startedBy = starter == PushStarter::Plan   ? QStringLiteral("plan")
                              : starter == PushStarter::Undo ? QStringLiteral("undo")
                                                             : QStringLiteral("click");
    QSqlQuery q = runSql(db, QStringLiteral("insert into TB_PushRun(StartTime,Kind,Account,StartedBy) values(?,?,?,?)"),
                         {startTime, kindText(kind), account, startedBy});
    return q.lastInsertId().toLongLong();
}

qint64 PushJournal::recordSending(const QSqlDatabase& db, qint64 run, const PushEntry& e) {
    if (!recording)
        return 0;
    qint64 id = 0;
    // The entry is pending from its insertion until recordOutcome() replaces the word. In a call
    // of several rows the first must be recorded first, because the others carry its id in CallNo.
    runPrepared(db,
                QStringLiteral("insert into TB_PushEntry(RunId,num_iid,sku_id,properties,outer_id,OldValue,"
                               "NewValue,Mode,Outcome,SentTime,CallNo,RowId) values(?,?,?,?,?,?,?,?,'pending',?,?,?)"),
                {run, e.numIid, e.skuId, e.properties, e.outerId, e.oldValue, e.newValue, storedStockMode(e.mode),
                 Clock::storedTimeText(Clock::now()), e.callOf, e.rowId},
                &id);
    return id;
}

void PushJournal::recordOutcome(const QSqlDatabase& db, qint64 entry, PushOutcome outcome, const QString& detail) {
    if (!recording)
        return;
    runPrepared(db, QStringLiteral("update TB_PushEntry set Outcome=?,Detail=?,AnsweredTime=? where Uniqid=?"),
                {outcomeText(outcome), detail, Clock::storedTimeText(Clock::now()), entry});
}

int PushJournal::pruneRuns(const QSqlDatabase& db, int days, const QDateTime& now) {
    // StartTime is compared as text, which follows time only if beginRun() was given the same
    // storedTimeText() form. With 30 days and a `now` on 2024/03/31 the limit falls on 2024/03/01,
    // and a run at exactly that moment is kept.
    const QString limit = Clock::storedTimeText(now.addDays(-days));
    Transaction transaction(db);
    // Entries go first because they are found through their runs; in the other order the subquery
    // would find nothing and the entries would be left behind.
    runSql(db, QStringLiteral("delete from TB_PushEntry where RunId in (select RunId from TB_PushRun where StartTime<?)"),
           {limit});
    const int runs = runSql(db, QStringLiteral("delete from TB_PushRun where StartTime<?"), {limit}).numRowsAffected();
    transaction.commit();
    return runs;
}

QString PushKindCaption(const QString& storedKind) {
    if (storedKind == u"stock")
        return QStringLiteral("上传库存");
    if (storedKind == u"price")
        return QStringLiteral("更新价格");
    if (storedKind == u"listing")
        return QStringLiteral("商品上架");
    if (storedKind == u"delisting")
        return QStringLiteral("商品下架");
    // A word without a caption is shown as stored instead of being hidden.
    return storedKind;
}

QString PushOutcomeCaption(const QString& storedOutcome) {
    if (storedOutcome == u"ok")
        return QStringLiteral("成功");
    if (storedOutcome == u"error")
        return QStringLiteral("失败");
    // A request still pending when nobody is waiting for it any more: the program ended under it.
    if (storedOutcome == u"unknown" || storedOutcome == u"pending")
        return QStringLiteral("结果未知");
    return storedOutcome;
}

QString PushStarterCaption(const QString& storedStarter) {
    if (storedStarter == u"plan")
        return QStringLiteral("同步计划");
    if (storedStarter == u"undo")
        return QStringLiteral("撤销");
    // Unlike the two captions above, this one has no fallback to the stored word: "click" and
    // anything unknown read as started by hand.
    return QStringLiteral("手动");
}
