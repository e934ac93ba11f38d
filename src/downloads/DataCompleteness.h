#pragma once
// Whether the rows of one side are what a download left half done: marked in the transaction
// that replaces the old rows, cleared when the run completes. The mark is kept in the store
// (parameters SourceDataIncomplete / TargetDataIncomplete), so it outlives a killed program.
#include "downloads/ItemRowStore.h"

#include <QSqlDatabase>
#include <QString>

// Throws SqlError.
void SetDataIncomplete(ItemTable table, bool incomplete, const QSqlDatabase& db = {});
bool IsDataIncomplete(ItemTable table, const QSqlDatabase& db = {});
// `updateTimeText` with "(数据不完整)" after it when the side is marked incomplete.
QString WithCompletenessMark(const QString& updateTimeText, ItemTable table, const QSqlDatabase& db = {});
