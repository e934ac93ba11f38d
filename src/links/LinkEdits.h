#pragma once
// Changes the link window makes to `TB_URL` rows, addressed by their keys. Each call is one
// transaction; every method throws SqlError (and then leaves the rows as they were).
#include <QList>
#include <QSqlDatabase>

struct LinkCheck {
    qint64 uniqid = 0;
    bool checked = true;
};

// "保存配置": the check mark of every listed row; rows not listed keep theirs.
void SaveLinkChecks(const QSqlDatabase& db, const QList<LinkCheck>& checks);
void DeleteLinks(const QSqlDatabase& db, const QList<qint64>& ids);
void MoveLinksToGroup(const QSqlDatabase& db, const QList<qint64>& ids, qint64 groupKey);

// Runs `sqlWithIdList` (one "%1" where the "?,?,..." of the keys goes) for the keys in slices the
// engine accepts, `leading` bound before the keys of each slice. Call inside a transaction.
void RunForLinkIds(const QSqlDatabase& db, const QString& sqlWithIdList, const QList<qint64>& ids,
                   const QVariantList& leading = {});
