#pragma once
// What a sync plan needs from the rest of the program: the two operations it runs and the
// account it names in its hints. The main window provides the real ones; tests a fake.
//
// The plan hears how a step ended through its own slots: SyncPlan::downloadFinished(bool),
// uploadFinished(bool) and nothingToUpload().
#include <QString>

class SyncSteps {
public:
    virtual ~SyncSteps() = default;

    // Whether a step started now would be refused because another operation is running, shows a
    // busy panel or counts down to a retry.
    virtual bool busy() const = 0;
    // Start the source download / the stock upload without questions; false when no run began
    // (the operation has then said why, or found nothing to upload).
    virtual bool startDownload() = 0;
    virtual bool startUpload() = 0;
    // The plan stopped while a step runs: that step ends as an interactive run would.
    virtual void releaseRunningStep() = 0;
    // The text of the account box.
    virtual QString accountName() const = 0;
};
