#pragma once
// The stock upload "上传库存到目标店铺" as the window starts it: the rows of the comparison list,
// pushed with the committed stock-update mode.
//
// A sync plan starts the upload with startStockUpload(true) and listens to stockUpload()'s
// signals. By the time finished(true) reaches it, the comparison list has been read again (the
// composition root connects that first) and the target update time holds the run's start.
#include <QObject>

class ComparisonModel;
class ComparisonOptions;
class OperationState;
class StockUpload;
struct TaobaoSession;

class UploadController : public QObject {
    Q_OBJECT
public:
    UploadController(TaobaoSession& session, OperationState& operations, ComparisonModel& rows,
                     const ComparisonOptions& options, QObject* parent);

    // Returns whether a run began.
    bool startStockUpload(bool unattended = false);
    StockUpload* stockUpload() const { return upload; }

    // The button and the menu entry.
    void startUpload();

private:
    StockUpload* upload = nullptr;
};
