#pragma once
// The main window's source download and stock upload as the steps of a sync plan: started
// unattended through their controllers, their endings passed on to the plan.
#include "syncplan/SyncSteps.h"

class MainWindow;
class DownloadsController;
class UploadController;
class SyncPlan;

class WindowSyncSteps final : public SyncSteps {
public:
    explicit WindowSyncSteps(MainWindow& window);

    // Passes the steps' endings to `plan`; call once, after the window's controllers exist.
    void connectTo(SyncPlan& plan);

    bool busy() const override;
    bool startDownload() override;
    bool startUpload() override;
    void releaseRunningStep() override;
    QString accountName() const override;

private:
    MainWindow& main;
    DownloadsController* downloads = nullptr;
    UploadController* uploads = nullptr;
};
