#pragma once
// The source download and the stock upload as the steps of a sync plan: started unattended
// through their controllers, their endings passed on to the plan.
#include "syncplan/SyncSteps.h"

class DownloadsController;
class OperationState;
class SyncPlan;
class UploadController;
class TaobaoSession;

class PlanSteps final : public SyncSteps {
public:
    PlanSteps(DownloadsController& downloads, UploadController& uploads, OperationState& operations,
              const TaobaoSession& session);

    // Passes the upload's refusals to `plan`.
    void connectTo(SyncPlan& plan);

    bool busy() const override;
    bool startDownload() override;
    bool startUpload() override;
    void releaseRunningStep() override;
    QString accountName() const override;

private:
    DownloadsController& downloads;
    UploadController& uploads;
    OperationState& operations;
    const TaobaoSession& session;
};
