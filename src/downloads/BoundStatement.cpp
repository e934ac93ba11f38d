/*
 * Runs one bound statement to its end and rethrows an SqlError as a StoreFailure with the engine's
 * text and the SQL.
 */
#include "downloads/BoundStatement.h"

#include "store/SqlRun.h"
#include "store/SqliteCursor.h"

QString StoreErrorText(const QSqlError& error) {
    return error.databaseText().isEmpty() ? error.text() : error.databaseText();
}

void ExecOnce(const QSqlDatabase& db, const QString& sql, const QVariantList& values) {
    try {
        SqliteCursor statement(db, sql, values);
        // SQLite works while it is stepped, so rows are read through and dropped.
        while (statement.next()) {
        }
    } catch (const SqlError&) {
        throw StoreFailure{SqliteCursor::lastEngineError(db), sql};
    }
}
