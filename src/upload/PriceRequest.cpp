/*
 * Turns a row's source price into the call that sets it, either for a whole item or for one SKU
 * with, where needed, the item's price.
 */
#include "upload/PriceRequest.h"

#include "comparison/Formula.h"

QString PriceText(qint64 tenThousandths) {
    return NumberText::moneyUnits(tenThousandths).view().toString();
}

PriceRequest BuildPriceRequest(const PriceRequestRow& row, const InStockCounts& counts) {
    const QString price = PriceText(row.sourcePrice);
    if (row.properties.isEmpty())
        return {kItemPriceMethod, {QStringLiteral("num_iid=") + row.numIid, QStringLiteral("price=") + price}};
    PriceRequest request{kSkuPriceMethod,
                         {QStringLiteral("num_iid=") + row.numIid, QStringLiteral("properties=") + row.properties,
                          QStringLiteral("price=") + price}};
    if (counts.inStock > 1) {
        // With a target of 10, a source of 12 and several SKUs in stock, item_price stays 10 if
        // more than one has that price, else becomes 12.
        const bool othersShareThePrice = counts.atTargetPrice > 1;
        request.lines << QStringLiteral("item_price=") + (othersShareThePrice ? PriceText(row.targetPrice) : price);
    }
    return request;
}
