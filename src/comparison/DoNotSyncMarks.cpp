#include "comparison/DoNotSyncMarks.h"

#include "store/SqlRun.h"

QString DoNotSyncKey(const QString& numIid, const QString& skuId) {
    return numIid + u'|' + skuId;
}

QSet<QString> ReadDoNotSyncMarks(const QSqlDatabase& db) {
    QSet<QString> marks;
    QSqlQuery q = runSql(db, QStringLiteral("select num_iid, sku_id from TB_NoSync"));
    while (q.next())
        marks.insert(DoNotSyncKey(q.value(0).toString(), q.value(1).toString()));
    return marks;
}

void SetDoNotSync(const QSqlDatabase& db, const QList<SkuKey>& skus, bool marked) {
    Transaction transaction(db);
    for (const SkuKey& sku : skus) {
        runSql(db, QStringLiteral("delete from TB_NoSync where num_iid=? and sku_id=?"), {sku.numIid, sku.skuId});
        if (marked)
            runSql(db, QStringLiteral("insert into TB_NoSync(num_iid, sku_id) values(?,?)"), {sku.numIid, sku.skuId});
    }
    transaction.commit();
}

void ApplyDoNotSyncMarks(const QSet<QString>& marks, std::vector<ComparisonRow>& rows) {
    if (marks.isEmpty())
        return;
    for (ComparisonRow& row : rows) {
        if (!marks.contains(DoNotSyncKey(row.text(ComparisonRow::NumIid), row.text(ComparisonRow::SkuId))))
            continue;
        row.setDoNotSync(true);
        row.setChecked(false);
    }
}
