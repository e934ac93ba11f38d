#pragma once
// Stores parsed item answers on a worker (BackgroundStoreWork), one group of answers per
// transaction (StoreItemAnswers), so the window answers while a shop's worth of rows, and the old
// rows they replace, go into the store. One group at a time: the caller hands in what has come
// meanwhile when stored() tells the last group's outcome, so answers that arrive while the store
// works are stored together, and in the order they came.
#include "downloads/ItemRowStore.h"
#include "store/BackgroundStoreWork.h"

class BackgroundItemStore : public QObject {
    Q_OBJECT
public:
    explicit BackgroundItemStore(QObject* parent = nullptr);

    // Starts storing `answers` into `databaseFile` with `options`; `beforeRows` runs first in the
    // transaction, with the worker's connection. Only while not busy().
    void start(const QString& databaseFile, QList<QList<ParsedItem>> answers, ItemStoreOptions options,
               std::function<void(const QSqlDatabase&)> beforeRows);
    // A group started and its stored() not yet delivered.
    bool busy() const { return work.running(); }

signals:
    void stored(const ItemStoreOutcome& outcome);

private:
    void workEnded();

    BackgroundStoreWork work;
    ItemStoreOutcome outcome; // the worker's own until stored() is delivered
};
