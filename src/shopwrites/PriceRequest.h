#pragma once
// The request that sets one comparison row's price in the shop: taobao.item.sku.price.update for a
// SKU (named by its properties), taobao.item.price.update for an item without SKUs.
//
// The platform keeps an item's own price within its SKUs' prices, so a SKU row of an item with more
// than one SKU in stock also sends item_price: the row's current price when other SKUs in stock
// share it (the item keeps its price), else the new price (the item follows the SKU).
#include "common/PlatformPrice.h"

#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <optional>

struct PriceRequestRow {
    QString numIid;
    QString properties;      // the SKU's "pid:vid;pid:vid"; empty for an item without SKUs
    qint64 targetPrice = 0;  // the shop's price now, in ten-thousandths
    qint64 sourcePrice = 0;  // the price to set, in ten-thousandths
};

// The item's SKUs in stock, and how many of them have the row's current price.
struct InStockCounts {
    qint64 inStock = 0;
    qint64 atTargetPrice = 0;
};

struct PriceRequest {
    QString method;
    QStringList lines; // "name=value" parameters of the call

    // Why the request must not go out: a price or item_price in it the platform cannot hold (a
    // formula's result, or a price an older release stored); empty when it can be sent.
    QString refusal() const;
};

// Reads the counts from the store for the item's rows of `account`. Throws SqlError.
InStockCounts InStockCountsOf(const QSqlDatabase& db, const QString& numIid, const QString& account,
                              const QString& targetPrice);

PriceRequest BuildPriceRequest(const PriceRequestRow& row, const InStockCounts& counts);
// A price as the requests and the store take it: exact, shortest form ("55", "59.9"). PriceUnits
// (common/PlatformPrice.h) reads it back.
QString PriceText(qint64 tenThousandths);

inline const QString kSkuPriceMethod = QStringLiteral("taobao.item.sku.price.update");
inline const QString kItemPriceMethod = QStringLiteral("taobao.item.price.update");
