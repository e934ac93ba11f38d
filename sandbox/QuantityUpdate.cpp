// taobao.item.quantity.update: sets (type 1) or changes (type 2) the stock of an item or of one
// of its SKUs; the item's num stays the sum of its SKUs.
#include "ApiErrors.h"
#include "ApiMethods.h"
#include "MethodSupport.h"
#include "XmlWriter.h"

// Works out the new stock as a 64-bit number, checks it against 0 to 999999 and only then writes
// it, so a refused call changes nothing.
ApiReply itemQuantityUpdate(ApiCall& call) {
    std::optional<ApiError> error;
    Item* item = MethodSupport::ownItem(call, error);
    if (!item)
        return ApiReply::fail(*error);
    const std::optional<qint64> quantity =
        MethodSupport::wholeNumber(call, QStringLiteral("quantity"), error);
    if (!quantity)
        return ApiReply::fail(*error);
    const std::optional<int> type = MethodSupport::stockUpdateType(call, error);
    if (!type)
        return ApiReply::fail(*error);

    const QString skuId = call.params.value(QStringLiteral("sku_id")).trimmed();
    Sku* sku = nullptr;
    if (!skuId.isEmpty()) {
        // Searched within this item, so a SKU that belongs to another item is refused as unknown.
        sku = item->skuById(skuId);
        if (!sku) {
            return ApiReply::fail(ApiErrors::business(QStringLiteral("isv.sku-not-exist:") + skuId,
                                                      QStringLiteral("SKU不存在或不属于该商品"), 530));
        }
    } else if (!item->skus.empty()) {
        // An item with SKUs needs a sku_id: its num is derived from them, and a direct write would
        // break the sum.
        return ApiReply::fail(ApiErrors::business(QStringLiteral("isv.item-quantity-need-sku"),
                                                  QStringLiteral("该商品有SKU,请指定sku_id更新SKU库存"), 50));
    }
    const qint64 current = sku ? sku->quantity : item->num;
    // Type 2 adds a signed amount: from 10, -3 gives 7, and -11 gives -1, which is refused below.
    // Type 1 ignores the current stock. wholeNumber keeps the quantity within int, so the sum has
    // ample room in 64 bits.
    const qint64 result = *type == 1 ? *quantity : current + *quantity;
    if (result < 0) {
        return ApiReply::fail(ApiErrors::business(QStringLiteral("isv.item-quantity-invalid"),
                                                  QStringLiteral("更新后的库存数量不能小于0"), 50));
    }
    // This bound also makes the narrowing to int below lossless.
    if (result > 999999) {
        return ApiReply::fail(ApiErrors::business(QStringLiteral("isv.item-quantity-invalid"),
                                                  QStringLiteral("库存数量不能大于999999"), 50));
    }
    if (sku) {
        sku->quantity = int(result);
        // Must follow the SKU write, so that the num in the answer includes the new quantity.
        item->recomputeNum();
    } else {
        item->num = int(result);
    }
    item->modified = platformNow();

    XmlWriter xml;
    xml.start(QStringLiteral("item_quantity_update_response"));
    xml.start(QStringLiteral("item"));
    xml.element(QStringLiteral("num_iid"), item->numIid);
    xml.element(QStringLiteral("num"), QString::number(item->num));
    xml.element(QStringLiteral("modified"), item->modified);
    // A SKU write names the SKU and its new quantity, as the platform does.
    if (sku) {
        xml.start(QStringLiteral("skus"));
        xml.start(QStringLiteral("sku"));
        xml.element(QStringLiteral("sku_id"), sku->skuId);
        xml.element(QStringLiteral("quantity"), QString::number(sku->quantity));
        xml.element(QStringLiteral("modified"), item->modified);
    }
    return ApiReply::ok(xml.finishResponse(call.requestId));
}
