/*
 * Maps an API method name to its handler and session requirement by an exact, case-sensitive
 * search of a fixed table.
 */
#include "ApiMethods.h"

#include <array>

// The table is built on the first call and lives until the program ends, so the returned pointer
// stays valid. The array size must match the rows: a larger one would add entries with an empty
// name and a null handler.
const ApiMethod* findApiMethod(const QString& name) {
    static const std::array<ApiMethod, 9> methods{{
        {QStringLiteral("taobao.items.list.get"), false, itemsListGet},
        {QStringLiteral("taobao.items.onsale.get"), true, itemsOnsaleGet},
        {QStringLiteral("taobao.items.inventory.get"), true, itemsInventoryGet},
        {QStringLiteral("taobao.item.quantity.update"), true, itemQuantityUpdate},
        {QStringLiteral("taobao.skus.quantity.update"), true, skusQuantityUpdate},
        {QStringLiteral("taobao.item.sku.price.update"), true, itemSkuPriceUpdate},
        {QStringLiteral("taobao.item.price.update"), true, itemPriceUpdate},
        {QStringLiteral("taobao.item.update.listing"), true, itemUpdateListing},
        {QStringLiteral("taobao.item.update.delisting"), true, itemUpdateDelisting},
    }};
    for (const ApiMethod& method : methods) {
        if (method.name == name)
            return &method;
    }
    return nullptr;
}
