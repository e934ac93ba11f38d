/*
 * Reads checked item ids and custom merchant codes from TB_URL and writes the codes onto
 * downloaded rows. CheckedLinkIds() and IdBatches() prepare the requests; ApplyCustomCodes() needs
 * the item rows to be in the store already, since it only updates.
 */
#include "downloads/DownloadLinks.h"

#include "store/SqlRun.h"

#include <QSet>
#include <QSqlError>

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
        // The query drops empty ids but lets blanks through, and ids that differ only in outer
        // spaces become equal after trimming, so both checks are made on the trimmed text.
        if (!id.isEmpty() && !seen.contains(id)) {
            seen.insert(id);
            ids << id;
        }
    }
    return ids;
}

QStringList IdBatches(const QStringList& ids, int perBatch) {
    QStringList batches;
    // 45 ids at 20 a batch start at 0, 20 and 40 and give batches of 20, 20 and 5, as mid() stops
    // at the end of the list. perBatch must be above 0, or `from` would not move forward.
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

void ApplyCustomCodes(const QSqlDatabase& db, int tag, const QString& account) {
    const QList<CustomCode> codes = CustomCodes(db, tag);
    if (codes.isEmpty())
        return;
    const bool target = tag == kTargetLinkTag;
    // A throw below leaves before commit(), so codes already applied in the loop do not stay
    // without the rest.
    Transaction tx(db);
    QSqlQuery update(db);
    if (!update.prepare(target ? QStringLiteral("update TB_Object set outer_id=? where num_iid=? and UserID=?")
                               : QStringLiteral("update TB_Source set outer_id=? where num_iid=?")))
        throw SqlError(update.lastError().text());
    // The text columns refuse null: an absent text is the empty text.
    auto text = [](const QString& value) { return value.isNull() ? QStringLiteral("") : value; };
    for (const CustomCode& c : codes) {
        // "null" is how a main merchant code set to empty is kept for the shop's own items.
        update.bindValue(0, target && c.code == QLatin1String("null") ? QStringLiteral("") : c.code);
        // The code needs no such guard, because CustomCodes() leaves empty ones out.
        update.bindValue(1, text(c.numIid));
        // Only the target statement has a third placeholder; it keeps other accounts' rows of the
        // same item untouched.
        if (target)
            update.bindValue(2, text(account));
        if (!update.exec())
            throw SqlError(update.lastError().text());
    }
    tx.commit();
}
