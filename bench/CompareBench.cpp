// The comparison refresh on a big shop: 100,000 target SKU rows of one account paired one to one
// with 100,000 source rows (mode 0, half of them with differing quantities), view "显示所有", quantity
// formula on. Measured from the start of the refresh until the list's model holds every row (no
// painting), against the floor: SQLite's C API stepping the same join and reading every column.
#include "common/ProgramFolder.h"
#include "comparison/ComparisonModel.h"
#include "comparison/ComparisonRefresh.h"
#include "comparison/ComparisonSql.h"
#include "app/StoreCommands.h"
#include "store/Database.h"
#include "store/SqlRun.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTextStream>
#include <sqlite3.h>

namespace {
constexpr int kRows = 100000;
const QString kAccount = QStringLiteral("店主");

void fillPairs() {
    QSqlDatabase db = appDb();
    Transaction tx(db);
    QSqlQuery target(db), source(db);
    target.prepare(
        "insert into TB_Object(UserID,title,outer_id,color,sku,outer_id_sku,num,price,num_iid,sku_id,"
        "approve_status,sku_properties,oldcode) values(?,?,?,?,?,?,?,?,?,?,?,?,?)");
    source.prepare("insert into TB_Source(title,outer_id,color,sku,outer_id_sku,num,price,num_iid,sku_id,"
                   "approve_status,nick,oldcode) values(?,?,?,?,?,?,?,?,?,?,?,?)");
    for (int i = 0; i < kRows; ++i) {
        const QString title = QStringLiteral("夏季新款纯棉短袖T恤女宽松显瘦 %1").arg(i / 10);
        const QString outerId = QStringLiteral("A%1").arg(i / 10, 6, 10, QLatin1Char('0'));
        const QString color = QStringLiteral("颜色%1").arg((i % 10) / 2);
        const QString sku = i % 2 ? QStringLiteral("M") : QStringLiteral("L");
        const QString outerIdSku = QStringLiteral("%1-%2").arg(outerId).arg(i % 10);
        const int num = i % 50;
        const QVariantList common = {title, outerId, color, sku, outerIdSku};
        target.addBindValue(kAccount);
        for (const QVariant& v : common)
            target.addBindValue(v);
        target.addBindValue(num);
        target.addBindValue(59.9);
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
    runSql(db, QStringLiteral("analyze"));
}

// The same join selecting the target's columns and the source's status, price and quantity one by one,
// as the store holds them (the refresh itself reads the target's texts joined in one column).
SqlStatement plainColumnsStatement(const ComparisonSettings& s) {
    SqlStatement st = comparisonStatement(s);
    st.lines[0] =
        QStringLiteral("select a.*,b.approve_status,COALESCE(b.price,0),COALESCE(b.num,0) from TB_Object a");
    st.values.remove(0, 4); // the status words and the text format of the refresh's own select line
    return st;
}

ComparisonSettings benchSettings() {
    ComparisonSettings s;
    s.mode = 0;
    s.view = ViewMode::All;
    s.accounts = kAccount;
    s.quantity = {true, 1.0, 0, QuantityRounding::Round};
    return s;
}

// The floor: the same statement through the C API, every column of every row read.
double floorMs(const QString& file, const SqlStatement& st, qint64* rowsRead) {
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(file).constData(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
        qFatal("floor: cannot open the database");
    QElapsedTimer timer;
    timer.start();
    sqlite3_stmt* stmt = nullptr;
    const QByteArray sql = st.text().toUtf8();
    if (sqlite3_prepare_v2(db, sql.constData(), int(sql.size()), &stmt, nullptr) != SQLITE_OK)
        qFatal("floor: %s", sqlite3_errmsg(db));
    for (int i = 0; i < st.values.size(); ++i) {
        const QVariant& v = st.values[i];
        if (v.typeId() == QMetaType::QString) {
            const QByteArray text = v.toString().toUtf8();
            sqlite3_bind_text(stmt, i + 1, text.constData(), int(text.size()), SQLITE_TRANSIENT);
        } else if (v.typeId() == QMetaType::Double) {
            sqlite3_bind_double(stmt, i + 1, v.toDouble());
        } else {
            sqlite3_bind_int64(stmt, i + 1, v.toLongLong());
        }
    }
    qint64 rows = 0, bytes = 0;
    const int columns = sqlite3_column_count(stmt);
    while (sqlite3_step(stmt) == SQLITE_ROW) {
        ++rows;
        for (int c = 0; c < columns; ++c) {
            switch (sqlite3_column_type(stmt, c)) {
            case SQLITE_INTEGER:
                bytes += sqlite3_column_int64(stmt, c) & 1;
                break;
            case SQLITE_FLOAT:
                bytes += sqlite3_column_double(stmt, c) > 0;
                break;
            default:
                if (sqlite3_column_text(stmt, c))
                    bytes += sqlite3_column_bytes(stmt, c);
            }
        }
    }
    sqlite3_finalize(stmt);
    const double ms = timer.nsecsElapsed() / 1e6;
    sqlite3_close(db);
    *rowsRead = rows + (bytes < 0 ? 1 : 0);
    return ms;
}

qint64 residentBytes() {
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields[1].toLongLong() * 4096 : 0;
}
} // namespace

void benchCompare() {
    QTemporaryDir dir;
    ProgramFolder::set(dir.path());
    openStoreReportingErrors(ProgramFolder::databaseFile());
    fillPairs();
    const ComparisonSettings settings = benchSettings();

    // Rounds alternate the two, so both meet the same load on the machine.
    double best = 1e12, floor = 1e12, plainFloor = 1e12;
    qsizetype modelBytes = 0;
    qint64 residentGrowth = 0, floorRows = 0;
    int listed = 0;
    for (int round = 0; round < 7; ++round) {
        floor = std::min(floor,
                         floorMs(ProgramFolder::databaseFile(), comparisonStatement(settings), &floorRows));
        qint64 plainRows = 0;
        plainFloor = std::min(
            plainFloor, floorMs(ProgramFolder::databaseFile(), plainColumnsStatement(settings), &plainRows));
        ComparisonModel model;
        const qint64 residentBefore = residentBytes();
        QElapsedTimer timer;
        timer.start();
        RefreshResult result = ComparisonRefresh::run(appDb(), settings, [](const QString&) {});
        model.setRows(std::move(result.rows));
        const double ms = timer.nsecsElapsed() / 1e6;
        if (ms < best) {
            best = ms;
            modelBytes = model.memoryBytes();
            residentGrowth = residentBytes() - residentBefore;
            listed = model.rowCount();
        }
    }
    Database::close();

    QTextStream out(stdout);
    out << "comparison refresh, 100,000 target rows paired with 100,000 source rows (mode 0, 显示所有, "
           "quantity "
           "formula on)\n";
    out << "  refresh until the model holds every row: " << QString::number(best, 'f', 1) << " ms (" << listed
        << " rows, best of 7)\n";
    out << "  floor, SQLite C API stepping the refresh's statement: " << QString::number(floor, 'f', 1)
        << " ms (" << floorRows << " rows, best of 7)\n";
    out << "  ratio: " << QString::number(best / floor, 'f', 2) << " (goal at most 2)\n";
    out << "  the same join as a.* and the source's three columns: " << QString::number(plainFloor, 'f', 1)
        << " ms; ratio against it " << QString::number(best / plainFloor, 'f', 2) << "\n";
    out << "  model memory: " << QString::number(modelBytes / 1048576.0, 'f', 1) << " MB (resident growth "
        << QString::number(residentGrowth / 1048576.0, 'f', 1) << " MB; goal under 150 MB)\n";
}
