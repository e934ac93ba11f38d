#pragma once
// The main window's side of the stock upload "上传库存到目标店铺": the toolbar button and the menu
// entry (enabled while an account is logged in), the stock-update mode and account box the run
// reads, the tray hint, and the comparison list read again when a run completes.
//
// A sync plan finds this controller on the window (findChild<UploadController*>()), starts the
// upload with startStockUpload(true) and listens to stockUpload()'s signals. By the time
// finished(true) reaches it, the comparison list has been read again and parameter 2 holds the
// run's start time.
#include <QObject>

class MainWindow;
class ComparisonController;
class ComparisonModel;
class StockUpload;

class UploadController : public QObject {
    Q_OBJECT
public:
    explicit UploadController(MainWindow& window);

    // Returns whether a run began.
    bool startStockUpload(bool unattended = false);
    StockUpload* stockUpload() const { return upload; }

    // `_UploadClick`: the button and the menu entry.
    void startUpload();

private:
    ComparisonModel& comparisonRows();

    MainWindow& main;
    ComparisonController* comparison = nullptr;
    ComparisonModel* spareRows = nullptr; // only when the window has no comparison list
    StockUpload* upload = nullptr;
};
