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
    values << (target ? 1 : 0);
    // One pass over the links: the ids go into a list the scan looks up, the new values come from
    // the few rows of v. (A join would scan the links once per item.)
    auto value = [](const char* column) {
        return QStringLiteral("(select %1 from v where i=TB_URL.num_iid)").arg(QLatin1String(column));
    };
    const QString changed =
        overwrite ? QString() : QStringLiteral(" and (outer_id='' or approve_status<>%1)").arg(value("s"));
    ExecOnce(db,
             QStringLiteral("with v(i,c,t,n,s) as (values %1) "
                            "update TB_URL set outer_id=%2,title=%3,nick=%4,approve_status=%5 "
                            "where tag=? and num_iid in (select i from v)%6")
                 .arg(rows.join(u','), value("c"), value("t"), value("n"), value("s"), changed),
             values);
    if (!target)
        return;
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
    for (qsizetype from = 0; from < items.size(); from += kItemsPerStatement)
        refreshChunk(db, items.mid(from, kItemsPerStatement), options);
}
