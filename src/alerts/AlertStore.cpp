/*
 * Keeps alerts, their sends to robots and the counts of failed cycles in three tables. record()
 * folds a repeat into the last alert or inserts a new one with a pending send per robot.
 * claimDue() then reserves due sends for one process, and delivered(), notDelivered() or
 * switchedOff() settles each. A claim is nothing but a later NextMs on a row still pending, so an
 * abandoned send falls due again by itself, and nextDueMs() tells the caller when to look.
 */
#include "alerts/AlertStore.h"

#include "alerts/AlertSettings.h"
#include "store/SqlRun.h"

#include <QSqlQuery>
#include <QVariant>

namespace {
constexpr qint64 kMsPerMinute = 60 * 1000;
// One day, counted from when the alert was raised and not from its first attempt.
constexpr qint64 kGiveUpAfterMs = 24 * 60 * kMsPerMinute;

// alertOf reads these columns by position, so a change of order here must be made there too.
const QString kAlertColumns = QStringLiteral(
    "AlertId, Kind, Account, RaisedMs, LastMs, Title, Details, RunId, Repeats, RepeatsBefore, IsRead");

Alert alertOf(const QSqlQuery& query) {
    Alert alert;
    alert.id = query.value(0).toLongLong();
    AlertKindFromWord(query.value(1).toString(), &alert.draft.kind);
    alert.draft.account = query.value(2).toString();
    alert.raised = QDateTime::fromMSecsSinceEpoch(query.value(3).toLongLong());
    alert.lastRepeat = QDateTime::fromMSecsSinceEpoch(query.value(4).toLongLong());
    alert.draft.title = query.value(5).toString();
    alert.draft.details = query.value(6).toString();
    alert.draft.journalRun = query.value(7).toLongLong();
    alert.repeats = query.value(8).toInt();
    alert.repeatsBefore = query.value(9).toInt();
    alert.read = query.value(10).toBool();
    return alert;
}

// The last alert of the kind and account, whether folded into or not.
std::optional<Alert> lastOfKind(const QSqlDatabase& db, const AlertDraft& draft) {
    QSqlQuery query = runSql(db,
                             QStringLiteral("select %1 from TB_Alert where Kind=? and Account=? "
                                            "order by AlertId desc limit 1")
                                 .arg(kAlertColumns),
                             {AlertKindWord(draft.kind), draft.account});
    if (!query.next())
        return std::nullopt;
    return alertOf(query);
}
} // namespace

// `attempts` includes the one that just failed: 1 gives 30 seconds, 6 gives 30 minutes, and 7 or
// more an hour. The first six delays add up to 48.5 minutes. At an age of 23.5 hours the hourly
// delay would end at 24.5 hours, past the limit, so nothing is returned and the caller gives up.
std::optional<qint64> NextAttemptDelayMs(int attempts, qint64 alertAgeMs) {
    static const qint64 steps[] = {30 * 1000, kMsPerMinute, 2 * kMsPerMinute, 5 * kMsPerMinute,
                                   10 * kMsPerMinute, 30 * kMsPerMinute};
    const qint64 delay = attempts >= 1 && attempts <= 6 ? steps[attempts - 1] : 60 * kMsPerMinute;
    if (alertAgeMs + delay > kGiveUpAfterMs)
        return std::nullopt;
    return delay;
}

RecordedAlert AlertStore::record(const QSqlDatabase& db, const AlertDraft& draft, const QDateTime& now,
                                 int quietMinutes, const QList<RobotKind>& robots) {
    // The alert and its sends are written in one transaction, so an alert is not committed without
    // them.
    Transaction tx(db);
    const std::optional<Alert> last = lastOfKind(db, draft);
    const qint64 nowMs = now.toMSecsSinceEpoch();
    // The quiet period runs from when the alert was raised, not from its last repeat, so steady
    // repeats cannot extend it. With 30 minutes and an alert at 10:00, repeats at 10:10 and 10:29
    // fold, and one at 10:30 becomes a new alert with repeatsBefore 2. Zero minutes folds not even
    // a repeat in the same millisecond, and a test message is always new.
    if (last && draft.kind != AlertKind::Test && nowMs - last->raised.toMSecsSinceEpoch() < quietMinutes * kMsPerMinute) {
        runSql(db, QStringLiteral("update TB_Alert set Repeats=Repeats+1, LastMs=? where AlertId=?"),
               {nowMs, last->id});
        tx.commit();
        RecordedAlert folded{*last, true};
        // `last` was read before the update, so the same changes are made to the copy to match the
        // row.
        folded.alert.repeats += 1;
        folded.alert.lastRepeat = now;
        return folded;
    }
    Alert alert;
    alert.draft = draft;
    alert.raised = now;
    alert.lastRepeat = now;
    alert.repeatsBefore = last ? last->repeats : 0;
    // Only the row gets the shortened title and details; the returned alert keeps them whole.
    // Robots are sent the row's text, because deliverDue reads the alert back by its id.
    runSql(db,
           QStringLiteral("insert into TB_Alert(Kind, Account, RaisedMs, LastMs, Title, Details, RunId, Repeats, "
                          "RepeatsBefore, IsRead) values(?,?,?,?,?,?,?,0,?,0)"),
           {AlertKindWord(draft.kind), draft.account, nowMs, nowMs, draft.title.left(256), draft.details.left(4000),
            draft.journalRun, alert.repeatsBefore});
    // The id must be read before the sends are inserted, as each of those inserts replaces the
    // connection's last row id.
    alert.id = scalarSql(db, QStringLiteral("select last_insert_rowid()")).toLongLong();
    // NextMs is the time of raising, so the sends are due at once.
    for (RobotKind robot : robots)
        runSql(db,
               QStringLiteral("insert into TB_AlertSend(AlertId, Robot, State, Attempts, NextMs, LastError) "
                              "values(?,?,'pending',0,?,'')"),
               {alert.id, RobotWord(robot), nowMs});
    tx.commit();
    return {alert, false};
}

std::optional<Alert> AlertStore::alert(const QSqlDatabase& db, qint64 id) {
    QSqlQuery query =
        runSql(db, QStringLiteral("select %1 from TB_Alert where AlertId=?").arg(kAlertColumns), {id});
    if (!query.next())
        return std::nullopt;
    return alertOf(query);
}

QList<Alert> AlertStore::newest(const QSqlDatabase& db, int limit) {
    QSqlQuery query = runSql(
        db, QStringLiteral("select %1 from TB_Alert order by AlertId desc limit ?").arg(kAlertColumns), {limit});
    QList<Alert> alerts;
    while (query.next())
        alerts.append(alertOf(query));
    return alerts;
}

int AlertStore::unreadCount(const QSqlDatabase& db) {
    return scalarSql(db, QStringLiteral("select count(*) from TB_Alert where IsRead=0")).toInt();
}

void AlertStore::markAllRead(const QSqlDatabase& db) {
    runSql(db, QStringLiteral("update TB_Alert set IsRead=1 where IsRead=0"));
}

QList<AlertSendState> AlertStore::sendsOf(const QSqlDatabase& db, qint64 alertId) {
    QSqlQuery query = runSql(
        db, QStringLiteral("select Robot, State, Attempts, LastError from TB_AlertSend where AlertId=? order by SendId"),
        {alertId});
    QList<AlertSendState> sends;
    while (query.next()) {
        // A row whose robot word is unknown is left out of the list.
        const std::optional<RobotKind> robot = RobotFromWord(query.value(0).toString());
        if (robot)
            sends.append({*robot, query.value(1).toString(), query.value(2).toInt(), query.value(3).toString()});
    }
    return sends;
}

// Reads the due rows first and then claims each by an update that repeats the NextMs it read. Say
// NextMs is 1000, now is 5000 and the lease 60000: the first process moves it to 65000, and a
// second one still looking for 1000 changes no row and skips the send. The returned attempt count
// is one above the value read, matching what the update writes.
QList<AlertSend> AlertStore::claimDue(const QSqlDatabase& db, qint64 nowMs, qint64 leaseMs) {
    QSqlQuery due = runSql(db,
                           QStringLiteral("select SendId, AlertId, Robot, Attempts, NextMs from TB_AlertSend "
                                          "where State='pending' and NextMs<=? order by SendId"),
                           {nowMs});
    struct Candidate {
        AlertSend send;
        // The due time as read; the claim succeeds only while the row still holds it.
        qint64 nextMs;
    };
    QList<Candidate> candidates;
    while (due.next()) {
        const std::optional<RobotKind> robot = RobotFromWord(due.value(2).toString());
        if (robot)
            candidates.append({{due.value(0).toLongLong(), due.value(1).toLongLong(), *robot, due.value(3).toInt() + 1},
                               due.value(4).toLongLong()});
    }
    // Ends the select, so the updates below do not run while it is still open on the same
    // connection.
    due.finish();
    QList<AlertSend> claimed;
    for (const Candidate& candidate : candidates) {
        // Only one process sees its update change the row: the other's condition no longer holds.
        const QSqlQuery claim = runSql(db,
                                       QStringLiteral("update TB_AlertSend set NextMs=?, Attempts=Attempts+1 "
                                                      "where SendId=? and State='pending' and NextMs=?"),
                                       {nowMs + leaseMs, candidate.send.id, candidate.nextMs});
        if (claim.numRowsAffected() == 1)
            claimed.append(candidate.send);
    }
    return claimed;
}

// The error text is cleared so that an earlier failed attempt's reason does not stay beside a
// delivered send.
void AlertStore::delivered(const QSqlDatabase& db, qint64 sendId) {
    runSql(db, QStringLiteral("update TB_AlertSend set State='delivered', LastError='' where SendId=?"), {sendId});
}

// With `nextMs` the row stays pending and the new time replaces the claim's. Without it the state
// becomes 'failed', which claimDue and nextDueMs no longer look at.
void AlertStore::notDelivered(const QSqlDatabase& db, qint64 sendId, const QString& reason,
                              std::optional<qint64> nextMs) {
    if (nextMs)
        runSql(db, QStringLiteral("update TB_AlertSend set NextMs=?, LastError=? where SendId=?"),
               {*nextMs, reason.left(512), sendId});
    else
        runSql(db, QStringLiteral("update TB_AlertSend set State='failed', LastError=? where SendId=?"),
               {reason.left(512), sendId});
}

// 'off' takes the row out of the pending ones, so switching the robot on again later does not
// revive it.
void AlertStore::switchedOff(const QSqlDatabase& db, qint64 sendId) {
    runSql(db, QStringLiteral("update TB_AlertSend set State='off' where SendId=?"), {sendId});
}

std::optional<qint64> AlertStore::nextDueMs(const QSqlDatabase& db) {
    // min() over no rows still returns one row, holding NULL. Unchecked it would convert to 0, a
    // time long past, and the caller would keep waking for nothing.
    const QVariant next = scalarSql(db, QStringLiteral("select min(NextMs) from TB_AlertSend where State='pending'"));
    if (next.isNull() || !next.isValid())
        return std::nullopt;
    return next.toLongLong();
}

// The first failure finds no row to update, inserts one and returns 1; the next updates it and
// returns 2. The count is read back inside the same transaction.
int AlertStore::countFailedCycle(const QSqlDatabase& db, const QString& account) {
    Transaction tx(db);
    const QSqlQuery updated =
        runSql(db, QStringLiteral("update TB_CycleFailure set InRow=InRow+1 where Account=?"), {account});
    if (updated.numRowsAffected() == 0)
        runSql(db, QStringLiteral("insert into TB_CycleFailure(Account, InRow) values(?,1)"), {account});
    const int inRow =
        scalarSql(db, QStringLiteral("select InRow from TB_CycleFailure where Account=?"), {account}).toInt();
    tx.commit();
    return inRow;
}

// Removing the row makes the next failure count from 1 again; an account without a row is left as
// it is.
void AlertStore::clearFailedCycles(const QSqlDatabase& db, const QString& account) {
    runSql(db, QStringLiteral("delete from TB_CycleFailure where Account=?"), {account});
}
