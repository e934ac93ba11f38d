/*
 * Wraps the ids in QVariants, the form DeleteRowsById takes, and names the table.
 */
#include "comparison/TargetRowEdits.h"

#include "store/SqlRun.h"

void DeleteTargetRows(const QSqlDatabase& db, const QList<qint64>& ids) {
    QVariantList values;
    values.reserve(ids.size());
    for (qint64 id : ids)
        values << id;
    DeleteRowsById(db, QStringLiteral("TB_Object"), values);
}
