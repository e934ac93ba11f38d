#pragma once
// The main window's side of the two item downloads: "下载目标店铺宝贝数据" and "下载源宝贝库存数据"
// (toolbar buttons and menu entries), their options read from the window, the tray hint, the
// comparison list around them, and "清空目标店铺当前用户所有已下载的数据" in the list's menu.
//
// A sync plan finds this controller on the window (findChild<DownloadsController*>()), starts the
// source download with startSourceDownload(true) and listens to sourceDownload()->finished(); by
// then the comparison list has been refreshed from the new rows.
#include <QObject>

class MainWindow;
class ComparisonController;
class SourceDownload;
class TargetDownload;

class DownloadsController : public QObject {
    Q_OBJECT
public:
    explicit DownloadsController(MainWindow& window);

    SourceDownload* sourceDownload() const { return source; }
    TargetDownload* targetDownload() const { return target; }

    // Returns whether a run began.
    bool startSourceDownload(bool unattended = false);
    bool startTargetDownload();
    // "清空目标店铺当前用户所有已下载的数据".
    void clearTargetAccountRows();

    // The source area's totals strip from the store.
    void showSourceTotals();

private:
    void connectComparison();

    MainWindow& main;
    SourceDownload* source;
    TargetDownload* target;
    ComparisonController* comparison = nullptr;
};
