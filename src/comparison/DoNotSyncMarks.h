#pragma once
// The SKUs the seller keeps out of every push ("不同步此SKU"), by item id and SKU id, in the store:
// they outlive downloads, which replace the rows but not the marks. A marked row is shown but never
// checked, so no upload, price upload, listing or delisting ever sends it.
#include "comparison/ComparisonRow.h"

#include <QList>
#include <QSet>
#include <QSqlDatabase>
#include <vector>

struct SkuKey {
    QString numIid;
    QString skuId; // empty for an item without SKUs
};

// Throws SqlError.
QSet<QString> ReadDoNotSyncMarks(const QSqlDatabase& db);
// Marks (or unmarks) the SKUs, in one transaction. Throws SqlError; nothing changes then.
void SetDoNotSync(const QSqlDatabase& db, const QList<SkuKey>& skus, bool marked);
// Flags the rows of marked SKUs and takes their check marks away.
void ApplyDoNotSyncMarks(const QSet<QString>& marks, std::vector<ComparisonRow>& rows);
// The key a mark is kept under.
QString DoNotSyncKey(const QString& numIid, const QString& skuId);

// A marked SKU as the marks window lists it, with what the store knows of it.
struct MarkedSku {
    SkuKey key;
    QString title;   // empty when the store holds no row of it any more
    QString outerId; // SKU merchant code, else the item's
};
// Every mark, by item id. Throws SqlError.
QList<MarkedSku> ReadMarkedSkus(const QSqlDatabase& db);
