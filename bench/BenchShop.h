#pragma once
// A seller's shop for the scenarios that push: the same items in the store (target rows of the
// bench account, each paired with a source row one above its quantity, so every row differs) and in
// the sandbox platform, started as a child process; a session for the account.
#include "taobao/TaobaoSession.h"

#include <QList>
#include <QProcess>
#include <QTemporaryFile>

class BenchShop {
public:
    // Item k has skusPerItem[k] SKUs; SKU i of the shop has quantity i % 50 in both places.
    explicit BenchShop(const QList<int>& skusPerItem);
    ~BenchShop();

    // The sandbox runs and the store holds the pairs. Calls qFatal on failure.
    void open();
    // The shop and the store back to their first quantities, every row checked again.
    void reset();
    TaobaoSession& session() { return taobaoSession; }
    int rowCount() const { return rows; }
    // Every call the sandbox received since the last reset, counted by method.
    int callsOf(const QString& method) const;

private:
    QList<int> skusPerItem;
    int rows = 0;
    QTemporaryFile catalogue;
    QProcess sandbox;
    QString host;
    TaobaoSession taobaoSession;
};

// The stock upload of every row of the shop (all differ), unattended, full mode, `byItem` or row by
// row; milliseconds from its start to its completion. Calls qFatal when it does not complete.
double PushEveryRow(BenchShop& shop, bool byItem);
