#pragma once
// One page of the shop's own listing (taobao.items.onsale.get / taobao.items.inventory.get) and
// how its items become target links.
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

struct ListedItem {
    QString numIid;
    QString title;
    QString outerId;
    QString nick;
    QString approveStatus;
};

struct ListingPage {
    bool ok = false;
    QString error;        // why the text could not be read
    QString totalResults; // as the platform wrote it
    QList<ListedItem> items;
};

ListingPage ParseListingPage(const QString& responseText);

struct ListingStoreResult {
    int handled = 0;    // items found already configured or inserted
    int failed = 0;     // items the store rejected
    QStringList errors; // the store's texts
};

// Inserts each item as a target link of `groupKey` unless a target link already has its id (in any
// group, whatever its shop: a pasted link has no shop name until its first download). An item the
// store rejects is left out and its error kept; the others still go in. The page is one transaction.
ListingStoreResult StoreListingPage(const QSqlDatabase& db, const QList<ListedItem>& items,
                                    qint64 groupKey, const QString& itemPrefix);
