/*
 * Builds and runs the SQL behind the custom lists. The shape of a list's kind supplies the table
 * and column names, and whereClause adds the filter with its bound values, so a read and its count
 * cover the same rows. Cursor rows become CustomListRow texts, and a progress callback can end the
 * reading early. Stock rows are merged by way of a scratch table inside one transaction, and
 * stockSkuOverlap gathers the figures that SkuFormHint judges.
 */
#include "customlists/CustomListStore.h"

#include "comparison/Formula.h"
#include "store/SqlRun.h"
#include "store/SqliteCursor.h"

#include <QElapsedTimer>

namespace {
constexpr int kProgressIntervalMs = 100;

QString table(CustomListKind kind) {
    return QLatin1String(customListShape(kind).table);
}

// The keyword anywhere in the text. A "%" or "_" the seller types is a wildcard, as in the
// program's other lists.
QString containsPattern(const QString& keyword) {
    return u'%' + keyword + u'%';
}

// " where …" of a read, with its values appended to `values`.
QString whereClause(CustomListKind kind, const CustomListFilter& f, QVariantList& values) {
    // The always true condition lets each filter start with " and". Values are bound by position,
    // so they must be appended in the order of their question marks: for the price list the
    // keyword, then the account.
    QString where = QStringLiteral(" where 1=1");
    if (kind == CustomListKind::Price) {
        if (!f.keyword.isEmpty()) {
            where += QStringLiteral(" and (outer_id like ?)");
            values << containsPattern(f.keyword);
        }
        if (f.notInAccount) {
            where += QStringLiteral(" and outer_id not in (select outer_id from TB_Object where UserID=?)");
            values << f.account;
        }
        // The price list ends here: notInTargets and mode have no effect on it, just as
        // notInAccount and account have none on the stock conditions below.
        return where;
    }
    if (f.notInTargets) {
        // One arg() fills both %1, so list rows and target rows are compared by the same key
        // expression.
        const QString key = keyExpression(f.mode);
        where += QStringLiteral(" and %1 not in (select %1 from TB_Object)").arg(key);
    }
    if (!f.keyword.isEmpty()) {
        where += QStringLiteral(" and (outer_id like ? or color like ? or sku like ?"
                                " or outer_id_sku like ?)");
        // One value for each of the four question marks above.
        for (int i = 0; i < 4; ++i)
            values << containsPattern(f.keyword);
    }
    return where;
}

QString selectColumns(const CustomListShape& shape) {
    // Uniqid comes first, which puts the shape's field i at cursor column i + 1; read counts on
    // that offset.
    QStringList names{QStringLiteral("Uniqid")};
    for (const CustomListColumn& c : shape.columns)
        names << QLatin1String(c.name);
    return names.join(u',');
}

QString utf8Text(const SqliteCursor& q, int column) {
    const QByteArrayView bytes = q.utf8(column);
    return QString::fromUtf8(bytes.data(), bytes.size());
}
} // namespace

std::vector<CustomListRow> CustomListStore::read(const QSqlDatabase& db, CustomListKind kind,
                                                 const CustomListFilter& filter, const Progress& progress) {
    const CustomListShape& shape = customListShape(kind);
    QVariantList values;
    const QString where = whereClause(kind, filter, values);
    // The total is only needed for reporting. Without a callback the count query is skipped and
    // total stays 0, so nothing is reserved below either.
    const int total =
        progress ? scalarSql(db, QStringLiteral("select count(*) from ") + table(kind) + where, values).toInt() : 0;
    SqliteCursor q(db, QStringLiteral("select %1 from %2").arg(selectColumns(shape), table(kind)) + where, values);
    std::vector<CustomListRow> rows;
    rows.reserve(size_t(total));
    QElapsedTimer clock;
    clock.start();
    qint64 lastReport = -kProgressIntervalMs; // the first report (and cancel check) comes early
    while (q.next()) {
        CustomListRow row;
        row.uniqid = q.integer(0);
        row.number = int(rows.size()) + 1;
        for (int i = 0; i < shape.fieldCount(); ++i) {
            // Only the shape's number column is formatted, as a whole number or as money; the
            // others are taken as UTF-8 text.
            if (i != shape.numberColumn)
                row.texts[size_t(i)] = utf8Text(q, i + 1);
            else if (shape.numberIsInteger)
                row.texts[size_t(i)] = QString::number(q.integer(i + 1));
            else
                row.texts[size_t(i)] = moneyText(q.real(i + 1));
        }
        rows.push_back(std::move(row));
        // The clock is asked only at every 256th row, to keep the loop cheap. With lastReport
        // starting at -100, row 256 reports at once; a list of 255 rows never calls progress, and
        // one of 1000 rows reports at 768 at the latest, so no call with read equal to total is
        // promised.
        if (progress && (rows.size() & 255) == 0 && clock.elapsed() - lastReport >= kProgressIntervalMs) {
            lastReport = clock.elapsed();
            if (!progress(int(rows.size()), total))
                break;
        }
    }
    return rows;
}

void CustomListStore::deleteRows(const QSqlDatabase& db, CustomListKind kind, const QList<qint64>& ids) {
    QVariantList values;
    values.reserve(ids.size());
    for (qint64 id : ids)
        values << id;
    DeleteRowsById(db, table(kind), values);
}

void CustomListStore::clear(const QSqlDatabase& db, CustomListKind kind) {
    runSql(db, QStringLiteral("delete from ") + table(kind));
}

void CustomListStore::mergeDuplicateStockRows(const QSqlDatabase& db) {
    Transaction tx(db);
    // Emptied first, since a row already in the scratch table would be copied into the stock list
    // below.
    runSql(db, QStringLiteral("delete from TB_Source_Stock_Tmp"));
    // Two rows with the same five texts and quantities 3 and 4 become one row with 7.
    runSql(db, QStringLiteral("insert into TB_Source_Stock_Tmp(outer_id,color,sku,outer_id_sku,oldcode,num) "
                              "select outer_id,color,sku,outer_id_sku,oldcode,sum(num) from TB_Source_Stock "
                              "group by outer_id,color,sku,outer_id_sku,oldcode"));
    // The stock rows may go only once their sums are in the scratch table. The commit comes last,
    // so an error thrown on the way leaves the steps uncommitted.
    runSql(db, QStringLiteral("delete from TB_Source_Stock"));
    runSql(db, QStringLiteral("insert into TB_Source_Stock(outer_id,color,sku,outer_id_sku,oldcode,num) "
                              "select outer_id,color,sku,outer_id_sku,oldcode,num from TB_Source_Stock_Tmp"));
    runSql(db, QStringLiteral("delete from TB_Source_Stock_Tmp"));
    tx.commit();
}

void CustomListStore::writeValue(const QSqlDatabase& db, CustomListKind kind, int field, qint64 uniqid,
                                 const QVariant& value) {
    const CustomListShape& shape = customListShape(kind);
    // A column name cannot be bound, so it is put into the text from the shape; the value and the
    // id are bound. `field` must be a valid index into the shape's columns.
    runSql(db,
           QStringLiteral("update %1 set %2=? where Uniqid=?")
               .arg(table(kind), QLatin1String(shape.columns[field].name)),
           {value, uniqid});
}

SkuOverlap CustomListStore::stockSkuOverlap(const QSqlDatabase& db) {
    SkuOverlap overlap;
    // Distinct texts are counted, so a size repeated on many rows weighs once. Rows without a SKU
    // stay out of both counts.
    overlap.listed = scalarSql(db, QStringLiteral("select count(distinct sku) from TB_Source_Stock where sku<>''")).toInt();
    overlap.found = scalarSql(db, QStringLiteral("select count(distinct sku) from TB_Source_Stock where sku<>'' and "
                                                 "sku in (select sku from TB_Object where sku<>'')"))
                        .toInt();
    overlap.example = scalarSql(db, QStringLiteral("select sku from TB_Object where sku<>'' order by rowid limit 1")).toString();
    return overlap;
}

QString SkuFormHint(const SkuOverlap& overlap) {
    // Half is enough to stay silent: with 10 listed, 5 found gives 10 >= 10 and no hint, while 4
    // found gives 8 and the hint.
    if (overlap.example.isEmpty() || overlap.listed == 0 || overlap.found * 2 >= overlap.listed)
        return QString();
    // The example goes in last, so a "%1" inside a SKU text is not taken for a placeholder by a
    // later arg().
    return QStringLiteral("\r\n注意: 导入的 %1 个不同的SKU(尺码)中只有 %2 个与已下载的目标店铺宝贝相同,其余的行关联不到宝贝."
                          "\r\n已下载的SKU(尺码)写作 \"%3\" 这样的形式,请按此形式填写后重新导入.")
        .arg(overlap.listed)
        .arg(overlap.found)
        .arg(overlap.example);
}
