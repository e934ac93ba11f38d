/*
 * Writes the merchant code, title, nick and status of stored items to their links in TB_URL.
 * RefreshItemLinks splits the items into chunks, and refreshChunk updates each chunk's links with
 * one statement, plus a second one for target links. No transaction is opened here, so the updates
 * belong to the one the caller has open.
 */
#include "downloads/LinkRefresh.h"

#include "downloads/BoundStatement.h"

namespace {
// Five bound values per item: well below the engine's limit on bound values.
constexpr qsizetype kItemsPerStatement = 100;

void refreshChunk(const QSqlDatabase& db, const QList<const ParsedItem*>& items,
                  const ItemStoreOptions& options) {
    const bool target = options.table == ItemTable::Target;
    const bool overwrite = target && options.noMainOuterId;
    QStringList rows;
    QVariantList values;
    for (const ParsedItem* item : items) {
        rows << QStringLiteral("(?,?,?,?,?)");
        values << item->numIid << (overwrite ? QString() : item->outerId) << item->title << item->nick
               << item->approveStatus;
    }
    // Bound last because the tag's placeholder comes after those of the rows; a full chunk binds
    // 501 values.
    values << (target ? 1 : 0);
    // The links are looked up by their index, one per row of v.
    const QString changed =
        overwrite ? QString() : QStringLiteral(" and (TB_URL.outer_id='' or TB_URL.approve_status<>v.s)");
    ExecOnce(db,
             QStringLiteral("with v(i,c,t,n,s) as (values %1) "
                            "update TB_URL set outer_id=v.c,title=v.t,nick=v.n,approve_status=v.s from v "
                            "where TB_URL.tag=? and TB_URL.num_iid=v.i%2")
                 .arg(rows.join(u','), changed),
             values);
    if (!target)
        return;
    // Must follow the update above, which may just have written a merchant code to these links.
    QVariantList ids;
    for (const ParsedItem* item : items)
        ids << item->numIid;
    ExecOnce(
        db,
        QStringLiteral("update TB_URL set outer_id='' where tag=1 and outer_id2='null' and num_iid in (%1)")
            .arg(QStringList(ids.size(), QStringLiteral("?")).join(u',')),
        ids);
}
} // namespace

void RefreshItemLinks(const QSqlDatabase& db, const QList<const ParsedItem*>& items,
                      const ItemStoreOptions& options) {
    // 250 items make chunks of 100, 100 and 50. An empty list runs nothing, so refreshChunk never
    // builds a statement without rows.
    for (qsizetype from = 0; from < items.size(); from += kItemsPerStatement)
        refreshChunk(db, items.mid(from, kItemsPerStatement), options);
}
