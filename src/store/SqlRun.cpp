#include "store/SqlRun.h"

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

QVariant scalarSql(const QSqlDatabase& db, const QString& sql, const QVariantList& values) {
    QSqlQuery query = runSql(db, sql, values);
    return query.next() ? query.value(0) : QVariant();
}

Transaction::Transaction(QSqlDatabase database) : db(std::move(database)) {
    open = db.transaction();
}

Transaction::~Transaction() {
    if (open)
        db.rollback();
}

void Transaction::commit() {
    if (open && !db.commit())
        throw SqlError(db.lastError().text());
    open = false;
}

void DeleteRowsById(const QSqlDatabase& db, const QString& table, const QVariantList& ids) {
    // Well below the store's limit of bound values.
    constexpr qsizetype kChunk = 500;
    Transaction tx(db);
    for (qsizetype from = 0; from < ids.size(); from += kChunk) {
        const QVariantList chunk = ids.mid(from, kChunk);
        runSql(db,
               QStringLiteral("Delete From %1 where Uniqid in (%2)")
                   .arg(table, QStringList(chunk.size(), QStringLiteral("?")).join(u',')),
               chunk);
    }
    tx.commit();
}
