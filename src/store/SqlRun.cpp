/*
 * Sends SQL to the engine in two ways and turns failures into SqlError. runSql builds a fresh
 * query per call and hands it back for reading, and scalarSql sits on top of it. runPrepared
 * instead keeps its queries in a per-thread cache until forgetPreparedStatements drops them.
 * Transaction brackets several such calls, as DeleteRowsById does with its batches.
 */
#include "store/SqlRun.h"

#include <QHash>
#include <QSqlError>
#include <QStringList>

QSqlQuery runSql(const QSqlDatabase& db, const QString& sql, const QVariantList& values) {
    QSqlQuery query(db);
    query.setForwardOnly(true);
    if (!query.prepare(sql))
        throw SqlError(query.lastError().text());
    for (const QVariant& v : values) {
        // A null QString would be bound as SQL NULL, which the not-null text columns refuse;
        // for this program an absent text is always the empty text.
        if (v.typeId() == QMetaType::QString && v.toString().isNull())
            query.addBindValue(QStringLiteral(""));
        else
            query.addBindValue(v);
    }
    if (!query.exec())
        throw SqlError(query.lastError().text());
    return query;
}

namespace {
// Per thread, as connections are: connection name → statement text → prepared query.
thread_local QHash<QString, QHash<QString, QSqlQuery>> preparedStatements;

QVariant boundValue(const QVariant& v) {
    return v.typeId() == QMetaType::QString && v.toString().isNull() ? QVariant(QStringLiteral("")) : v;
}
} // namespace

void runPrepared(const QSqlDatabase& db, const QString& sql, const QVariantList& values, qint64* insertedId) {
    QHash<QString, QSqlQuery>& statements = preparedStatements[db.connectionName()];
    auto found = statements.find(sql);
    // A connection opened again under the same name prepares its statements anew.
    if (found != statements.end() && found->driver() != db.driver()) {
        // The cached query belongs to the former driver and would not reach the newly opened
        // connection.
        statements.erase(found);
        found = statements.end();
    }
    if (found == statements.end()) {
        QSqlQuery query(db);
        query.setForwardOnly(true);
        if (!query.prepare(sql))
            throw SqlError(query.lastError().text());
        found = statements.insert(sql, query);
    }
    QSqlQuery& query = *found;
    // Places count from 0 here, and each value replaces the one bound for the previous row.
    for (qsizetype i = 0; i < values.size(); ++i)
        query.bindValue(int(i), boundValue(values[i]));
    const bool ran = query.exec();
    if (ran && insertedId)
        *insertedId = query.lastInsertId().toLongLong();
    // The error text is copied before finish(), which can clear it. finish() ends the execution
    // but leaves the statement prepared for the next row.
    const QString failure = ran ? QString() : query.lastError().text();
    query.finish();
    if (!ran)
        throw SqlError(failure);
}

void forgetPreparedStatements(const QString& connectionName) {
    // Reaches only the calling thread's cache, so the thread that ran the statements has to make
    // this call.
    preparedStatements.remove(connectionName);
}

QVariant scalarSql(const QSqlDatabase& db, const QString& sql, const QVariantList& values) {
    QSqlQuery query = runSql(db, sql, values);
    return query.next() ? query.value(0) : QVariant();
}

Transaction::Transaction(QSqlDatabase database) : db(std::move(database)) {
    // SQLite refuses to begin inside a running transaction. Then open stays false, this object
    // neither commits nor rolls back, and the outer transaction decides.
    open = db.transaction();
}

Transaction::~Transaction() {
    if (open)
        db.rollback();
}

void Transaction::commit() {
    // When the commit fails, open is still true as the exception leaves, so the destructor rolls
    // back.
    if (open && !db.commit())
        throw SqlError(db.lastError().text());
    open = false;
}

void DeleteRowsById(const QSqlDatabase& db, const QString& table, const QVariantList& ids) {
    // Well below the store's limit of bound values.
    constexpr qsizetype kChunk = 500;
    Transaction tx(db);
    // 1200 ids give three statements with 500, 500 and 200 placeholders; an empty list gives none.
    for (qsizetype from = 0; from < ids.size(); from += kChunk) {
        const QVariantList chunk = ids.mid(from, kChunk);
        runSql(db,
               QStringLiteral("Delete From %1 where Uniqid in (%2)")
                   .arg(table, QStringList(chunk.size(), QStringLiteral("?")).join(u',')),
               chunk);
    }
    tx.commit();
}
