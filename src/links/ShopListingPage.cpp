/*
 * Reads one XML answer into a list of items and stores those items as rows of TB_URL. Parsing
 * touches no database, and storing works on the parsed list alone, with one lookup and at most one
 * insert per item. Errors come back in the results instead of being thrown: a parse error as text,
 * SQL errors as counts and texts. When storing returns, handled plus failed equals the number of
 * items given.
 */
#include "links/ShopListingPage.h"

#include "common/DebugLog.h"
#include "links/StoredText.h"
#include "store/SqlRun.h"

#include <QXmlStreamReader>

ListingPage ParseListingPage(const QString& responseText) {
    ListingPage page;
    QXmlStreamReader xml(responseText);
    ListedItem* item = nullptr;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            const auto name = xml.name();
            if (name == QLatin1String("item")) {
                page.items.append(ListedItem{});
                // Points into the list, so it holds only until the next append, which replaces it
                // at once.
                item = &page.items.last();
            } else if (name == QLatin1String("total_results")) {
                // Without the extra argument used below, a child element in here is a parse error
                // and fails the page.
                page.totalResults = xml.readElementText();
            } else if (item) {
                // Reached only between an item's start and end, so a title or nick elsewhere in
                // the answer is ignored.
                QString* field = name == QLatin1String("num_iid")          ? &item->numIid
                                 : name == QLatin1String("title")          ? &item->title
                                 : name == QLatin1String("outer_id")       ? &item->outerId
                                 : name == QLatin1String("nick")           ? &item->nick
                                 : name == QLatin1String("approve_status") ? &item->approveStatus
                                                                           : nullptr;
                if (field)
                    *field = xml.readElementText(QXmlStreamReader::IncludeChildElements);
            }
        } else if (xml.isEndElement() && xml.name() == QLatin1String("item")) {
            item = nullptr;
        }
    }
    // Items read before the error stay in the list, so callers must check ok first.
    if (xml.hasError()) {
        page.error = xml.errorString();
        return page;
    }
    page.ok = true;
    return page;
}

ListingStoreResult StoreListingPage(const QSqlDatabase& db, const QList<ListedItem>& items,
                                    qint64 groupKey, const QString& itemPrefix) {
    const QString findSql =
        QStringLiteral("select count(*) from TB_URL where Tag=1 and num_iid=?");
    const QString insertSql =
        QStringLiteral("insert into TB_URL(Tag,uGroup,nick,approve_status,title,outer_id,num_iid,detail_url) "
                       "values(1,?,?,?,?,?,?,?)");
    ListingStoreResult result;
    Transaction tx(db);
    for (const ListedItem& item : items) {
        // Ids are kept trimmed, as pasted links keep theirs, so one indexed comparison finds either.
        const QString id = storedText(item.numIid).trimmed();
        // Caught per item, so one refusal does not end the loop.
        try {
            // The lookup also sees rows inserted earlier in this loop: an id listed twice gives
            // one row but counts as handled twice.
            const bool present = scalarSql(db, findSql, {id}).toInt() > 0;
            if (!present) {
                runSql(db, insertSql,
                       {groupKey, storedText(item.nick), storedText(item.approveStatus),
                        storedText(item.title), storedText(item.outerId), id, itemPrefix + id});
            }
            ++result.handled;
        } catch (const SqlError& e) {
            ++result.failed;
            result.errors << e.text();
            // Either statement may have thrown, so both are logged.
            DebugLog& debug = DebugLog::instance();
            if (debug.enabled())
                debug.append(QStringLiteral("sql error:") + e.text() + QStringLiteral("\r\n") + findSql +
                             QStringLiteral("\r\n") + insertSql + QStringLiteral(" [num_iid=") + item.numIid +
                             u']');
        }
    }
    try {
        tx.commit();
    } catch (const SqlError& e) {
        // Nothing of the page was kept.
        result.errors << e.text();
        // With 198 handled and 2 failed, a failed commit gives 0 and 200.
        result.failed += result.handled;
        result.handled = 0;
    }
    return result;
}
