/*
 * Counts the source rows with one aggregate query, and words those counts and the last download
 * time for display.
 */
#include "sourcelists/SourceTotals.h"

#include "downloads/DataCompleteness.h"
#include "store/ParameterStore.h"
#include "store/SqlRun.h"

#include <QSqlQuery>

QString SourceTotals::countText() const {
    // The last figure is derived: 10 rows with 7 codes leave 3 without.
    return QStringLiteral(" 共 ") + QString::number(rows) + QStringLiteral(" 项,其中有商家编码 ") +
           QString::number(withMerchantCode) + QStringLiteral(" 项,") + QStringLiteral("无商家编码 ") +
           QString::number(rows - withMerchantCode) + QStringLiteral(" 项");
}

// Null and empty codes both count as missing, since nullif turns '' into null and count skips
// nulls.
SourceTotals ReadSourceTotals(const QSqlDatabase& db) {
    // One pass over the table for both counts.
    QSqlQuery q = runSql(db, QStringLiteral("select count(*),count(nullif(outer_id,'')) from TB_Source"));
    SourceTotals totals;
    if (q.next()) {
        totals.rows = q.value(0).toLongLong();
        totals.withMerchantCode = q.value(1).toLongLong();
    }
    return totals;
}

QString SourceUpdateTimeText(const QString& prefix) {
    return WithCompletenessMark(prefix + GetParameter(Parameter::SourceDownloadTime),
                                ItemTable::Source);
}
