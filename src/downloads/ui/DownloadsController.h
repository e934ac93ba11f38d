#pragma once
// The two item downloads as the window starts them: "下载目标店铺宝贝数据" and "下载源宝贝库存数据"
// with the options they read, and "清空目标店铺当前用户所有已下载的数据".
//
// A sync plan starts the source download with startSourceDownload(true) and listens to
// sourceDownload()->finished().
#include "store/BackgroundStoreWork.h"

#include <QObject>

class OperationState;
class SourceDownload;
class TargetDownload;
struct DownloadOptions;
class TaobaoSession;

class DownloadsController : public QObject {
    Q_OBJECT
public:
    DownloadsController(TaobaoSession& session, OperationState& operations, const DownloadOptions& options,
                        QObject* parent);

    SourceDownload* sourceDownload() const { return source; }
    TargetDownload* targetDownload() const { return target; }

    // Return whether a run began.
    bool startSourceDownload(bool unattended = false);
    bool startTargetDownload();
    // "清空目标店铺当前用户所有已下载的数据": asks, then deletes on a worker under the target
    // panel (a shop's rows take the store a second or more).
    void clearTargetAccountRows();

signals:
    // The current account's downloaded rows were deleted.
    void targetRowsCleared();

private:
    void targetRowsDeleted();

    TaobaoSession& session;
    OperationState& operations;
    const DownloadOptions& options;
    SourceDownload* source;
    TargetDownload* target;
    BackgroundStoreWork rowsDelete;
};
