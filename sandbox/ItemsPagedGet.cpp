// taobao.items.onsale.get and taobao.items.inventory.get: the session shop's items on sale or in
// the warehouse, page by page, optionally filtered by a title keyword.
#include "ApiErrors.h"
#include "ApiMethods.h"
#include "ItemXml.h"
#include "MethodSupport.h"

namespace {

constexpr int DefaultPageSize = 40;
constexpr int MaxPageSize = 200;

// Shared by both methods, which differ only in the status they pass. The arguments are checked in
// the order fields, page_no, page_size, and the first failure is the one reported.
ApiReply pagedItems(ApiCall& call, const QString& status) {
    const QString fields = call.params.value(QStringLiteral("fields"));
    if (fields.trimmed().isEmpty())
        return ApiReply::fail(ApiErrors::missingArgument(QStringLiteral("fields")));
    std::optional<ApiError> error;
    qint64 pageNo = 1, pageSize = DefaultPageSize;
    // An absent or empty parameter keeps its default. The 0 stands in when no number could be
    // read; error is looked at before the range checks, so that more precise answer wins.
    if (!call.params.value(QStringLiteral("page_no")).isEmpty())
        pageNo = MethodSupport::wholeNumber(call, QStringLiteral("page_no"), error).value_or(0);
    if (!error && !call.params.value(QStringLiteral("page_size")).isEmpty())
        pageSize = MethodSupport::wholeNumber(call, QStringLiteral("page_size"), error).value_or(0);
    if (error)
        return ApiReply::fail(*error);
    if (pageNo < 1)
        return ApiReply::fail(
            ApiErrors::invalidArgument(QStringLiteral("page_no"), QStringLiteral("page_no必须大于0")));
    if (pageSize < 1 || pageSize > MaxPageSize) {
        return ApiReply::fail(ApiErrors::invalidArgument(
            QStringLiteral("page_size"), QStringLiteral("page_size取值范围为1到%1").arg(MaxPageSize)));
    }
    const QString keyword = call.params.value(QStringLiteral("q")).trimmed();
    const Shop& shop = call.catalogue.shops[call.shop];
    // Holds pointers into the shop's own list, so that list must not change until the page is
    // written. All matches are collected first because the total comes before the items in the
    // answer.
    std::vector<const Item*> matching;
    for (const Item& item : shop.items) {
        if (item.approveStatus == status &&
            (keyword.isEmpty() || item.title.contains(keyword, Qt::CaseInsensitive)))
            matching.push_back(&item);
    }
    const FieldSelection selection = FieldSelection::parse(fields);
    XmlWriter xml;
    xml.start(MethodSupport::responseRoot(call.method));
    xml.element(QStringLiteral("total_results"), QString::number(matching.size()));
    // With 95 matches and a page size of 40, page 3 starts at index 80 and writes 80 to 94. Page 4
    // would start at 120, past the end, and gives the total with no items element.
    const qint64 first = (pageNo - 1) * pageSize;
    if (first < qint64(matching.size())) {
        xml.start(QStringLiteral("items"));
        const qint64 last = std::min<qint64>(first + pageSize, matching.size());
        // The false suppresses the SKU list, even if SKU fields were requested.
        for (qint64 i = first; i < last; ++i)
            writeItem(xml, *matching[i], shop.nick, selection, false);
    }
    return ApiReply::ok(xml.finishResponse(call.requestId));
}

} // namespace

ApiReply itemsOnsaleGet(ApiCall& call) {
    return pagedItems(call, QStringLiteral("onsale"));
}

ApiReply itemsInventoryGet(ApiCall& call) {
    return pagedItems(call, QStringLiteral("instock"));
}
