#include "downloads/BoundStatement.h"

#include <QSqlError>

QString StoreErrorText(const QSqlError& error) {
    return error.databaseText().isEmpty() ? error.text() : error.databaseText();
}

void ExecBound(QSqlQuery& query, const QVariantList& values) {
    for (int i = 0; i < values.size(); ++i) {
        const QVariant& value = values.at(i);
        if (value.typeId() == QMetaType::QString && static_cast<const QString*>(value.constData())->isNull())
            query.bindValue(i, QStringLiteral(""));
        else
            query.bindValue(i, value);
    }
    if (!query.exec())
        throw StoreFailure{StoreErrorText(query.lastError()), query.lastQuery()};
}

void ExecOnce(const QSqlDatabase& db, const QString& sql, const QVariantList& values) {
    QSqlQuery query(db);
    if (!query.prepare(sql))
        throw StoreFailure{StoreErrorText(query.lastError()), sql};
    ExecBound(query, values);
}
