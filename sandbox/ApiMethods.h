#pragma once
// The API methods the sandbox implements, each in its own file, and the table that names them.
#include "ApiTypes.h"

struct ApiMethod {
    QString name;
    bool needsSession; // refused with "Missing session" without a session key
    ApiReply (*handler)(ApiCall& call);
};

// The method of that name, or nullptr.
const ApiMethod* findApiMethod(const QString& name);

ApiReply itemsListGet(ApiCall& call);        // ItemsListGet.cpp
ApiReply itemsOnsaleGet(ApiCall& call);      // ItemsPagedGet.cpp
ApiReply itemsInventoryGet(ApiCall& call);   // ItemsPagedGet.cpp
ApiReply itemQuantityUpdate(ApiCall& call);  // QuantityUpdate.cpp
ApiReply skusQuantityUpdate(ApiCall& call);  // SkusQuantityUpdate.cpp
ApiReply itemSkuPriceUpdate(ApiCall& call);  // PriceUpdate.cpp
ApiReply itemPriceUpdate(ApiCall& call);     // PriceUpdate.cpp
ApiReply itemUpdateListing(ApiCall& call);   // ListingUpdate.cpp
ApiReply itemUpdateDelisting(ApiCall& call); // ListingUpdate.cpp
