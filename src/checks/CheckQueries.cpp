/*
 * Runs the SQL of the two check tools against the source and target tables. CheckKeyOf turns an
 * association mode into a column, whose name goes into the statement text, while keys and accounts
 * are bound as values. The statistics go through two work tables that are rebuilt for each count
 * and then joined. The details and the duplicate search read the store's tables directly and leave
 * them unchanged.
 */
#include "checks/CheckQueries.h"

#include "store/SqlRun.h"

#include <QSet>

namespace {
QString sourceTable(CheckSource source) {
    return source == CheckSource::Shop ? QStringLiteral("TB_Source") : QStringLiteral("TB_Source_Stock");
}

// The work table anew, filled with `select` (key, count).
void fillWorkTable(const QSqlDatabase& db, const QString& table, const QString& select, const QVariantList& values) {
    // The old table goes first, so counts from an earlier run, perhaps grouped by the other
    // column, cannot mix with the new ones.
    runSql(db, QStringLiteral("drop table if exists %1").arg(table));
    runSql(db, QStringLiteral("create table %1 (outer_id nvarchar(128) not null default '', num int not null default 0)")
                   .arg(table));
    runSql(db, QStringLiteral("insert into %1(outer_id,num) ").arg(table) + select, values);
}

// The left join gives null for a key that the other side lacks. toLongLong would make that 0, so
// null becomes an empty optional and the list can show a blank.
std::optional<qint64> countOf(const QVariant& value) {
    if (value.isNull())
        return std::nullopt;
    return value.toLongLong();
}

// The query must select key, colour and size in this order, as the values are taken by position.
// The unmatched flag starts false, and RowsOfKey sets it later for the source rows.
QList<KeySku> readSkus(QSqlQuery q) {
    QList<KeySku> rows;
    while (q.next())
        rows.append({q.value(0).toString(), q.value(1).toString(), q.value(2).toString(), false});
    return rows;
}
} // namespace

// The border lies between 5 and 6: mode 5 still groups by outer_id, mode 6 by oldcode.
CheckKey CheckKeyOf(AssociationMode mode) {
    if (mode >= 6)
        return {QStringLiteral("oldcode"), QStringLiteral("货号")};
    return {QStringLiteral("outer_id"), QStringLiteral("主商家编码")};
}

QList<KeyCounts> CountRowsPerKey(const QSqlDatabase& db, const CheckKey& key, CheckSource source,
                                 const QString& account, bool fromSource) {
    const QString k = key.column;
    {
        // Both work tables are rebuilt in one transaction, so a commit brings in the two sides
        // together. The block ends it before the joined read starts.
        Transaction tx(db);
        fillWorkTable(db, QStringLiteral("Tmp_Source"),
                      QStringLiteral("select coalesce(%1,''),count(*) from %2 group by coalesce(%1,'')")
                          .arg(k, sourceTable(source)),
                      {});
        // In SQLite the unary plus keeps an index on UserID from serving this condition. Null keys
        // are counted together with empty ones, as on the source side.
        fillWorkTable(db, QStringLiteral("Tmp_Object"),
                      QStringLiteral("select coalesce(%1,''),count(*) from TB_Object where +UserID=? group by coalesce(%1,'')")
                          .arg(k),
                      {account});
        tx.commit();
    }
    // The side named first decides which keys are listed. With A three times in the source, and A
    // twice and B once in the target, the first form gives A 3/2, and the second gives A 3/2 and B
    // with no source count. Both select the source count before the target count.
    QSqlQuery q = runSql(db, fromSource ? QStringLiteral("select a.outer_id,a.num,b.num from Tmp_Source a "
                                                         "left join Tmp_Object b on a.outer_id=b.outer_id "
                                                         "order by a.outer_id")
                                        : QStringLiteral("select b.outer_id,a.num,b.num from Tmp_Object b "
                                                         "left join Tmp_Source a on a.outer_id=b.outer_id "
                                                         "order by b.outer_id"));
    QList<KeyCounts> rows;
    while (q.next())
        rows.append({q.value(0).toString(), countOf(q.value(1)), countOf(q.value(2))});
    return rows;
}

KeyDetails RowsOfKey(const QSqlDatabase& db, const CheckKey& key, CheckSource source, const QString& account,
                     const QString& keyValue) {
    KeyDetails details;
    const QString k = key.column;
    // The coalesce matches the one used for counting, so an empty key finds the rows with a null
    // key too.
    details.target = readSkus(runSql(
        db, QStringLiteral("select %1,color,sku from TB_Object where coalesce(%1,'')=? and UserID=? order by color,sku").arg(k),
        {keyValue, account}));
    details.source = readSkus(runSql(
        db, QStringLiteral("select %1,color,sku from %2 where coalesce(%1,'')=? order by color,sku").arg(k, sourceTable(source)),
        {keyValue}));
    QSet<QString> targetSkus;
    for (const KeySku& sku : details.target)
        targetSkus.insert(sku.key + sku.color + sku.size);
    // With red/M and red/L in the source and just red/M in the target, red/L is marked. The
    // comparison is exact, so a different letter case counts as unmatched. Target rows are not
    // marked.
    for (KeySku& sku : details.source)
        sku.unmatched = !targetSkus.contains(sku.key + sku.color + sku.size);
    return details;
}

QStringList SourceItemIdsOfKeys(const QSqlDatabase& db, const CheckKey& key, const QStringList& keys) {
    const QString sql = key.column == u"outer_id"
                            ? QStringLiteral("select num_iid from TB_URL where Tag=0 and outer_id=?")
                            : QStringLiteral("select num_iid from TB_URL where Tag=0 and num_iid in "
                                             "(select num_iid from TB_Source where coalesce(%1,'')=?)")
                                  .arg(key.column);
    QStringList ids;
    // The keys are looked up one after another, so the ids follow the order of the keys, and an id
    // found under two keys appears twice. An empty list runs no query.
    for (const QString& value : keys) {
        QSqlQuery q = runSql(db, sql, {value});
        while (q.next())
            ids << q.value(0).toString().trimmed();
    }
    return ids;
}

QList<DuplicateValue> DuplicateAssociationValues(const QSqlDatabase& db, AssociationMode mode,
                                                 const std::optional<QString>& account) {
    const QString k = CheckKeyOf(mode).column;
    const QString value = keyExpression(mode);
    // Letter case makes no second value, as in the comparison; the group shows its first spelling.
    const QString sql = QStringLiteral("select min(%1),min(%2),count(*) from %3 %4 group by %1 collate nocase,%2 "
                                       "having count(*)>1 order by 1,2")
                            .arg(k, value, account ? QStringLiteral("TB_Object") : QStringLiteral("TB_Source"),
                                 account ? QStringLiteral("where +UserID=?") : QString());
    // The account is bound just when the statement has its where clause, so placeholders and
    // values agree in number. Two rows with keys Abc and abc and the same value come back as one
    // line with count 2.
    QSqlQuery q = runSql(db, sql, account ? QVariantList{*account} : QVariantList{});
    QList<DuplicateValue> rows;
    while (q.next())
        rows.append({q.value(0).toString(), q.value(1).toString(), q.value(2).toLongLong()});
    return rows;
}
