/*
 * Passes the base class a job that holds its own copy of the ids.
 */
#include "comparison/BackgroundRowDelete.h"

#include "comparison/TargetRowEdits.h"

void BackgroundRowDelete::start(const QString& databaseFile, const QList<qint64>& ids) {
    BackgroundStoreWork::start(databaseFile, [ids](const QSqlDatabase& db) { DeleteTargetRows(db, ids); });
}
