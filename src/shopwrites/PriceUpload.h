#pragma once
// "上传更新商品价格": sets the shop's price of every checked row of the comparison list to the row's
// source price, one row at a time on the target busy panel (PriceWriteKind says how).
//
// Errors: "Insufficient session permissions" (no short authorization, or an expired one) is shown
// once and ends the run. Other platform errors end it too, unless "执行失败时,跳过错误" is ticked
// and the error is not an "isp." one: the row is then skipped. A transport failure ends the run
// without a retry.
#include "common/Dialogs.h"
#include "shopwrites/PriceWriteKind.h"
#include "shopwrites/ShopWriteRun.h"

#include <QObject>
#include <QSqlDatabase>

class PriceUpload : public QObject {
    Q_OBJECT
public:
    PriceUpload(TaobaoSession& session, OperationState& operations, Dialogs& dialogs, QSqlDatabase db,
                ComparisonModel& list, QObject* parent = nullptr);

    // Starts a run: false when refused (another operation, a run going) or when nothing started (no
    // checked row, the question answered No). While a sync plan runs, no checked row is not
    // reported.
    bool start(bool planRunning);
    bool running() const { return run->active(); }
    void setSkipErrors(bool on) { kind.setSkipErrors(on); }
    ApiRequestChain* requestChain() const { return run->requestChain(); }
    ShopWriteRun* rowRun() const { return run; }

signals:
    void started();
    // True only when every checked row was answered.
    void finished(bool completed);

private:
    Dialogs& dialogs;
    ComparisonModel& list;
    PriceWriteKind kind;
    ShopWriteRun* run = nullptr;
};

inline const QString kNoCheckedPriceRowWarning = QStringLiteral("目标店铺没有勾选要更新价格的宝贝.");
inline const QString kPriceUploadQuestion =
    QStringLiteral("是否要对目标店铺的勾选的宝贝执行商品更新价格?\r\n(提示:淘宝规定,SKU价格只能在主价格的上下10%,否则无法更改)");
