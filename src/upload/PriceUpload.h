#pragma once
// "上传更新商品价格": sets the shop's price of every checked row of the comparison list to the row's
// source price, one row at a time on the target busy panel (see PriceRequest for the calls).
//
// A row is unchecked when its answer is recorded: on success its target price becomes the price
// sent (in the list and in TB_Object); a skipped error leaves its price. A row whose request ended
// the run stays checked, so the seller sees what was not done.
//
// Errors: "Insufficient session permissions" (no short authorization, or an expired one) is shown
// once and ends the run. Other platform errors end it too, unless "执行失败时,跳过错误" is ticked
// and the error is not an "isp." one: the row is then skipped. A transport failure ends the run
// without a retry. Setting a price twice is harmless, so a request whose answer was lost may be
// sent again in a later run.
//
// Cancel: the run stops before the next row; an answer already on its way is recorded on the row
// it was sent for.
#include "taobao/ApiRequestChain.h"
#include "upload/CheckedRowRun.h"

#include <QObject>
#include <QSqlDatabase>

class ComparisonModel;

// What one request was sent for; it comes back with its answer.
struct SentPrice {
    ListRowKey row;
    QString priceText; // the price sent
};
Q_DECLARE_METATYPE(SentPrice)

class PriceUpload : public QObject {
    Q_OBJECT
public:
    PriceUpload(TaobaoSession& app, OperationState& state, QSqlDatabase db, ComparisonModel& list,
                QObject* parent = nullptr);

    // Starts a run: false when refused (another operation, a run going) or when nothing started (no
    // checked row, the question answered No). While a sync plan runs, no checked row is not
    // reported.
    bool start(bool planRunning);
    bool running() const { return run->active(); }
    void setSkipErrors(bool on) { skipErrors = on; }
    ApiRequestChain* requestChain() const { return chain; }
    CheckedRowRun* rowRun() const { return run; }

signals:
    void started();
    // True only when every checked row was answered.
    void finished(bool completed);

private:
    void sendRow(int row);
    void sendNextRow();
    void rowAnswered(const QVariant& context);
    void rowSkipped(const QVariant& context);
    bool platformError(const QString& errorText);

    ComparisonModel& list;
    CheckedRowRun* run = nullptr;
    ApiRequestChain* chain = nullptr;
    QString expectedAnswer; // the document element of the answer to the request in flight
    bool skipErrors = false;
};

inline const QString kNoCheckedPriceRowWarning = QStringLiteral("目标店铺没有勾选要更新价格的宝贝.");
inline const QString kPriceUploadQuestion =
    QStringLiteral("是否要对目标店铺的勾选的宝贝执行商品更新价格?\r\n(提示:淘宝规定,SKU价格只能在主价格的上下10%,否则无法更改)");
inline const QString kPriceUploadDoneCaption = QStringLiteral("完成执行商品更新价格.");
inline const QString kPriceUploadFailureText = QStringLiteral("商品更新价格失败.\r\n错误原因: ");
inline const QString kPriceNeedsShortAuthorizationText =
    QStringLiteral("商品更新价格失败,更改价格需要淘宝进行短授权，请重新获取短授权.\r\n错误原因: ");
