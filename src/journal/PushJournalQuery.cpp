/*
 * Reads the journal back in two shapes: runs with their outcome counts, and single requests, taken
 * from one run or searched across all of them. Each shape has one select text and one reader that
 * takes the columns by position, so a change to one must be matched in the other.
 * PushRunOutcomeText() turns a run's counts into the sentence shown to the seller.
 */
#include "journal/PushJournalQuery.h"

#include "journal/PushJournal.h"

#include "store/SqlRun.h"

namespace {
// The last column numbers the calls among the selected rows of each run, from 1. The first row of
// a call has CallNo 0 and ranks under its own Uniqid, and the others rank under that same id.
// Entries 7, 8 and 9 with CallNo 0, 7 and 0 rank by 7, 7 and 9, giving calls 1, 1 and 2.
const QString kEntryColumns = QStringLiteral(
    "select r.StartTime,r.Kind,e.num_iid,e.sku_id,e.outer_id,e.OldValue,e.NewValue,e.Mode,e.Outcome,e.Detail,"
    "e.SentTime,e.AnsweredTime,"
    "dense_rank() over (partition by e.RunId order by coalesce(nullif(e.CallNo,0),e.Uniqid)) "
    "from TB_PushEntry e join TB_PushRun r on r.RunId=e.RunId ");

QList<PushEntryRow> readEntries(QSqlQuery q) {
    QList<PushEntryRow> rows;
    while (q.next()) {
        PushEntryRow row;
        row.runStartTime = q.value(0).toString();
        row.kind = q.value(1).toString();
        row.numIid = q.value(2).toString();
        row.skuId = q.value(3).toString();
        row.outerId = q.value(4).toString();
        row.oldValue = q.value(5).toString();
        row.newValue = q.value(6).toString();
        row.mode = stockModeFromStored(q.value(7).toInt());
        row.outcome = q.value(8).toString();
        row.detail = q.value(9).toString();
        row.sentTime = q.value(10).toString();
        row.answeredTime = q.value(11).toString();
        row.call = q.value(12).toInt();
        rows << row;
    }
    return rows;
}

// A typed text as a literal part of a LIKE pattern.
QString likeContaining(const QString& text) {
    QString escaped = text;
    // The backslash must be doubled first, or the ones put before % and _ would be doubled too.
    // "5%_a" becomes "5\%\_a", which works only in a query that names the backslash as its escape
    // character.
    escaped.replace(u'\\', QStringLiteral("\\\\")).replace(u'%', QStringLiteral("\\%")).replace(u'_', QStringLiteral("\\_"));
    return u'%' + escaped + u'%';
}
} // namespace

namespace {
QList<PushRunSummary> readRuns(QSqlQuery q) {
    QList<PushRunSummary> runs;
    while (q.next()) {
        runs << PushRunSummary{q.value(0).toLongLong(), q.value(1).toString(), q.value(2).toString(),
                               q.value(3).toString(), q.value(4).toString(), q.value(5).toInt(),
                               q.value(6).toInt(), q.value(7).toInt()};
    }
    return runs;
}

// A comparison yields 1 or 0, so each sum counts matches: ok, ok and pending give 2, 0 and 1. The
// left join keeps a run without entries, whose null sums become 0. `where` goes in ahead of the
// grouping and must be empty or a whole clause with its values bound.
QString runsWithCounts(const QString& where) {
    return QStringLiteral("select r.RunId,r.StartTime,r.Kind,r.Account,r.StartedBy,"
                          "coalesce(sum(e.Outcome='ok'),0),coalesce(sum(e.Outcome='error'),0),"
                          "coalesce(sum(e.Outcome in ('unknown','pending')),0) "
                          "from TB_PushRun r left join TB_PushEntry e on e.RunId=r.RunId ") +
           where + QStringLiteral(" group by r.RunId order by r.RunId desc");
}
} // namespace

QList<PushRunSummary> ReadPushRuns(const QSqlDatabase& db) {
    return readRuns(runSql(db, runsWithCounts(QString())));
}

std::optional<PushRunSummary> ReadPushRun(const QSqlDatabase& db, qint64 run) {
    // Because of the grouping, an id without a run gives no row at all, not a row of zeros, so an
    // empty list means there is no such run.
    const QList<PushRunSummary> runs = readRuns(runSql(db, runsWithCounts(QStringLiteral("where r.RunId=?")), {run}));
    return runs.isEmpty() ? std::nullopt : std::optional<PushRunSummary>(runs.first());
}

QString PushRunOutcomeText(const PushRunSummary& run) {
    const bool undo = run.startedBy == u"undo";
    const auto is = [&run](PushKind kind) { return run.kind == PushJournal::kindText(kind); };
    QString done;
    if (is(PushKind::Listing) || is(PushKind::Delisting)) {
        const QString verb = is(PushKind::Listing) ? QStringLiteral("上架") : QStringLiteral("下架");
        done = (undo ? QStringLiteral("撤销同步: 已") : QStringLiteral("已")) + verb +
               QStringLiteral(" %1 个宝贝").arg(run.ok);
    } else {
        // Whatever is not a listing, delisting or price run is worded as stock.
        const QString what = is(PushKind::Price) ? QStringLiteral("价格") : QStringLiteral("库存");
        done = (undo ? QStringLiteral("已撤销 %1 个SKU的") : QStringLiteral("已上传 %1 个SKU的")).arg(run.ok) + what;
    }
    // Zero counts are left out: a stock run with 5 ok, 0 failed and 2 unknown reads "已上传 5
    // 个SKU的库存, 2 个结果未知".
    if (run.failed > 0)
        done += QStringLiteral(", %1 个失败").arg(run.failed);
    if (run.unknown > 0)
        done += QStringLiteral(", %1 个结果未知").arg(run.unknown);
    return done;
}

QList<PushEntryRow> ReadPushEntries(const QSqlDatabase& db, qint64 run) {
    return readEntries(runSql(db, kEntryColumns + QStringLiteral("where e.RunId=? order by e.Uniqid"), {run}));
}

QList<PushEntryRow> SearchPushEntries(const QSqlDatabase& db, const QString& text) {
    // An empty text gives "%%", which matches any entry whose item id or merchant code is not
    // null.
    const QString pattern = likeContaining(text);
    return readEntries(runSql(db,
                              kEntryColumns + QStringLiteral("where e.num_iid like ? escape '\\' or e.outer_id like ? "
                                                             "escape '\\' order by e.RunId desc, e.Uniqid"),
                              {pattern, pattern}));
}
