#pragma once
// The statements of a comparison refresh. Identifiers and key expressions come from the
// program's own tables (AssociationKey); every value — account, keyword, formula numbers,
// status words — is bound.
#include "comparison/ComparisonSettings.h"

#include <QStringList>
#include <QVariantList>

struct SqlStatement {
    QStringList lines;   // joined with line breaks to run; shown as they are in the debug pane
    QVariantList values; // in the order of their placeholders

    QString text() const { return lines.join(u'\n'); }
    // The statement and its values, for the debug pane.
    QString debugText() const;
};

// The account's target rows for the uniqueness check: the merchant code (unless the check spans
// merchant codes) and then the association key's parts, in the key's order.
SqlStatement uniquenessScanStatement(const ComparisonSettings& s);
// Fill the two work tables with the association values that occur exactly once on each side.
QList<SqlStatement> uniquenessFilterStatements(const ComparisonSettings& s);
// Whether a refresh with these settings runs the duplicate count first.
bool runsUniquenessCheck(const ComparisonSettings& s);

// Columns of the comparison query's result. The target row's texts come last, from ColTexts on,
// in the order of TextField.
enum ComparisonColumn {
    ColUniqid = 0,
    ColCheck,
    ColNum,
    ColPrice,
    ColIsFenxiao,
    ColSourcePrice,
    ColSourceQuantity,
    ColOnSale,      // 1 when the target row is "onsale"
    ColSourceState, // 1 source "onsale", 2 source "instock", 0 neither or no source status
    ColTexts,
};
enum TextField {
    TextUserId = 0,
    TextTitle,
    TextOuterId,
    TextColor,
    TextSku,
    TextOuterIdSku,
    TextNumIid,
    TextSkuId,
    TextSkuProperties,
    TextOldCode,
    kTextFieldCount
};
SqlStatement comparisonStatement(const ComparisonSettings& s);
// The account's target rows paired with more than one row of the view's source, whatever the
// view's filters: (Uniqid, "quantity price,quantity price,..." of its source rows, as stored).
// Empty (no lines) for a view without a source to pair with.
SqlStatement severalSourcesStatement(const ComparisonSettings& s);
// Whether the comparison query lists every pair of each target row it lists: its conditions look
// at the target row and its key only, never at one source row's numbers. Then the list's own rows
// show which targets have several sources, and the statement above need not run.
bool listsEveryPair(const ComparisonSettings& s);
// The quantity formula applied to `column` inside a statement, with the same exact result as
// QuantityFormula::applyTo (the rounding, the floor at 0): one line, its values in order.
SqlStatement quantityFormulaSql(const QuantityFormula& formula, const QString& column);
// ComparisonSettings::quantityToSend of `column` inside a statement: the formula where it is on,
// then the reserve.
SqlStatement quantityToSendSql(const ComparisonSettings& s, const QString& column);
