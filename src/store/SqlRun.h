#pragma once
// Runs one statement with bound values and turns a failure into an exception carrying the
// engine's own text, so handlers can show it under the application title.
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QVariantList>
#include <stdexcept>

class SqlError : public std::runtime_error {
public:
    explicit SqlError(const QString& text) : std::runtime_error(text.toStdString()), message(text) {}
    QString text() const { return message; }

private:
    QString message;
};

// Prepares, binds `values` in order and executes; throws SqlError on failure.
QSqlQuery runSql(const QSqlDatabase& db, const QString& sql, const QVariantList& values = {});

// As runSql, for a statement a run executes once per row: it stays prepared on the connection until
// forgetPreparedStatements() (the connection's owner calls it before closing). Throws SqlError.
void runPrepared(const QSqlDatabase& db, const QString& sql, const QVariantList& values,
                 qint64* insertedId = nullptr);
void forgetPreparedStatements(const QString& connectionName);

// First column of the first row, or an invalid QVariant when there is no row.
QVariant scalarSql(const QSqlDatabase& db, const QString& sql, const QVariantList& values = {});

// Commits on success, rolls back when left by an exception.
class Transaction {
public:
    explicit Transaction(QSqlDatabase db);
    ~Transaction();
    void commit();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

private:
    QSqlDatabase db;
    bool open = false;
};

// Deletes the rows of `table` (one of the program's own tables) whose Uniqid is one of `ids`, in
// one transaction, a few hundred ids per statement. Throws SqlError; then nothing is deleted.
void DeleteRowsById(const QSqlDatabase& db, const QString& table, const QVariantList& ids);
