/*
 * Finds the unsettled increments in the push journal, words them for the seller and records the
 * seller's verdict. ReadOpenDoubts() joins each entry with its run and, where there is one, the
 * newer quantity in TB_Object. SettleDoubt() uses that quantity to decide what the store row
 * needs, so it should get a doubt as it was read. Once settled, an entry no longer meets the
 * query's conditions.
 */
#include "journal/OpenDoubts.h"

#include "store/SqlRun.h"

QList<OpenDoubt> ReadOpenDoubts(const QSqlDatabase& db, const QString& account) {
    // The subquery fills shopNow: a row of the same account, item and SKU with a Uniqid above the
    // entry's RowId counts as stored later. For RowId 20, row 31 supplies its num while row 20
    // itself does not. Runs started by an undo are left out. The account is bound twice: the first
    // test lets an empty one match all runs.
    QSqlQuery q = runSql(
        db,
        QStringLiteral("select e.Uniqid, r.Account, e.num_iid, e.sku_id, e.outer_id, e.NewValue, "
                       "e.OldValue, e.SentTime, (select o.num from TB_Object o where o.UserID=r.Account and "
                       "o.num_iid=e.num_iid and coalesce(o.sku_id,'')=coalesce(e.sku_id,'') and "
                       "e.RowId is not null and o.Uniqid>e.RowId order by o.Uniqid desc limit 1) "
                       "from TB_PushEntry e join TB_PushRun r on "
                       "r.RunId=e.RunId where r.Kind='stock' and r.StartedBy<>'undo' and e.Mode=1 "
                       "and e.Outcome in ('pending','unknown') and coalesce(e.Settled,'')='' "
                       "and (?='' or r.Account=?) order by e.Uniqid"),
        {account, account});
    QList<OpenDoubt> doubts;
    while (q.next()) {
        // The values fill OpenDoubt by position, so the select list and the struct's fields must
        // keep the same order.
        doubts.append({q.value(0).toLongLong(), q.value(1).toString(), q.value(2).toString(),
                       q.value(3).toString(), q.value(4).toString(), q.value(5).toString(),
                       q.value(6).toString(), q.value(7).toString(),
                       q.value(8).isNull() ? QString() : q.value(8).toString()});
    }
    return doubts;
}

void SettleDoubt(const QSqlDatabase& db, const OpenDoubt& doubt, bool applied) {
    // The verdict and the store row change together or not at all: if the second update throws,
    // commit() is never reached and the doubt stays open.
    Transaction transaction(db);
    runSql(db, QStringLiteral("update TB_PushEntry set Settled=?, Outcome=? where Uniqid=?"),
           {applied ? QStringLiteral("applied") : QStringLiteral("not applied"),
            applied ? QStringLiteral("ok") : QStringLiteral("error"), doubt.entry});
    // Applied: the increment counts as pushed, and the store holds what the shop holds: the
    // quantity a target download brought since, else the one before plus the increment.
    if (applied && !doubt.shopNow.isEmpty()) {
        // num already holds the downloaded quantity, so only the check mark is removed; adding the
        // increment here could count it twice.
        runSql(db,
               QStringLiteral(
                   "update TB_Object set bCheck=0 where UserID=? and num_iid=? and coalesce(sku_id,'')=?"),
               {doubt.account, doubt.numIid, doubt.skuId});
    } else if (applied) {
        // No later download exists, so the quantity is worked out: 10 before and an increment of
        // -4 stores 6.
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
    // A negative increment brings its own minus sign; others get a plus, so 3 reads +3 and -2
    // stays -2.
    line += QStringLiteral(": 增量 ") + (doubt.increment.startsWith(u'-') ? QString() : QStringLiteral("+")) +
            doubt.increment + QStringLiteral(", 发送于 ") + doubt.sentTime;
    if (!doubt.shopNow.isEmpty())
        line += QStringLiteral("; 重新下载后店铺库存 %1 (发送前 %2, 生效后应为 %3)")
                    .arg(doubt.shopNow, doubt.before)
                    .arg(doubt.before.toLongLong() + doubt.increment.toLongLong());
    return line;
}

// An item without a SKU keeps the separator: item 1 gives "1|", and its SKU 2 gives "1|2".
QString DoubtKey(const QString& numIid, const QString& skuId) {
    return numIid + u'|' + skuId;
}
