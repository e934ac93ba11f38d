#pragma once
// Steps one statement straight through SQLite's C API on the program's connection. For the few
// reads that fill a big list, where converting every column into a QVariant would cost more
// than the read itself. Everything else goes through runSql().
#include <QByteArrayView>
#include <QSqlDatabase>
#include <QString>
#include <QVariantList>

struct sqlite3;
struct sqlite3_stmt;

class SqliteCursor {
public:
    // Prepares `sql` on `db`'s connection and binds `values` in order (a null text is bound as '',
    // as runSql does). Throws SqlError when the statement cannot be prepared.
    SqliteCursor(const QSqlDatabase& db, const QString& sql, const QVariantList& values);
    ~SqliteCursor();
    SqliteCursor(const SqliteCursor&) = delete;
    SqliteCursor& operator=(const SqliteCursor&) = delete;

    // The next row; false at the end. Throws SqlError when the step fails.
    bool next();
    // Runs the statement again from its start with `values` bound in their place: the way to
    // insert many rows with one prepared statement. Throws SqlError when the step fails.
    void execAgain(const QVariantList& values);
    // The same without QVariants, for a big import: bind every value of the next run in its
    // place (a text as UTF-8, not copied: it must outlive the run), then run. Throw SqlError.
    void bindUtf8(int position, QByteArrayView text);
    void bindInteger(int position, qint64 value);
    void bindReal(int position, double value);
    void run();

    // The engine's own words for the last failure on `db`'s connection ("database or disk is
    // full"), as the messages show them.
    static QString lastEngineError(const QSqlDatabase& db);

    qint64 integer(int column) const;
    double real(int column) const;
    // The column's text as the store keeps it (UTF-8), valid until the next step: no copy.
    QByteArrayView utf8(int column) const;

private:
    void bind(int position, const QVariant& value);
    [[noreturn]] void fail(const QString& what) const;

    sqlite3* connection = nullptr;
    sqlite3_stmt* statement = nullptr;
};
