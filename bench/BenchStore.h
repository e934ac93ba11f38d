#pragma once
// What the scenarios share: a temporary program folder with its store, shop-sized rows, the raw
// SQLite handle for the floors, and the figures' printing.
#include <QSqlDatabase>
#include <QString>
#include <QTemporaryDir>
#include <QVariantList>

struct sqlite3;

inline const QString kBenchAccount = QStringLiteral("店主");

// A program folder of its own with the store opened and upgraded; closed again at the end.
class BenchFolder {
public:
    BenchFolder();
    ~BenchFolder();
    QString databaseFile() const;

private:
    QTemporaryDir dir;
};

// `rows` target SKU rows of kBenchAccount paired one to one with `rows` source rows by merchant
// code + colour + size (10 SKUs per item; every other source quantity differs). No statistics are
// gathered: the program never runs analyze, so the planner sees the store as a seller's is.
void fillPairs(int rows);
// The account as the last one chosen, so the start reads its list.
void chooseBenchAccount();

// SQLite's own handle of the program's connection.
sqlite3* sqliteHandle(const QSqlDatabase& db);

// The floor of a read: SQLite's C API steps `sql` and reads every column of every row (texts as
// UTF-8). Returns milliseconds; `rowsRead` gets the number of rows.
double stepAllColumnsMs(const QString& sql, const QVariantList& values, qint64* rowsRead);

qint64 residentBytes();
QString ms(double value);
// The scenario's one line: "NAME: what …, ratio R" (R own/floor, or figure/goal).
void printRatio(const QString& line, double ratio);
