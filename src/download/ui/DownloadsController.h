#pragma once
// The main window's side of the two item downloads: "下载目标店铺宝贝数据" and "下载源宝贝库存数据"
// (toolbar buttons and menu entries), their options read from the window, the tray hint, and the
// clearing of the current account's target rows.
//
// A sync plan finds this controller on the window (findChild<DownloadsController*>()), starts the
// source download with startSourceDownload(true) and listens to sourceDownload()->finished().
#include <QObject>

class TfrmMain;
class SourceDownload;
class TargetDownload;

class DownloadsController : public QObject {
    Q_OBJECT
public:
    explicit DownloadsController(TfrmMain& window);

    SourceDownload* sourceDownload() const { return source; }
    TargetDownload* targetDownload() const { return target; }

    // Returns whether a run began.
    bool startSourceDownload(bool unattended = false);
    bool startTargetDownload();
    // "清空目标店铺当前用户所有已下载的数据".
    void clearTargetAccountRows();

signals:
    // The current account's target rows were cleared: the comparison list is emptied.
    void targetRowsCleared();

private:
    TfrmMain& main;
    SourceDownload* source;
    TargetDownload* target;
};
