#pragma once
// Small pieces the method handlers share: reading parameters and finding the session's items.
#include "ApiTypes.h"

namespace MethodSupport {

// The response root element of a method: "taobao.item.update.listing" → "item_update_listing_response".
QString responseRoot(const QString& method);

// A required whole-number parameter; on failure `error` holds 40 (absent) or 41 (not a number).
std::optional<qint64> wholeNumber(const ApiCall& call, const QString& name, std::optional<ApiError>& error);

// The stock update's `type`: 1 full (also when absent) or 2 incremental; nothing with `error` set
// for anything else.
std::optional<int> stockUpdateType(const ApiCall& call, std::optional<ApiError>& error);

// The item `num_iid` of the session's shop; on failure `error` holds why (an item of another shop
// is refused like an unknown one).
Item* ownItem(ApiCall& call, std::optional<ApiError>& error);

} // namespace MethodSupport
