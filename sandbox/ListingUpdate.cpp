// taobao.item.update.listing (→ onsale) and taobao.item.update.delisting (→ instock).
#include "ApiErrors.h"
#include "ApiMethods.h"
#include "MethodSupport.h"
#include "XmlWriter.h"

namespace {

ApiReply statusReply(const ApiCall& call, const Item& item) {
    XmlWriter xml;
    xml.start(MethodSupport::responseRoot(call.method));
    xml.start(QStringLiteral("item"));
    xml.element(QStringLiteral("modified"), item.modified);
    xml.element(QStringLiteral("num_iid"), item.numIid);
    return ApiReply::ok(xml.finishResponse(call.requestId));
}

} // namespace

// num must be a whole number above 0. An item without SKUs takes it as its stock; an item with
// SKUs keeps the sum of its SKUs, as the platform documents.
ApiReply itemUpdateListing(ApiCall& call) {
    std::optional<ApiError> error;
    Item* item = MethodSupport::ownItem(call, error);
    if (!item)
        return ApiReply::fail(*error);
    const std::optional<qint64> num = MethodSupport::wholeNumber(call, QStringLiteral("num"), error);
    if (!num)
        return ApiReply::fail(*error);
    if (*num < 1 || *num > 999999) {
        return ApiReply::fail(
            ApiErrors::invalidArgument(QStringLiteral("num"), QStringLiteral("上架数量必须为大于0的整数")));
    }
    if (item->skus.empty())
        item->num = int(*num);
    item->approveStatus = QStringLiteral("onsale");
    item->modified = platformNow();
    return statusReply(call, *item);
}

ApiReply itemUpdateDelisting(ApiCall& call) {
    std::optional<ApiError> error;
    Item* item = MethodSupport::ownItem(call, error);
    if (!item)
        return ApiReply::fail(*error);
    item->approveStatus = QStringLiteral("instock");
    item->modified = platformNow();
    return statusReply(call, *item);
}
