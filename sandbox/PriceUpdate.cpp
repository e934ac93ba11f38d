// taobao.item.sku.price.update and taobao.item.price.update. Both need the shop's short-authorization
// session. The item's price must stay within its SKUs' prices (item_price may move it along), and
// the SKU's new price within a tenth of the item's.
#include "ApiErrors.h"
#include "ApiMethods.h"
#include "MethodSupport.h"
#include "Money.h"
#include "XmlWriter.h"

#include <cstdlib>

namespace {

// Reads a required price in fen; the error tells an absent one from a malformed one. "0" parses as
// a price but is refused here, so callers get a value above 0.
std::optional<qint64> priceParam(const ApiCall& call, const QString& name, std::optional<ApiError>& error) {
    const QString text = call.params.value(name).trimmed();
    if (text.isEmpty()) {
        error = ApiErrors::missingArgument(name);
        return std::nullopt;
    }
    const std::optional<qint64> fen = parsePrice(text);
    if (!fen || *fen <= 0) {
        error = ApiErrors::invalidArgument(name, name + QStringLiteral("必须为大于0且最多两位小数的价格"));
        return std::nullopt;
    }
    return fen;
}

ApiError outOfRange(qint64 itemPrice, qint64 low, qint64 high) {
    return ApiErrors::business(
        QStringLiteral("isv.item-price-out-of-sku-range"),
        QStringLiteral("商品价格%1必须在SKU价格%2至%3之间,可通过item_price修改商品价格")
            .arg(formatPrice(itemPrice), formatPrice(low), formatPrice(high)));
}

} // namespace

// Checks everything before it writes: session, item, parameters, SKU and then the two price rules.
// The first failure is answered and leaves the item unchanged, so the order decides which error a
// call with several faults gets.
ApiReply itemSkuPriceUpdate(ApiCall& call) {
    if (!call.priceSession)
        return ApiReply::fail(ApiErrors::insufficientSessionPermissions());
    std::optional<ApiError> error;
    Item* item = MethodSupport::ownItem(call, error);
    if (!item)
        return ApiReply::fail(*error);
    const QString properties = call.params.value(QStringLiteral("properties")).trimmed();
    if (properties.isEmpty())
        return ApiReply::fail(ApiErrors::missingArgument(QStringLiteral("properties")));
    const std::optional<qint64> price = priceParam(call, QStringLiteral("price"), error);
    if (!price)
        return ApiReply::fail(*error);
    // Without item_price the item keeps its price, which must then satisfy the rules below. An
    // item_price sent empty is an error, not the same as leaving it out.
    std::optional<qint64> itemPrice = item->priceFen;
    if (call.params.contains(QStringLiteral("item_price")))
        itemPrice = priceParam(call, QStringLiteral("item_price"), error);
    if (!itemPrice)
        return ApiReply::fail(*error);
    Sku* sku = item->skuByProperties(properties);
    if (!sku) {
        return ApiReply::fail(ApiErrors::business(QStringLiteral("isv.sku-not-exist:") + properties,
                                                  QStringLiteral("该商品没有这个销售属性组合的SKU")));
    }

    // The range is taken as it will be after the update, with the new price standing in for the
    // SKU's old one. With SKUs at 5000 and 6000 fen, moving the second to 5500 gives 5000 to 5500,
    // so an item price of 5800 is refused unless item_price brings it into range.
    qint64 low = *price, high = *price;
    for (const Sku& other : item->skus) {
        if (&other != sku) {
            low = std::min(low, other.priceFen);
            high = std::max(high, other.priceFen);
        }
    }
    if (*itemPrice < low || *itemPrice > high)
        return ApiReply::fail(outOfRange(*itemPrice, low, high));
    // A SKU's price may differ from the item's by a tenth of it at most.
    if (std::abs(*price - *itemPrice) * 10 > *itemPrice) {
        // Multiplying by 10 keeps the test exact in whole fen: for an item at 6000, a SKU at 5400
        // passes (600 * 10 is not above 6000) and one at 5399 fails with 6010.
        return ApiReply::fail(ApiErrors::business(
            QStringLiteral("isv.sku-price-out-of-item-range"),
            QStringLiteral("SKU价格%1只能在商品价格%2的上下10%之内").arg(formatPrice(*price), formatPrice(*itemPrice))));
    }
    // Both prices are set together, since the rules were checked on the pair.
    sku->priceFen = *price;
    item->priceFen = *itemPrice;
    item->modified = platformNow();

    XmlWriter xml;
    xml.start(QStringLiteral("item_sku_price_update_response"));
    xml.start(QStringLiteral("sku"));
    xml.element(QStringLiteral("modified"), item->modified);
    xml.element(QStringLiteral("num_iid"), item->numIid);
    xml.element(QStringLiteral("price"), formatPrice(sku->priceFen));
    xml.element(QStringLiteral("properties"), sku->properties);
    xml.element(QStringLiteral("sku_id"), sku->skuId);
    return ApiReply::ok(xml.finishResponse(call.requestId));
}

// Moves the item's own price and leaves the SKUs alone, so the new price must fall between their
// lowest and highest. An item without SKUs takes any price that priceParam accepts.
ApiReply itemPriceUpdate(ApiCall& call) {
    if (!call.priceSession)
        return ApiReply::fail(ApiErrors::insufficientSessionPermissions());
    std::optional<ApiError> error;
    Item* item = MethodSupport::ownItem(call, error);
    if (!item)
        return ApiReply::fail(*error);
    const std::optional<qint64> price = priceParam(call, QStringLiteral("price"), error);
    if (!price)
        return ApiReply::fail(*error);
    // The emptiness test comes first because the lowest and highest prices are dereferenced
    // unchecked.
    if (!item->skus.empty() && (*price < *item->minSkuPrice() || *price > *item->maxSkuPrice()))
        return ApiReply::fail(outOfRange(*price, *item->minSkuPrice(), *item->maxSkuPrice()));
    item->priceFen = *price;
    item->modified = platformNow();

    XmlWriter xml;
    xml.start(QStringLiteral("item_price_update_response"));
    xml.start(QStringLiteral("item"));
    xml.element(QStringLiteral("modified"), item->modified);
    xml.element(QStringLiteral("num_iid"), item->numIid);
    xml.element(QStringLiteral("price"), formatPrice(item->priceFen));
    return ApiReply::ok(xml.finishResponse(call.requestId));
}
