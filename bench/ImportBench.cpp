// Importing a custom stock list: a 100,000-line GBK file read, decoded, checked and stored the way
// the stock page imports it (one transaction, the table emptied first), against the floor: the
// same rows inserted by one prepared statement in one transaction through SQLite's C API.
#include "bench/BenchScale.h"
#include "bench/BenchStore.h"
#include "customlists/CustomListImport.h"
#include "store/Database.h"
#include "store/SqlRun.h"

#include <QElapsedTimer>
#include <QFile>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTextStream>
#include <array>
#include <sqlite3.h>

namespace {
constexpr int kFullLines = 100000;

// Both the file and the floor's rows are built from this, so the two sides store the same data.
struct StockLine {
    QString code, colour, size, skuCode, article;
    int quantity;
};

StockLine stockLine(int i) {
    const QString code = QStringLiteral("LQ%1").arg(i / 10, 6, 10, QLatin1Char('0'));
    return {code, QStringLiteral("颜色%1").arg((i % 10) / 2), i % 2 ? QStringLiteral("M") : QStringLiteral("XL"),
            QStringLiteral("%1-%2").arg(code).arg(i % 10), QStringLiteral("货号%1").arg(i / 10), i % 50};
}

// No generated field holds a comma, quote or line break, so the fields are joined without
// escaping. The text is encoded to GBK in one go at the end.
QByteArray stockFile(int lines) {
    QString text = QStringLiteral("主商家编码,颜色,SKU(尺码),SKU商家编码,货号,数量\r\n");
    for (int i = 0; i < lines; ++i) {
        const StockLine l = stockLine(i);
        text += l.code + u',' + l.colour + u',' + l.size + u',' + l.skuCode + u',' + l.article + u',' +
                QString::number(l.quantity) + QStringLiteral("\r\n");
    }
    QStringEncoder gbk("GBK");
    return gbk.encode(text);
}

int storedRows() {
    return scalarSql(appDb(), QStringLiteral("select count(*) from TB_Source_Stock")).toInt();
}

// The table is emptied before the clock starts and the rows are counted after it stops, so neither
// adds to the time.
double ownRun(const QString& path, int* stored) {
    runSql(appDb(), QStringLiteral("delete from TB_Source_Stock"));
    QElapsedTimer timer;
    timer.start();
    const CustomListImportResult result =
        CustomListImport::importFile(appDb(), CustomListKind::Stock, path, {true, false});
    const double took = timer.nsecsElapsed() / 1e6;
    if (!result.ok)
        QTextStream(stderr) << "import failed: " << result.failureText() << "\n";
    *stored = storedRows();
    return took;
}

using FloorRow = std::array<QByteArray, 5>;

// The two lists run in parallel: quantities[r] belongs to rows[r]. The texts arrive as UTF-8
// already, so the clock covers SQLite's work and not the encoding.
double floorRun(const QList<FloorRow>& rows, const QList<int>& quantities) {
    runSql(appDb(), QStringLiteral("delete from TB_Source_Stock"));
    sqlite3* db = sqliteHandle(appDb());
    QElapsedTimer timer;
    timer.start();
    // Without an explicit transaction each insert would commit by itself, and the floor would
    // measure commits instead of inserts.
    sqlite3_exec(db, "begin", nullptr, nullptr, nullptr);
    sqlite3_stmt* insert = nullptr;
    const char* sql = "insert into TB_Source_Stock(outer_id,color,sku,outer_id_sku,oldcode,num) values(?,?,?,?,?,?)";
    if (sqlite3_prepare_v2(db, sql, -1, &insert, nullptr) != SQLITE_OK)
        qFatal("floor: %s", sqlite3_errmsg(db));
    for (qsizetype r = 0; r < rows.size(); ++r) {
        // SQLITE_STATIC makes SQLite use the bytes in place, so rows must stay alive and unchanged
        // until the statement is finalized. The five texts take parameters 1 to 5, which leaves 6
        // for the quantity.
        for (int i = 0; i < 5; ++i)
            sqlite3_bind_text(insert, i + 1, rows[r][size_t(i)].constData(), int(rows[r][size_t(i)].size()),
                              SQLITE_STATIC);
        sqlite3_bind_int64(insert, 6, quantities[r]);
        if (sqlite3_step(insert) != SQLITE_DONE)
            qFatal("floor: %s", sqlite3_errmsg(db));
        // A finished statement is reset before new values can be bound; the next round overwrites
        // all six.
        sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    // The commit falls inside the clock, as the import's own storing does.
    sqlite3_exec(db, "commit", nullptr, nullptr, nullptr);
    return timer.nsecsElapsed() / 1e6;
}
} // namespace

// The file and the floor's rows are prepared once, outside both clocks. Own and floor runs then
// alternate on one store, and the fastest of each is compared.
void benchImport() {
    BenchFolder folder;
    const int lines = scaled(kFullLines);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("stock.csv"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(stockFile(lines)) < 0)
        qFatal("the bench file cannot be written");
    // Closing flushes what QFile still buffers; the importer opens the file by its path and must
    // find every line.
    file.close();
    QList<FloorRow> rows;
    QList<int> quantities;
    for (int i = 0; i < lines; ++i) {
        const StockLine l = stockLine(i);
        rows.append({l.code.toUtf8(), l.colour.toUtf8(), l.size.toUtf8(), l.skuCode.toUtf8(), l.article.toUtf8()});
        quantities.append(l.quantity);
    }

    // The starting value is far above a real run's time, so the first run replaces it.
    double own = 1e12;
    double floor = 1e12;
    int ownStored = 0;
    for (int run = 0; run < 5; ++run) {
        own = std::min(own, ownRun(path, &ownStored));
        floor = std::min(floor, floorRun(rows, quantities));
    }
    // The last floor run has just filled the table, so its rows can be counted here. The own count
    // had to be taken inside ownRun, since the next floor run empties the table.
    const int floorStored = storedRows();
    printRatio(QStringLiteral("import: a %1-line GBK stock list into an empty table, own (read, decode, check, "
                              "store in one transaction) %2 for %3 rows, floor (C API, one prepared insert, one "
                              "transaction) %4 for %5 rows, best of 5, goal at most 2")
                   .arg(lines)
                   .arg(ms(own))
                   .arg(ownStored)
                   .arg(ms(floor))
                   .arg(floorStored),
               own / floor);
}
