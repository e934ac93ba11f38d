#pragma once
#include <QSqlDatabase>

// Creates each of the seven base tables that is missing, with its delivered rows
// (the `_AppKey` row, the delivered `_Parameter` rows). Throws SqlError.
void createMissingBaseTables(const QSqlDatabase& db);
