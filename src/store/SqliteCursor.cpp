/*
 * Runs one statement directly on the sqlite3 handle behind Qt's connection. The constructor
 * prepares and binds. A reader then alternates next() with the column functions, while a writer
 * repeats execAgain(), or binds each value and calls run(). Failures in preparing, binding and
 * stepping go through fail(), which throws SqlError with the engine's message. The connection
 * remains Qt's; the cursor finalizes only its statement.
 */
#include "store/SqliteCursor.h"

#include "store/SqlRun.h"

#include <QSqlDriver>
#include <sqlite3.h>

namespace {
sqlite3* connectionOf(const QSqlDatabase& db) {
    const QVariant handle = db.driver() ? db.driver()->handle() : QVariant();
    // The variant's data is untyped, so its type name must match before the cast. An invalid
    // variant has a null type name, which qstrcmp accepts and reports as different.
    if (qstrcmp(handle.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3* const*>(handle.data());
}
} // namespace

SqliteCursor::SqliteCursor(const QSqlDatabase& db, const QString& sql, const QVariantList& values)
    : connection(connectionOf(db)) {
    if (!connection)
        throw SqlError(QStringLiteral("the store is not open"));
    // The length is given in bytes: 40 UTF-16 units make 80.
    if (sqlite3_prepare16_v2(connection, sql.utf16(), int(sql.size() * 2), &statement, nullptr) != SQLITE_OK)
        fail(sql);
    // SQLite numbers its placeholders from 1, the list from 0.
    for (int i = 0; i < values.size(); ++i)
        bind(i + 1, values[i]);
}

SqliteCursor::~SqliteCursor() {
    sqlite3_finalize(statement);
}

void SqliteCursor::bind(int position, const QVariant& value) {
    int rc = SQLITE_OK;
    // The variant's type decides what SQLite receives: true goes as the integer 1, while a type
    // not listed goes as text, so an invalid variant becomes ''.
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::Bool:
        rc = sqlite3_bind_int64(statement, position, value.toLongLong());
        break;
    case QMetaType::Double:
        rc = sqlite3_bind_double(statement, position, value.toDouble());
        break;
    default: {
        // In the store's own encoding: a UTF-16 value would be converted again at every row it is
        // compared with. An empty text binds '' (a null pointer would bind NULL).
        const QByteArray text = value.toString().toUtf8();
        // SQLITE_TRANSIENT makes SQLite take its own copy, needed because the byte array ends with
        // this block.
        rc = sqlite3_bind_text(statement, position, text.isEmpty() ? "" : text.constData(), int(text.size()),
                               SQLITE_TRANSIENT);
    }
    }
    if (rc != SQLITE_OK)
        fail(QStringLiteral("bind"));
}

bool SqliteCursor::next() {
    const int rc = sqlite3_step(statement);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    fail(QStringLiteral("step"));
}

QString SqliteCursor::lastEngineError(const QSqlDatabase& db) {
    sqlite3* connection = connectionOf(db);
    return connection ? QString::fromUtf8(sqlite3_errmsg(connection)) : QStringLiteral("the store is not open");
}

void SqliteCursor::execAgain(const QVariantList& values) {
    // SQLite refuses new values on a statement that was stepped and not reset. The reset keeps old
    // bindings, so a shorter list would leave earlier values in the remaining places.
    sqlite3_reset(statement);
    for (int i = 0; i < values.size(); ++i)
        bind(i + 1, values[i]);
    while (next()) {
    }
}

void SqliteCursor::bindUtf8(int position, QByteArrayView text) {
    // data() of an empty view may be null, which would bind NULL instead of ''.
    const char* chars = text.isEmpty() ? "" : text.data();
    // SQLITE_STATIC keeps only the pointer, so the caller's bytes must stay unchanged until run()
    // has finished.
    if (sqlite3_bind_text(statement, position, chars, int(text.size()), SQLITE_STATIC) != SQLITE_OK)
        fail(QStringLiteral("bind"));
}

void SqliteCursor::bindInteger(int position, qint64 value) {
    if (sqlite3_bind_int64(statement, position, value) != SQLITE_OK)
        fail(QStringLiteral("bind"));
}

void SqliteCursor::bindReal(int position, double value) {
    if (sqlite3_bind_double(statement, position, value) != SQLITE_OK)
        fail(QStringLiteral("bind"));
}

void SqliteCursor::run() {
    while (next()) {
    }
    // Makes the statement ready for the next binds. A place not bound again keeps its former
    // value, for a text through the old pointer.
    sqlite3_reset(statement);
}

qint64 SqliteCursor::integer(int column) const {
    return sqlite3_column_int64(statement, column);
}

double SqliteCursor::real(int column) const {
    return sqlite3_column_double(statement, column);
}

QByteArrayView SqliteCursor::utf8(int column) const {
    // The text is fetched before its size, because this call may convert the value and so change
    // the byte count. SQL NULL comes back as an empty view.
    const unsigned char* chars = sqlite3_column_text(statement, column);
    const int bytes = sqlite3_column_bytes(statement, column);
    return chars ? QByteArrayView(chars, bytes) : QByteArrayView();
}

void SqliteCursor::fail(const QString& what) const {
    throw SqlError(QString::fromUtf8(sqlite3_errmsg(connection)) + QStringLiteral(" (") + what + u')');
}
