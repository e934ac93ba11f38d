#include "store/SqlRun.h"

#include <QSqlError>

QSqlQuery runSql(const QSqlDatabase& db, const QString& sql, const QVariantList& values) {
    QSqlQuery query(db);
    query.setForwardOnly(true);
    if (!query.prepare(sql))
        throw SqlError(query.lastError().text());
    for (const QVariant& v : values)
        query.addBindValue(v);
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
