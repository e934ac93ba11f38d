/*
 * Derives custom merchant codes and writes them to the links. A code comes from the end of a
 * title, from the link's key or from a source link with the same title. StoreCustomCode and
 * ClearMerchantCodes change both code columns, while the other writers touch only outer_id2 and so
 * keep the downloaded code. Edits of several links commit once, after the last row or key slice.
 */
#include "links/MerchantCodeTools.h"

#include "links/LinkEdits.h"
#include "links/StoredText.h"
#include "store/SqlRun.h"

namespace {
// Limited to ASCII on purpose: QChar::isLetterOrDigit also accepts Chinese characters, and the
// walk back through a title would then not stop at them.
bool isLetterOrDigit(QChar c) {
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9');
}

bool isSeparator(QChar c) {
    return c == u' ' || c == u'-' || c == u'/' || c == u'_';
}

QString trimBlanks(const QString& text) {
    qsizetype from = 0;
    qsizetype to = text.size();
    while (from < to && text[from] == u' ')
        ++from;
    while (to > from && text[to - 1] == u' ')
        --to;
    return text.mid(from, to - from);
}
} // namespace

// For "上衣 A-12/3。" the full stop is skipped, end lands after "3", and the walk back stops at "衣";
// the leading blank is trimmed, leaving "A-12/3". A title without any ASCII letter or digit gives
// an empty code.
QString MerchantCodeFromTitle(const QString& title) {
    qsizetype at = title.size() - 1;
    while (at >= 0 && !isLetterOrDigit(title[at]))
        --at;
    const qsizetype end = at + 1;
    while (at >= 0 && (isLetterOrDigit(title[at]) || isSeparator(title[at])))
        --at;
    return trimBlanks(title.mid(at + 1, end - (at + 1)));
}

QString GeneratedMerchantCode(qint64 uniqid) {
    // Key 42 gives "VX0000000042"; ten is a minimum width, so longer keys keep all their digits.
    // GenerateMerchantCodes builds the same form in SQL, and the two must stay alike.
    return QStringLiteral("VX") + QStringLiteral("%1").arg(uniqid, 10, 10, QLatin1Char('0'));
}

bool CustomCodeTaken(const QSqlDatabase& db, int mode, qint64 uniqid, const QString& code) {
    // Links blanked with "null" don't count as sharing a code, and the link's own row is left out
    // so that it may keep its code.
    return scalarSql(db,
                     QStringLiteral("select count(*) from TB_URL where outer_id2<>'null' and outer_id2=? "
                                    "and Uniqid<>? and Tag=?"),
                     {storedText(code), uniqid, mode})
               .toInt() > 0;
}

void StoreCustomCode(const QSqlDatabase& db, qint64 uniqid, const QString& code) {
    runSql(db, QStringLiteral("update TB_URL set outer_id=?,outer_id2=? where Uniqid=?"),
           {storedText(code), storedText(code), uniqid});
}

void StoreCustomCodes(const QSqlDatabase& db, const QList<CustomCodeUpdate>& updates) {
    Transaction tx(db);
    for (const CustomCodeUpdate& update : updates)
        runSql(db, QStringLiteral("update TB_URL set outer_id2=? where Uniqid=?"),
               {storedText(update.code), update.uniqid});
    tx.commit();
}

void ClearMerchantCodes(const QSqlDatabase& db, const QList<qint64>& ids) {
    Transaction tx(db);
    RunForLinkIds(db, QStringLiteral("update TB_URL set outer_id='',outer_id2='' where Uniqid in (%1)"), ids);
    tx.commit();
}

void BlankMerchantCodes(const QSqlDatabase& db, const QList<qint64>& ids) {
    Transaction tx(db);
    RunForLinkIds(db, QStringLiteral("update TB_URL set outer_id2='null' where Uniqid in (%1)"), ids);
    tx.commit();
}

void GenerateMerchantCodes(const QSqlDatabase& db, const QList<qint64>& ids) {
    Transaction tx(db);
    // The format is bound: a "%0" in the statement text would be taken for the key list's marker.
    RunForLinkIds(db,
                  QStringLiteral("update TB_URL set outer_id2='VX'||printf(?,Uniqid) where Uniqid in (%1)"),
                  ids, {QStringLiteral("%010d")});
    tx.commit();
}

QString SourceTitleCode(const QSqlDatabase& db, const QString& title) {
    const QVariant code =
        scalarSql(db, QStringLiteral("select outer_id2 from TB_URL where Tag=0 and title=? order by Uniqid"),
                  {storedText(title)});
    return code.isValid() ? code.toString().trimmed() : QString();
}
