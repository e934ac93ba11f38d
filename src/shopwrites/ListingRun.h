#pragma once
// "执行商品上架" and "执行商品下架": the listing kinds (ListingWriteKind) run over the checked rows
// of the comparison list on the target busy panel.
//
// Errors: a platform error ends the run with the row still checked, unless "执行失败时,跳过错误" is
// ticked and it is not an "isp." error (the row is then skipped); a transport failure ends it
// without a retry. While a sync plan runs the start asks nothing and reports no empty selection.
#include "common/Dialogs.h"
#include "shopwrites/ListingWriteKind.h"
#include "shopwrites/ShopWriteRun.h"

#include <QObject>
#include <QSqlDatabase>

class ListingRun : public QObject {
    Q_OBJECT
public:
    ListingRun(ListingKind kind, TaobaoSession& session, OperationState& operations, Dialogs& dialogs,
               QSqlDatabase db, ComparisonModel& list, QObject* parent = nullptr);

    // Starts a run: false when refused (another operation, a run going) or when nothing started.
    bool start(bool planRunning);
    bool running() const { return run->active(); }
    void setSkipErrors(bool on) { kind.setSkipErrors(on); }
    const ListingTexts& texts() const { return kind.texts(); }
    ApiRequestChain* requestChain() const { return run->requestChain(); }
    ShopWriteRun* rowRun() const { return run; }

signals:
    void started();
    // True only when every checked row was done or skipped.
    void finished(bool completed);

private:
    Dialogs& dialogs;
    ComparisonModel& list;
    ListingWriteKind kind;
    ShopWriteRun* run = nullptr;
};
