/*
 * Replaces an account's rows through SQLite's C API alone, as the floor for storing a download.
 * FloorRows parses the answers into ready column bytes before any clock runs; ReplaceAtFloor then
 * deletes and inserts in one transaction. The two are tied by position: field i of a row is bound
 * to parameter i + 1. A statement that fails to prepare or run ends the program.
 */
#include "bench/IngestFloor.h"

#include "bench/BenchStore.h"
#include "downloads/ItemResponseParser.h"
#include "store/Database.h"
#include "taobao/ResponseParsing.h"

#include <QElapsedTimer>
#include <sqlite3.h>

namespace {
// The caller owns the returned statement and has to finalize it.
sqlite3_stmt* prepared(sqlite3* db, const char* sql) {
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) != SQLITE_OK)
        qFatal("floor: %s", sqlite3_errmsg(db));
    return statement;
}

// For statements that return no rows: SQLITE_DONE is the one accepted result, so a returned row
// would be fatal too.
void stepToEnd(sqlite3* db, sqlite3_stmt* statement) {
    if (sqlite3_step(statement) != SQLITE_DONE)
        qFatal("floor: %s", sqlite3_errmsg(db));
}

void exec(sqlite3* db, const char* sql) {
    if (sqlite3_exec(db, sql, nullptr, nullptr, nullptr) != SQLITE_OK)
        qFatal("floor: %s", sqlite3_errmsg(db));
}
} // namespace

// Each SKU becomes one row with its item's fields repeated, so an answer of 20 items with 5 SKUs
// gives 100 rows. An item without SKUs gives none.
QList<FloorRow> FloorRows(const QList<ItemAnswer>& answers) {
    QList<FloorRow> rows;
    for (const ItemAnswer& answer : answers) {
        for (const ParsedItem& item : ParseItemLines(FlattenXml(answer.xml), true)) {
            for (const ParsedSku& sku : item.skus) {
                // This order must match the column list of the insert in ReplaceAtFloor.
                rows.append({item.title.toUtf8(), item.articleNumber.toUtf8(), item.isFenxiao.toUtf8(),
                             sku.properties.toUtf8(), item.nick.toUtf8(), sku.outerId.toUtf8(),
                             item.approveStatus.toUtf8(), item.outerId.toUtf8(), sku.colour.toUtf8(),
                             sku.skuText.toUtf8(), sku.quantity.toUtf8(), sku.price.toUtf8(),
                             item.numIid.toUtf8(), sku.skuId.toUtf8()});
            }
        }
    }
    return rows;
}

ReplaceTimes ReplaceAtFloor(const QList<FloorRow>& rows) {
    sqlite3* db = sqliteHandle(appDb());
    // Bound without a copy below, so it has to outlive the delete statement.
    const QByteArray account = kIngestShop.toUtf8();
    ReplaceTimes times;
    QElapsedTimer timer;
    timer.start();
    exec(db, "begin");
    sqlite3_stmt* erase = prepared(db, "delete from TB_Object where UserID=?");
    sqlite3_bind_text(erase, 1, account.constData(), int(account.size()), SQLITE_STATIC);
    stepToEnd(db, erase);
    sqlite3_finalize(erase);
    // This share includes opening the transaction; the commit counts only in the total.
    times.deleteMs = timer.nsecsElapsed() / 1e6;
    sqlite3_stmt* insert =
        prepared(db, "insert into TB_Object(title,oldcode,is_fenxiao,sku_properties,userid,outer_id_sku,"
                     "approve_status,outer_id,color,sku,num,price,num_iid,sku_id) "
                     "values(?,?,?,?,?,?,?,?,?,?,?,?,?,?)");
    // Columns 2 (is_fenxiao) and 10 (num) are numbers, 11 (price) money; the rest text.
    for (const FloorRow& row : rows) {
        // The index counts from 0, so field 2 goes to parameter 3. Text that is empty or not a
        // number is bound as 0 in the numeric columns.
        for (int i = 0; i < int(row.size()); ++i) {
            if (i == 2 || i == 10)
                sqlite3_bind_int64(insert, i + 1, row[size_t(i)].toLongLong());
            else if (i == 11)
                sqlite3_bind_double(insert, i + 1, row[size_t(i)].toDouble());
            else
                sqlite3_bind_text(insert, i + 1, row[size_t(i)].constData(), int(row[size_t(i)].size()),
                                  SQLITE_STATIC);
        }
        stepToEnd(db, insert);
        // The reset readies the one prepared insert for the next row, which rebinds all its
        // parameters.
        sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    exec(db, "commit");
    times.totalMs = timer.nsecsElapsed() / 1e6;
    return times;
}
