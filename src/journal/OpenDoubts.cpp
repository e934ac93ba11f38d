#include "journal/OpenDoubts.h"

#include "store/SqlRun.h"

QList<OpenDoubt> ReadOpenDoubts(const QSqlDatabase& db, const QString& account) {
    QSqlQuery q = runSql(db,
                         QStringLiteral("select e.Uniqid, r.Account, e.num_iid, e.sku_id, e.outer_id, e.NewValue, "
                                        "e.OldValue, e.SentTime from TB_PushEntry e join TB_PushRun r on "
                                        "r.RunId=e.RunId where r.Kind='stock' and r.StartedBy<>'undo' and e.Mode=1 "
                                        "and e.Outcome in ('pending','unknown') and coalesce(e.Settled,'')='' "
                                        "and (?='' or r.Account=?) order by e.Uniqid"),
                         {account, account});
    QList<OpenDoubt> doubts;
    while (q.next()) {
        doubts.append({q.value(0).toLongLong(), q.value(1).toString(), q.value(2).toString(), q.value(3).toString(),
                       q.value(4).toString(), q.value(5).toString(), q.value(6).toString(),
                       q.value(7).toString()});
    }
    return doubts;
}

void SettleDoubt(const QSqlDatabase& db, const OpenDoubt& doubt, bool applied) {
    Transaction transaction(db);
    runSql(db, QStringLiteral("update TB_PushEntry set Settled=?, Outcome=? where Uniqid=?"),
           {applied ? QStringLiteral("applied") : QStringLiteral("not applied"),
            applied ? QStringLiteral("ok") : QStringLiteral("error"), doubt.entry});
    // Applied: the store holds what the shop holds, and the increment counts as pushed.
    if (applied) {
        runSql(db,
               QStringLiteral("update TB_Object set num=?, bCheck=0 where UserID=? and num_iid=? and coalesce(sku_id,'')=?"),
               {doubt.before.toLongLong() + doubt.increment.toLongLong(), doubt.account, doubt.numIid,
                doubt.skuId});
    }
    transaction.commit();
}

QString DoubtLine(const OpenDoubt& doubt) {
    QString line = QStringLiteral("商品数字ID ") + doubt.numIid;
    if (!doubt.skuId.isEmpty())
        line += QStringLiteral(", SKUID ") + doubt.skuId;
    if (!doubt.outerId.isEmpty())
        line += QStringLiteral(" (") + doubt.outerId + u')';
    return line + QStringLiteral(": 增量 ") + (doubt.increment.startsWith(u'-') ? QString() : QStringLiteral("+")) +
           doubt.increment + QStringLiteral(", 发送于 ") + doubt.sentTime;
}

QString DoubtKey(const QString& numIid, const QString& skuId) {
    return numIid + u'|' + skuId;
}
