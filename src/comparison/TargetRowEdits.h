#pragma once
// Changes the comparison list makes to the downloaded target rows.
#include <QList>
#include <QSqlDatabase>

// Deletes the target rows with these ids, in one transaction. Throws SqlError; nothing is
// deleted then.
void DeleteTargetRows(const QSqlDatabase& db, const QList<qint64>& ids);
