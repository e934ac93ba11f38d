#include "downloads/DownloadLinks.h"

#include "store/SqlRun.h"

#include <QSet>

QStringList CheckedLinkIds(const QSqlDatabase& db, int tag) {
    QSqlQuery query =
        runSql(db,
               QStringLiteral("select num_iid from TB_URL where tag=? and bcheck=1 and num_iid<>'' "
                              "order by Uniqid"),
               {tag});
    QStringList ids;
    QSet<QString> seen;
    while (query.next()) {
        const QString id = query.value(0).toString().trimmed();
        if (!id.isEmpty() && !seen.contains(id)) {
            seen.insert(id);
            ids << id;
        }
    }
    return ids;
}

QStringList IdBatches(const QStringList& ids, int perBatch) {
    QStringList batches;
    for (qsizetype from = 0; from < ids.size(); from += perBatch)
        batches << ids.mid(from, perBatch).join(u',');
    return batches;
}

QList<CustomCode> CustomCodes(const QSqlDatabase& db, int tag) {
    QSqlQuery query = runSql(
        db,
        QStringLiteral("select num_iid,outer_id2 from TB_URL where tag=? and outer_id2<>'' order by Uniqid"),
        {tag});
    QList<CustomCode> codes;
    while (query.next()) {
        // A code of blanks is no code, as in the link window.
        const QString code = query.value(1).toString().trimmed();
        if (!code.isEmpty())
            codes.append({query.value(0).toString().trimmed(), code});
    }
    return codes;
}
