/*
 * Builds one select over the downloaded target rows from the filter and reads it through a cursor
 * into compact row structs. Conditions and bound values are added side by side, so their order
 * must stay the same. When the caller wants progress, the same statement is first counted, and the
 * callback can then stop the read.
 */
#include "checks/TargetRows.h"

#include "store/ReadProgress.h"
#include "store/SqlRun.h"
#include "store/SqliteCursor.h"

namespace {
// Indexed by TargetSearchField, so the order must follow that enum and the captions below: Color
// is 2 and picks "color".
const char* const kFieldColumns[] = {"title", "outer_id", "color", "sku", "outer_id_sku", "num_iid", "oldcode"};
} // namespace

QStringList TargetSearchFieldCaptions() {
    return {QStringLiteral("宝贝名称"),    QStringLiteral("主商家编码"), QStringLiteral("颜色"), QStringLiteral("SKU(尺码)"),
            QStringLiteral("SKU商家编码"), QStringLiteral("商品数字ID"), QStringLiteral("货号")};
}

TargetRowsRead ReadTargetRows(const QSqlDatabase& db, const TargetRowFilter& filter,
                              const std::function<bool(qint64 rowsRead, qint64 rowCount)>& progress) {
    // The loop below reads the columns by position: 0 to 9 are the texts in the order of
    // TargetDataRow::Text, 10 to 14 the numbers and flags. Three accounts make the list "?,?,?".
    QString sql = QStringLiteral("select UserID,title,outer_id,color,sku,outer_id_sku,num_iid,sku_id,sku_properties,"
                                 "oldcode,Uniqid,num,price,trim(approve_status)='onsale',is_fenxiao from TB_Object "
                                 "where +UserID in (%1)")
                      .arg(QStringList(qMax<qsizetype>(1, filter.accounts.size()), QStringLiteral("?")).join(u','));
    QVariantList values;
    for (const QString& account : filter.accounts)
        values << account;
    // An empty account list still leaves one placeholder in the statement, so one value must be
    // bound for it.
    if (filter.accounts.isEmpty())
        values << QString();
    // Without a wildcard the keyword must match the whole field; "shoe%" finds texts that begin
    // with shoe. An empty keyword is applied here too, unlike in the general search.
    if (filter.searchOnly) {
        sql += QStringLiteral(" and %1 like ?").arg(QLatin1String(kFieldColumns[int(filter.field)]));
        values << filter.keyword;
    } else if (!filter.keyword.isEmpty()) {
        QStringList any;
        for (const char* column : {"title", "outer_id", "color", "sku", "num_iid", "oldcode", "sku_id"}) {
            any << QStringLiteral("%1 like ?").arg(QLatin1String(column));
            values << u'%' + filter.keyword + u'%';
        }
        // The brackets keep the "or" terms inside the account condition; without them a match in
        // another account's row would be listed.
        sql += QStringLiteral(" and (") + any.join(QStringLiteral(" or ")) + u')';
    }
    sql += QStringLiteral(" order by outer_id,color,sku");
    if (filter.firstRowsOnly)
        sql += QStringLiteral(" limit %1").arg(kFirstRowsShown);

    // The count wraps the finished statement, limit included, so it is at most 200 when just the
    // first rows are wanted. It costs an extra query and is skipped without a callback.
    const qint64 rowCount =
        progress ? scalarSql(db, QStringLiteral("select count(*) from (") + sql + u')', values).toLongLong() : 0;
    SqliteCursor q(db, sql, values);
    JoinedTextReader<TargetDataRow::kTextCount> reader;
    TargetRowsRead result;
    ReadProgress cadence(progress ? ReadProgress::Report([&progress, rowCount](qint64 rowsRead) {
        return progress(rowsRead, rowCount);
    })
                                  : ReadProgress::Report());
    while (q.next()) {
        TargetDataRow row;
        reader.read(q, 0, row.texts);
        row.uniqid = q.integer(10);
        row.num = q.integer(11);
        row.price = q.real(12);
        row.onSale = q.integer(13) == 1;
        row.icon = q.integer(14) == 1 ? 1 : 0;
        result.rows.push_back(std::move(row));
        // The row is stored before the callback is asked, so a cancelled read still returns the
        // rows read so far, this one included.
        if (!cadence.goOn(qint64(result.rows.size()))) {
            result.cancelled = true;
            break;
        }
    }
    return result;
}
