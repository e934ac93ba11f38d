#pragma once
// Fills the target links from the logged-in shop's own listing: the items on sale or those in the
// warehouse, 200 to a page, each page inserted as target links of one group.
//
// Runs on the link window's own operation state (its progress panel and cancel flag) through an
// ApiRequestChain. The next page is requested when a page held a full 200 items, whatever became of
// them in the store; items the store rejects are counted and reported at the end. An answer that
// is not the method's well-formed answer is a transport failure: reported, the run ends.
#include "common/Dialogs.h"
#include "common/OperationState.h"
#include "taobao/TaobaoSession.h"

#include <QObject>
#include <QSqlDatabase>
#include <QTimer>

class ApiRequestChain;
struct ListingPage;

class ShopListingDownload : public QObject {
    Q_OBJECT
public:
    enum Kind { OnSale = 0, Warehouse = 1 };
    static constexpr int kPageSize = 200;
    // "销售中" / "仓库中".
    static QString kindWord(int kind);

    ShopListingDownload(TaobaoSession& session, OperationState& operations, Dialogs& dialogs, int panel,
                        QSqlDatabase db, QObject* parent = nullptr);
    ~ShopListingDownload() override;

    // Shows the panel and requests page 1. `condition` (trimmed) goes out as "q" when not empty.
    void start(int kind, const QString& condition, qint64 groupKey);
    bool running() const { return active; }

signals:
    // Every page was stored (or refused by the store and reported): the list should reload.
    void completed();
    // The download ended early: platform or transport error, unreadable answer, or cancel.
    void stopped();

private:
    void requestPage();
    void pageArrived(const QString& responseText);
    void pageTimerTick();
    void finish();
    void stop();
    QString caption() const;
    QString method() const;

    TaobaoSession& session;
    OperationState& operations;
    Dialogs& dialogs;
    int panel;
    QSqlDatabase db;
    ApiRequestChain* chain;
    QTimer pageTimer;
    bool active = false;
    CancelToken operation;
    int kind = OnSale;
    int pageNo = 1;
    QString condition;
    qint64 groupKey = 0;
    QString total;
    int handledSoFar = 0;
    int failedSoFar = 0;
    QString firstStoreError;
};
