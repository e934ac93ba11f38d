#pragma once
// Refreshes the links of stored items in `TB_URL` (merchant code, title, nick, status), one
// statement for many items, so an answer costs one pass over the links rather than one per item.
//
// A link is rewritten only when it has no merchant code yet or its status changed. With the target
// option of no main merchant code, target links are always rewritten, with an empty code. Target
// links whose custom code is "null" lose their merchant code. Throws StoreFailure.
#include "downloads/ItemRowStore.h"

void RefreshItemLinks(const QSqlDatabase& db, const QList<const ParsedItem*>& items,
                      const ItemStoreOptions& options);
