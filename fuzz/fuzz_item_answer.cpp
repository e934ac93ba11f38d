// An items.list.get answer as the network delivers it: the envelope checks, the error text, the
// item and SKU parsing in both SKU-text forms, and the rows stored into both item tables.
#include "FuzzSupport.h"

#include "downloads/ItemResponseParser.h"
#include "downloads/ItemRowStore.h"
#include "store/SqlRun.h"
#include "taobao/ResponseParsing.h"

#include <cstdlib>

namespace {
int expectedRows(const QList<ParsedItem>& items) {
    int rows = 0;
    for (const ParsedItem& item : items)
        rows += item.skus.isEmpty() ? 1 : int(item.skus.size());
    return rows;
}

void storeInto(ItemTable table, const QList<ParsedItem>& items) {
    QSqlDatabase db = fuzzStore();
    const QString rowTable = table == ItemTable::Source ? QStringLiteral("TB_Source") : QStringLiteral("TB_Object");
    ItemStoreOptions options;
    options.table = table;
    options.account = items.value(0).nick;
    const ItemStoreOutcome outcome = StoreItems(db, items, options);
    // What the store says it inserted is what the table holds, and never more than the answer had.
    const int stored = scalarSql(db, QStringLiteral("select count(*) from ") + rowTable).toInt();
    if (stored != outcome.rows || outcome.rows > expectedRows(items))
        std::abort();
    if (outcome.kind == ItemStoreOutcome::Stored && outcome.rows != expectedRows(items))
        std::abort();
    runSql(db, QStringLiteral("delete from ") + rowTable);
    runSql(db, QStringLiteral("delete from TB_URL"));
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    startFuzzApplication(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString text = textOf(data, size);
    (void)IsErrorResponse(text);
    (void)ApiErrorText(text);
    (void)IsWellFormedAnswer(text, AnswerElementName(QStringLiteral("taobao.items.list.get")));
    const QList<ParsedItem> items = ParseItemResponse(text, false);
    (void)ParseItemResponse(text, true);
    storeInto(ItemTable::Source, items);
    storeInto(ItemTable::Target, items);
    return 0;
}
