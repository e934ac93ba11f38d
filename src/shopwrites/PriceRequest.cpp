/*
 * Builds the shop call that sets one row's price and checks its prices before sending.
 * InStockCountsOf() gives the counts BuildPriceRequest() needs to choose item_price, and refusal()
 * then reads the prices back from the finished lines.
 */
#include "shopwrites/PriceRequest.h"

#include "comparison/Formula.h"
#include "store/SqlRun.h"

QString PriceText(qint64 tenThousandths) {
    return NumberText::moneyUnits(tenThousandths).view().toString();
}

InStockCounts InStockCountsOf(const QSqlDatabase& db, const QString& numIid, const QString& account,
                              const QString& targetPrice) {
    // The comparison price=? counts as 1 or 0, so its sum is the number of rows at that price. An
    // aggregate query returns one row even when nothing matches, and coalesce covers the null sum
    // in that case.
    QSqlQuery q = runSql(db,
                         QStringLiteral("select count(*), coalesce(sum(price=?),0) from TB_Object "
                                        "where num<>0 and num_iid=? and UserID=?"),
                         {targetPrice, numIid, account});
    q.next();
    return {q.value(0).toLongLong(), q.value(1).toLongLong()};
}

PriceRequest BuildPriceRequest(const PriceRequestRow& row, const InStockCounts& counts) {
    const QString price = PriceText(row.sourcePrice);
    if (row.properties.isEmpty())
        return {kItemPriceMethod, {QStringLiteral("num_iid=") + row.numIid, QStringLiteral("price=") + price}};
    PriceRequest request{kSkuPriceMethod,
                         {QStringLiteral("num_iid=") + row.numIid, QStringLiteral("properties=") + row.properties,
                          QStringLiteral("price=") + price}};
    // An in-stock row counts itself in atTargetPrice, so above 1 means another SKU shares its
    // price. Going from 50 to 55 with a count of 2 sends price=55 and item_price=50; with a count
    // of 1 both are 55.
    if (counts.inStock > 1) {
        const bool othersShareThePrice = counts.atTargetPrice > 1;
        request.lines << QStringLiteral("item_price=") + (othersShareThePrice ? PriceText(row.targetPrice) : price);
    }
    return request;
}

// Reports the first price the platform cannot hold, naming which of the two it is; other
// parameters are passed over.
QString PriceRequest::refusal() const {
    for (const QString& line : lines) {
        const qsizetype equals = line.indexOf(u'=');
        const QStringView name = QStringView(line).left(equals);
        if (name != u"price" && name != u"item_price")
            continue;
        const QString value = line.mid(equals + 1);
        if (!IsPlatformPriceText(value)) {
            const QString caption = name == u"price" ? QStringLiteral("价格") : QStringLiteral("宝贝价格");
            return caption + kPriceOutOfRangeText + QStringLiteral(",没有发送: ") + value;
        }
    }
    return {};
}
