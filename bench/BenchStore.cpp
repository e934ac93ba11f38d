/*
 * Gives the scenarios a temporary store, fills it with predictable rows, and times reads made
 * through SQLite's C API. A BenchFolder has to exist first: its constructor opens the store that
 * the filling and timing functions then reach through appDb(). fillPairs writes the paired rows,
 * and stepAllColumnsMs takes the raw handle from sqliteHandle, so a floor runs on the same
 * connection as the program's own work. The remaining helpers read the process's memory and format
 * figures.
 */
#include "bench/BenchStore.h"

#include "app/StoreCommands.h"
#include "common/ProgramFolder.h"
#include "store/Database.h"
#include "store/Parameter.h"
#include "store/ParameterStore.h"
#include "store/SqlRun.h"

#include <QElapsedTimer>
#include <QFile>
#include <QSqlDriver>
#include <QTextStream>
#include <sqlite3.h>

// The folder is set before the store's path is asked for, so the store lands in the temporary
// directory. A store that does not open ends the program, as no scenario could measure anything.
BenchFolder::BenchFolder() {
    ProgramFolder::set(dir.path());
    if (!openStoreReportingErrors(ProgramFolder::databaseFile()))
        qFatal("the bench store cannot be opened");
}

// This body runs before the member dir is destroyed, so the connection is closed before the
// temporary directory removes the database file.
BenchFolder::~BenchFolder() {
    Database::close();
}

QString BenchFolder::databaseFile() const {
    return ProgramFolder::databaseFile();
}

// Every value follows from the row number, so repeated fills give the same data. Row 23 is item 2,
// code A000002, colour 颜色1, size M, SKU code A000002-3, quantity 23 in the target and 24 in the
// source.
void fillPairs(int rows) {
    QSqlDatabase db = appDb();
    // One transaction spans both tables, so SQLite does not commit after each insert.
    Transaction tx(db);
    QSqlQuery target(db), source(db);
    target.prepare(
        "insert into TB_Object(UserID,title,outer_id,color,sku,outer_id_sku,num,price,num_iid,sku_id,"
        "approve_status,sku_properties,oldcode) values(?,?,?,?,?,?,?,?,?,?,?,?,?)");
    source.prepare("insert into TB_Source(title,outer_id,color,sku,outer_id_sku,num,price,num_iid,sku_id,"
                   "approve_status,nick,oldcode) values(?,?,?,?,?,?,?,?,?,?,?,?)");
    for (int i = 0; i < rows; ++i) {
        const QString title = QStringLiteral("夏季新款纯棉短袖T恤女宽松显瘦 %1").arg(i / 10);
        const QString outerId = QStringLiteral("A%1").arg(i / 10, 6, 10, QLatin1Char('0'));
        // Ten consecutive rows share an item: five colours with two sizes each, so colour and size
        // together are unique within it.
        const QString color = QStringLiteral("颜色%1").arg((i % 10) / 2);
        const QString sku = i % 2 ? QStringLiteral("M") : QStringLiteral("L");
        const QString outerIdSku = QStringLiteral("%1-%2").arg(outerId).arg(i % 10);
        const int num = i % 50;
        const QVariantList common = {title, outerId, color, sku, outerIdSku};
        // Values bind by position, so these calls must keep the order of the column list in
        // prepare. The list common fills title to outer_id_sku in both tables.
        target.addBindValue(kBenchAccount);
        for (const QVariant& v : common)
            target.addBindValue(v);
        target.addBindValue(num);
        target.addBindValue(59.9);
        // The item id is shared by ten rows while the SKU id is new for each. The source rows use
        // other bases, so pairs do not match by id.
        target.addBindValue(QString::number(620000000000LL + i / 10));
        target.addBindValue(QString::number(4800000000LL + i));
        target.addBindValue(QStringLiteral("onsale"));
        target.addBindValue(QStringLiteral("1627207:28320;20509:28315"));
        target.addBindValue(QStringLiteral("K%1").arg(i / 10));
        if (!target.exec())
            qFatal("target insert failed");
        for (const QVariant& v : common)
            source.addBindValue(v);
        source.addBindValue(num + (i % 2)); // every other row differs
        source.addBindValue(39.5);
        source.addBindValue(QString::number(520000000000LL + i / 10));
        source.addBindValue(QString::number(3800000000LL + i));
        source.addBindValue(QStringLiteral("onsale"));
        source.addBindValue(QStringLiteral("供货商"));
        source.addBindValue(QStringLiteral("K%1").arg(i / 10));
        if (!source.exec())
            qFatal("source insert failed");
    }
    tx.commit();
}

void chooseBenchAccount() {
    runSql(appDb(), QStringLiteral("insert into _Account(UserName,Password,remark) values(?,'','')"),
           {kBenchAccount});
    SetParameter(Parameter::LastAccount, kBenchAccount);
}

// The variant holds the pointer itself, so data() is a pointer to that pointer; the type name is
// checked before the cast relies on it. The connection still owns the handle, so callers must not
// close it.
sqlite3* sqliteHandle(const QSqlDatabase& db) {
    const QVariant handle = db.driver()->handle();
    if (qstrcmp(handle.typeName(), "sqlite3*") != 0)
        qFatal("not a SQLite connection");
    return *static_cast<sqlite3* const*>(handle.data());
}

// The second field of statm is the resident page count, taken here at 4096 bytes a page: 2560
// pages give 10485760. The result is 0 when the file cannot be opened or has no second field.
qint64 residentBytes() {
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields[1].toLongLong() * 4096 : 0;
}

QString ms(double value) {
    return QString::number(value, 'f', 1) + QStringLiteral(" ms");
}

void printRatio(const QString& line, double ratio) {
    QTextStream(stdout) << line << ", ratio " << QString::number(ratio, 'f', 2) << "\n";
}

namespace {
// SQLite numbers parameters from 1, the list from 0. Whatever is neither a string nor a double is
// bound as an integer.
void bind(sqlite3_stmt* stmt, const QVariantList& values) {
    for (int i = 0; i < values.size(); ++i) {
        const QVariant& v = values[i];
        if (v.typeId() == QMetaType::QString) {
            const QByteArray text = v.toString().toUtf8();
            // The UTF-8 copy dies at the end of this block, before the statement is stepped, so
            // SQLite must take its own copy.
            sqlite3_bind_text(stmt, i + 1, text.constData(), int(text.size()), SQLITE_TRANSIENT);
        } else if (v.typeId() == QMetaType::Double) {
            sqlite3_bind_double(stmt, i + 1, v.toDouble());
        } else {
            sqlite3_bind_int64(stmt, i + 1, v.toLongLong());
        }
    }
}

} // namespace

double stepAllColumnsMs(const QString& sqlText, const QVariantList& values, qint64* rowsRead) {
    sqlite3* db = sqliteHandle(appDb());
    QElapsedTimer timer;
    // The clock starts before the statement is compiled, so preparing, binding and finalizing
    // count towards the floor.
    timer.start();
    sqlite3_stmt* stmt = nullptr;
    const QByteArray sql = sqlText.toUtf8();
    if (sqlite3_prepare_v2(db, sql.constData(), int(sql.size()), &stmt, nullptr) != SQLITE_OK)
        qFatal("floor: %s", sqlite3_errmsg(db));
    bind(stmt, values);
    // The sum gives every value read a use. Its addends are 0, 1 or a byte length, so it does not
    // turn negative and the row count stays exact.
    qint64 rows = 0, sum = 0;
    const int columns = sqlite3_column_count(stmt);
    while (sqlite3_step(stmt) == SQLITE_ROW) {
        ++rows;
        for (int c = 0; c < columns; ++c) {
            // Reading each value in its stored type avoids conversions. Nulls fall to the default
            // branch, where the text pointer is null and nothing is added.
            switch (sqlite3_column_type(stmt, c)) {
            case SQLITE_INTEGER:
                sum += sqlite3_column_int64(stmt, c) & 1;
                break;
            case SQLITE_FLOAT:
                sum += sqlite3_column_double(stmt, c) > 0;
                break;
            default:
                if (sqlite3_column_text(stmt, c))
                    sum += sqlite3_column_bytes(stmt, c);
            }
        }
    }
    sqlite3_finalize(stmt);
    *rowsRead = rows + (sum < 0 ? 1 : 0);
    return timer.nsecsElapsed() / 1e6;
}
