// A page of the shop's own listing (items.onsale.get / items.inventory.get): parsed, then its
// items stored as target links.
#include "FuzzSupport.h"

#include "links/ShopListingPage.h"
#include "store/SqlRun.h"
#include "taobao/ResponseParsing.h"

#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    startFuzzApplication(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString text = textOf(data, size);
    (void)IsWellFormedAnswer(text, AnswerElementName(QStringLiteral("taobao.items.onsale.get")));
    const ListingPage page = ParseListingPage(text);
    if (!page.ok) {
        if (!page.items.isEmpty() && page.error.isEmpty())
            std::abort();
        return 0;
    }
    QSqlDatabase db = fuzzStore();
    const ListingStoreResult stored =
        StoreListingPage(db, page.items, 0, QStringLiteral("https://item.taobao.com/item.htm?id="));
    // Every item is accounted for, stored or refused.
    if (stored.handled + stored.failed != page.items.size())
        std::abort();
    runSql(db, QStringLiteral("delete from TB_URL"));
    return 0;
}
