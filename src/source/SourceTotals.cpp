/*
 * Counts the rows of TB_Source, with and without a merchant code, and builds the texts that show
 * these totals and the update time.
 */
#include "source/SourceTotals.h"

#include "store/ParameterStore.h"
#include "store/SqlRun.h"

namespace {
constexpr int kSourceDownloadTimeParameter = 1;
} // namespace

// The last number is derived: 10 rows with 7 codes give 3 without.
QString SourceTotals::countText() const {
    return QStringLiteral(" 共 ") + QString::number(rows) + QStringLiteral(" 项,其中有商家编码 ") +
           QString::number(withMerchantCode) + QStringLiteral(" 项,") + QStringLiteral("无商家编码 ") +
           QString::number(rows - withMerchantCode) + QStringLiteral(" 项");
}

SourceTotals ReadSourceTotals(const QSqlDatabase& db) {
    SourceTotals totals;
    totals.rows = scalarSql(db, QStringLiteral("select count(*) from TB_Source")).toLongLong();
    // A null outer_id fails this comparison too, so it counts as without code.
    totals.withMerchantCode =
        scalarSql(db, QStringLiteral("select count(*) from TB_Source where outer_id<>''")).toLongLong();
    return totals;
}

QString SourceUpdateTimeText() {
    return QStringLiteral("更新时间:") + GetParameter(kSourceDownloadTimeParameter);
}
