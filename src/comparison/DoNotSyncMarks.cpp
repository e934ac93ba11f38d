/*
 * Keeps the marks in TB_NoSync and carries them onto comparison rows. The set ReadDoNotSyncMarks
 * returns is handed to ApplyDoNotSyncMarks, and both build their entries with DoNotSyncKey, so the
 * key's form can change in one place. ReadMarkedSkus reads the same table with texts from
 * TB_Object.
 */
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
        // Deleting first lets a SKU that is already marked be marked again without a second row;
        // unmarking is the delete alone.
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
        // Rows without a mark are skipped, not reset, so a flag set earlier stays after its mark
        // is gone.
        row.setDoNotSync(true);
        row.setChecked(false);
    }
}

QList<MarkedSku> ReadMarkedSkus(const QSqlDatabase& db) {
    // The left join keeps marks whose target rows are gone; max folds several target rows into one
    // line and prefers a filled text to an empty one.
    QSqlQuery q = runSql(db, QStringLiteral(
                                 "select m.num_iid, m.sku_id, coalesce(max(o.title),''), "
                                 "coalesce(max(case when o.outer_id_sku<>'' then o.outer_id_sku else o.outer_id end),'') "
                                 "from TB_NoSync m left join TB_Object o on o.num_iid=m.num_iid and o.sku_id=m.sku_id "
                                 "group by m.num_iid, m.sku_id order by m.num_iid, m.sku_id"));
    QList<MarkedSku> marks;
    while (q.next())
        marks << MarkedSku{{q.value(0).toString(), q.value(1).toString()}, q.value(2).toString(), q.value(3).toString()};
    return marks;
}
