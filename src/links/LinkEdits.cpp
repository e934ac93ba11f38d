/*
 * Changes stored links by key, with each edit wrapped in a Transaction that is committed only
 * after its last statement has succeeded. Deleting and moving share RunForLinkIds, which opens no
 * transaction of its own: its slices take effect together only under the caller's.
 */
#include "links/LinkEdits.h"

#include "store/SqlRun.h"

#include <QSqlError>
#include <QStringList>

namespace {
// Far below the engine's limit of bound values per statement.
constexpr qsizetype kIdsPerStatement = 500;
} // namespace

void RunForLinkIds(const QSqlDatabase& db, const QString& sqlWithIdList, const QList<qint64>& ids,
                   const QVariantList& leading) {
    // 1200 keys run as slices of 500, 500 and 200; an empty list runs no statement.
    for (qsizetype from = 0; from < ids.size(); from += kIdsPerStatement) {
        const QList<qint64> slice = ids.mid(from, kIdsPerStatement);
        QStringList marks;
        // Every slice is a statement of its own, so it needs the leading values again, ahead of
        // its keys.
        QVariantList values = leading;
        for (qint64 id : slice) {
            marks << QStringLiteral("?");
            values << id;
        }
        // The list has as many marks as the slice has keys, so the last, shorter slice needs its
        // own text.
        runSql(db, sqlWithIdList.arg(marks.join(u',')), values);
    }
}

void SaveLinkChecks(const QSqlDatabase& db, const QList<LinkCheck>& checks) {
    Transaction tx(db);
    // One prepared statement for every row: a list may hold a hundred thousand links.
    QSqlQuery update(db);
    if (!update.prepare(QStringLiteral("update TB_URL set bCheck=? where Uniqid=?")))
        throw SqlError(update.lastError().text());
    for (const LinkCheck& check : checks) {
        update.bindValue(0, check.checked ? 1 : 0);
        update.bindValue(1, check.uniqid);
        if (!update.exec())
            throw SqlError(update.lastError().text());
    }
    tx.commit();
}

void DeleteLinks(const QSqlDatabase& db, const QList<qint64>& ids) {
    Transaction tx(db);
    RunForLinkIds(db, QStringLiteral("delete from TB_URL where Uniqid in (%1)"), ids);
    tx.commit();
}

void MoveLinksToGroup(const QSqlDatabase& db, const QList<qint64>& ids, qint64 groupKey) {
    Transaction tx(db);
    RunForLinkIds(db, QStringLiteral("update TB_URL set uGroup=? where Uniqid in (%1)"), ids, {groupKey});
    tx.commit();
}
