#pragma once
// The store side of the custom lists: reading a list with its filters, deleting and emptying,
// merging duplicate stock rows and writing one edited value. Every value is bound; table and
// column names come from CustomListShape only. Everything throws SqlError on a store failure.
#include "comparison/AssociationKey.h"
#include "customlists/CustomListKind.h"
#include "customlists/CustomListRow.h"

#include <QSqlDatabase>
#include <QVariant>
#include <functional>
#include <vector>

struct CustomListFilter {
    QString keyword; // looked for literally (% and _ are no wildcards) in the list's text columns
    // Price list: only merchant codes that `account` has no target row with.
    bool notInAccount = false;
    QString account;
    // Stock list: only rows whose association key no target row has.
    bool notInTargets = false;
    AssociationMode mode = 0;
};

// How the stock list's SKU texts meet the downloaded target rows'.
struct SkuOverlap {
    int listed = 0;  // distinct SKU texts in the stock list
    int found = 0;   // of them, texts some target row has
    QString example; // a target row's SKU text ("尺码:S"); empty without downloaded SKUs
};

// After an import: when fewer than half of the list's SKU texts occur among the downloaded ones,
// the words that say so and show the form the download stores; else empty.
QString SkuFormHint(const SkuOverlap& overlap);

class CustomListStore {
public:
    // Called about ten times a second while rows are read with the rows read so far and the
    // total; returning false stops the reading (the rows read so far are kept).
    using Progress = std::function<bool(int read, int total)>;

    // The rows in store order, numbered from 1.
    static std::vector<CustomListRow> read(const QSqlDatabase& db, CustomListKind kind, const CustomListFilter& filter,
                                           const Progress& progress = {});
    static void deleteRows(const QSqlDatabase& db, CustomListKind kind, const QList<qint64>& ids);
    static void clear(const QSqlDatabase& db, CustomListKind kind);
    // Stock rows equal in all five text columns become one row with their quantities summed
    // (new keys). One transaction.
    static void mergeDuplicateStockRows(const QSqlDatabase& db);
    // Writes column `field` of row `uniqid`: a text, the price or the quantity as given.
    static SkuOverlap stockSkuOverlap(const QSqlDatabase& db);
    static void writeValue(const QSqlDatabase& db, CustomListKind kind, int field, qint64 uniqid,
                           const QVariant& value);
};
