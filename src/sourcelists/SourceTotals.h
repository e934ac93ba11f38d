#pragma once
// The totals strip of the source area: how many source rows the store holds, how many of them
// carry a merchant code, and when the source was last downloaded.
#include <QSqlDatabase>
#include <QString>

struct SourceTotals {
    qint64 rows = 0;
    qint64 withMerchantCode = 0;

    // " 共 N 项,其中有商家编码 M 项,无商家编码 K 项"
    QString countText() const;
};

// Throws SqlError when the store cannot be read.
SourceTotals ReadSourceTotals(const QSqlDatabase& db);
// "更新时间:" + the time of the last completed source download, marked when a later run left the
// rows incomplete.
QString SourceUpdateTimeText(const QString& prefix = QStringLiteral("更新时间:"));
