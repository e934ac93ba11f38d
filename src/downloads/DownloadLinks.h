#pragma once
// What a download reads from the links of table `TB_URL`: the checked item ids, cut into
// batches, and the custom merchant codes applied when it completes.
#include <QList>
#include <QSqlDatabase>
#include <QStringList>

// Tag of TB_URL rows.
inline constexpr int kSourceLinkTag = 0;
inline constexpr int kTargetLinkTag = 1;

// Item ids of the checked links of `tag`, in store order, trimmed, each once (an item linked twice
// is downloaded once, or its rows would be stored twice); links without an id are left out.
QStringList CheckedLinkIds(const QSqlDatabase& db, int tag);

// The ids joined by ",", `perBatch` to a batch; the last batch may be shorter.
QStringList IdBatches(const QStringList& ids, int perBatch = 20);

struct CustomCode {
    QString numIid; // trimmed
    QString code;   // trimmed outer_id2, as stored (the text "null" included)
};
// Links of `tag` with a custom merchant code (not only blanks), in store order.
QList<CustomCode> CustomCodes(const QSqlDatabase& db, int tag);

// Gives the downloaded rows of each item the custom merchant code of its link: source rows take it
// as stored (the text "null" included); target rows of `account` take it with "null" meaning empty.
// Codes apply in store order, so of two links of one item the later one wins. One prepared
// statement in one transaction. Throws SqlError; nothing is changed then.
void ApplyCustomCodes(const QSqlDatabase& db, int tag, const QString& account = {});
