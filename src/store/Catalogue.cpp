/*
 * Each check selects a constant 1 from the catalogue, so a valid result means a match was found.
 */
#include "store/Catalogue.h"

#include "store/SqlRun.h"

bool tableExists(const QSqlDatabase& db, const QString& table) {
    return scalarSql(db, QStringLiteral("select 1 from sqlite_master where type='table' and name=? collate nocase"),
                     {table})
        .isValid();
}

bool columnExists(const QSqlDatabase& db, const QString& table, const QString& column) {
    return scalarSql(db, QStringLiteral("select 1 from pragma_table_info(?) where name=? collate nocase"),
                     {table, column})
        .isValid();
}

bool indexExists(const QSqlDatabase& db, const QString& index) {
    return scalarSql(db, QStringLiteral("select 1 from sqlite_master where type='index' and name=? collate nocase"),
                     {index})
        .isValid();
}
