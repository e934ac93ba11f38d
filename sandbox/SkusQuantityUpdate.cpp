// taobao.skus.quantity.update: sets (type 1) or changes (type 2) the stock of up to 20 SKUs of one
// item in one call, "skuid_quantities" = "skuId:quantity;skuId:quantity". All or nothing: an unknown
// SKU id, a SKU named twice, more than 20 SKUs or a negative full quantity refuse the whole call.
// An increment that would take a SKU below 0 leaves it at 0. The answer names every SKU of the item
// with its quantity.
#include "ApiErrors.h"
#include "ApiMethods.h"
#include "MethodSupport.h"
#include "XmlWriter.h"

#include <QSet>
#include <algorithm>

namespace {
constexpr int kMostSkus = 20;
constexpr qint64 kMostStock = 999999;

// Holds the final stock to store, with the increment already added and clamped, so the write loop
// needs no type check.
struct Change {
    Sku* sku = nullptr;
    qint64 quantity = 0;
};

ApiError badList(const QString& why) {
    return ApiErrors::invalidArgument(QStringLiteral("skuid_quantities"), why);
}
} // namespace

ApiReply skusQuantityUpdate(ApiCall& call) {
    // The two helpers report through error: it is read only after one of them returned nothing, so
    // they must have set it by then.
    std::optional<ApiError> error;
    Item* item = MethodSupport::ownItem(call, error);
    if (!item)
        return ApiReply::fail(*error);
    const std::optional<int> type = MethodSupport::stockUpdateType(call, error);
    if (!type)
        return ApiReply::fail(*error);
    const QString list = call.params.value(QStringLiteral("skuid_quantities")).trimmed();
    if (list.isEmpty())
        return ApiReply::fail(ApiErrors::missingArgument(QStringLiteral("skuid_quantities")));
    // Empty parts are dropped, so a trailing semicolon is harmless: "11:5;12:7;" gives two pairs
    // and counts as two against the limit.
    const QStringList pairs = list.split(u';', Qt::SkipEmptyParts);
    if (pairs.size() > kMostSkus)
        return ApiReply::fail(badList(QStringLiteral("一次最多更新%1个SKU").arg(kMostSkus)));

    // This loop only checks and computes. Writing a quantity here would break the all-or-nothing
    // rule, because a bad third pair would leave the first two SKUs already changed.
    QList<Change> changes;
    QSet<QString> named;
    for (const QString& pair : pairs) {
        const QString skuId = pair.section(u':', 0, 0).trimmed();
        bool isNumber = false;
        // Takes everything after the first colon, so "11:5:6" yields "5:6", which is no number.
        // Digits beyond the 64-bit range fail the conversion too and get the same format error.
        const qint64 quantity = pair.section(u':', 1).trimmed().toLongLong(&isNumber);
        if (skuId.isEmpty() || !isNumber || pair.count(u':') != 1)
            return ApiReply::fail(badList(QStringLiteral("格式应为 skuId:数量;skuId:数量")));
        // Both results would be computed from the same old stock: with 10 in stock, +3 and +4
        // would end at 14, not 17.
        if (named.contains(skuId))
            return ApiReply::fail(badList(QStringLiteral("SKU %1 出现了两次").arg(skuId)));
        named.insert(skuId);
        Sku* sku = item->skuById(skuId);
        if (!sku) {
            return ApiReply::fail(ApiErrors::business(QStringLiteral("isv.sku-not-exist:") + skuId,
                                                      QStringLiteral("SKU不存在或不属于该商品"), 530));
        }
        if (*type == 1 && quantity < 0) {
            return ApiReply::fail(ApiErrors::business(QStringLiteral("isv.item-quantity-invalid"),
                                                      QStringLiteral("更新后的库存数量不能小于0"), 50));
        }
        // With 5 in stock, an increment of -8 gives max(0, -3) = 0 and +3 gives 8. The upper limit
        // below is tested on this result, so 999990 with +10 is refused.
        const qint64 result = *type == 1 ? quantity : std::max<qint64>(0, sku->quantity + quantity);
        if (result > kMostStock) {
            return ApiReply::fail(ApiErrors::business(QStringLiteral("isv.item-quantity-invalid"),
                                                      QStringLiteral("库存数量不能大于999999"), 50));
        }
        changes.append({sku, result});
    }
    // Every pair has passed by now, and each result lies in 0 to 999999, so the narrowing to int
    // loses nothing.
    for (const Change& change : changes)
        change.sku->quantity = int(change.quantity);
    // Must follow the loop above and precede the answer, which reads num and modified from the
    // item.
    item->recomputeNum();
    item->modified = platformNow();

    XmlWriter xml;
    xml.start(QStringLiteral("skus_quantity_update_response"));
    xml.start(QStringLiteral("item"));
    xml.element(QStringLiteral("num_iid"), item->numIid);
    xml.element(QStringLiteral("num"), QString::number(item->num));
    xml.element(QStringLiteral("modified"), item->modified);
    xml.start(QStringLiteral("skus"));
    for (const Sku& sku : item->skus) {
        xml.start(QStringLiteral("sku"));
        xml.element(QStringLiteral("sku_id"), sku.skuId);
        xml.element(QStringLiteral("quantity"), QString::number(sku.quantity));
        xml.element(QStringLiteral("modified"), item->modified);
        xml.end();
    }
    // The skus and item elements are still open here; finishResponse closes them before it adds
    // request_id under the root.
    return ApiReply::ok(xml.finishResponse(call.requestId));
}
