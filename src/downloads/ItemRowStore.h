#pragma once
// Stores the items of one item answer: one row per SKU (or per item without SKUs) into
// `TB_Source` or `TB_Object`, and the item's link in `TB_URL` refreshed. Every value is bound;
// a number field that is not a number, a negative quantity, one beyond the int range or a source
// price the platform cannot hold (PlatformPrice.h) stops the store as a bad value.
#include "downloads/ItemResponseParser.h"

#include <QSqlDatabase>
#include <functional>

enum class ItemTable {
    Source, // TB_Source, source links (Tag 0)
    Target, // TB_Object, target links (Tag 1)
};

struct ItemStoreOptions {
    ItemTable table = ItemTable::Source;
    // Target: the shop account. The first item of another seller stops the store.
    QString account;
    // Target option "下载目标宝贝时，不下载主商家编码": links get an empty merchant code and are
    // refreshed whatever they held.
    bool noMainOuterId = false;
    // Runs in the transaction before its first row (the first answer of a run deletes the
    // old rows here, so a run that gets no answer loses nothing). A SqlError it throws rolls the
    // whole answer back and stops the store.
    std::function<void()> beforeRows;
};

struct ItemStoreOutcome {
    enum Kind {
        Stored,        // every item stored
        ForeignSeller, // an item of another seller; the items before it are stored
        Failed,        // a store error or a bad value; the rows before it are stored
    };
    Kind kind = Stored;
    QString error;     // Failed: the store's text, or which value is not a number
    QString statement; // Failed: the statement concerned
    int rows = 0;      // rows inserted
    int answers = 0;   // answers stored whole
};

// One transaction for the answer; after a stop the rows before it are committed all the same.
ItemStoreOutcome StoreItems(QSqlDatabase db, const QList<ParsedItem>& items, const ItemStoreOptions& options);
// Several answers in one transaction, in order, as if stored one after the other: a stop in one
// ends the store there, and what came before it stays. A commit costs more than the rows of a
// whole answer, so a download that gets its answers quickly stores them in groups.
ItemStoreOutcome StoreItemAnswers(QSqlDatabase db, const QList<QList<ParsedItem>>& answers,
                                  const ItemStoreOptions& options);
// Whether every item of an answer would be stored: each is the account's own (target) and each
// value can be stored. Stores nothing.
bool StoresWhole(const QList<ParsedItem>& items, const ItemStoreOptions& options);
// The most answers a download stores in one transaction.
constexpr int kAnswersPerTransaction = 200;

// The item's seller is the account: equal once ASCII letters are upper-cased.
bool SameSeller(const QString& nick, const QString& account);
