/*
 * Keeps one "1" or "0" parameter per side of the comparison and turns it into a suffix for the
 * update time. Writing and reading both pick the parameter through markOf(), so they cannot drift
 * apart.
 */
#include "downloads/DataCompleteness.h"

#include "store/ParameterStore.h"

namespace {
Parameter markOf(ItemTable table) {
    // Whatever is not Target falls to the source mark.
    return table == ItemTable::Target ? Parameter::TargetDataIncomplete : Parameter::SourceDataIncomplete;
}
} // namespace

void SetDataIncomplete(ItemTable table, bool incomplete, const QSqlDatabase& db) {
    const QString value = incomplete ? QStringLiteral("1") : QStringLiteral("0");
    const QString description =
        table == ItemTable::Target ? QStringLiteral("目标店铺数据不完整") : QStringLiteral("源数据不完整");
    // A store from before the mark has no row for it yet.
    if (!EnsureParameter(markOf(table), value, description, db))
        SetParameter(markOf(table), value, db);
}

bool IsDataIncomplete(ItemTable table, const QSqlDatabase& db) {
    // Only the exact text "1" means incomplete; other text reads as complete.
    return GetParameter(markOf(table), db) == QLatin1String("1");
}

QString WithCompletenessMark(const QString& updateTimeText, ItemTable table, const QSqlDatabase& db) {
    return IsDataIncomplete(table, db) ? updateTimeText + QStringLiteral("(数据不完整)") : updateTimeText;
}
