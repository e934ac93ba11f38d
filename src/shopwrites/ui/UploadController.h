#pragma once
// The pushes of the comparison list as the window starts them: the stock upload
// "上传库存到目标店铺" (with the committed stock-update mode) and the price upload
// "上传更新商品价格".
//
// A sync plan starts the stock upload with startStockUpload(true) and listens to stockUpload()'s
// signals. By the time finished(true) reaches it, the comparison list has been read again (the
// composition root connects that first) and the target update time holds the run's start.
#include <QObject>

class ComparisonModel;
class ComparisonOptions;
class OperationState;
class PriceUpload;
class StockUpload;
class QWidget;
class TaobaoSession;

class UploadController : public QObject {
    Q_OBJECT
public:
    UploadController(TaobaoSession& session, OperationState& operations, ComparisonModel& rows,
                     const ComparisonOptions& options, QObject* parent);

    // Returns whether a run began.
    bool startStockUpload(bool unattended = false);
    StockUpload* stockUpload() const { return upload; }
    PriceUpload* priceUpload() const { return prices; }

    // The button and the menu entry.
    void startUpload();
    // The entry of "价格处理功能"; `planRunning`: a sync plan runs meanwhile.
    void startPriceUpload(bool planRunning);
    // "预览上传": the calls the stock upload would make now, in a window over `window`.
    void previewStockUpload(QWidget* window);
    // The same preview before a sync plan starts, with "开始同步计划" and "取消": whether to start.
    // Nothing to push now: no window. Then the mass-change check, asked now (StockUpload::approvePlanStart).
    bool previewPlanStart(QWidget* window);

private:
    static bool guardSettingsReadable();

    ComparisonModel& rows;
    const ComparisonOptions& options;
    StockUpload* upload = nullptr;
    PriceUpload* prices = nullptr;
};
