#pragma once
// The main window's state of the one long operation that may run: the two busy panels, the
// cancel flag, the retry counter shared by both kinds of failure, and the retry countdown.
//
// The window connects to the signals to show, hide and caption its panels and the retry label;
// nothing here touches a widget. A flow that retries registers how it resumes (setFlowResume);
// ApiRequestChain does this for itself.
//
// Countdown: scheduleRetry(flow, prefix) shows "<prefix>重试 = 10" on the flow's panel and ticks
// every Timings::countdownTickMs down to 0. At 0 the label is hidden; if a cancel was requested
// meanwhile it is taken, the panel stays hidden and the flow's `end` runs; otherwise the panel is
// shown again, the retry count grows by one and the flow's `restart` runs (which starts its step
// timer, which requests the same head item again).
//
// Cancel: each operation gets a CancelToken when it begins; the panel's cancel button marks the
// token of the operation running then. The operation looks at its own token before each step, so a
// cancel still counts when another operation has begun meanwhile, and a new operation never sees an
// old one's cancel.
#include <QHash>
#include <QObject>
#include <QString>
#include <QTimer>
#include <functional>
#include <memory>

// Whether the seller asked one operation to stop. Copies share the mark; a default token is never
// cancelled.
class CancelToken {
public:
    bool cancelled() const { return mark && *mark; }
    bool sameOperation(const CancelToken& other) const { return mark == other.mark; }

private:
    friend class OperationState;
    std::shared_ptr<bool> mark;
};

class OperationState : public QObject {
    Q_OBJECT
public:
    enum Panel { SourcePanel = 1, TargetPanel = 2 };
    // The flows a retry countdown resumes (retryFlow(), ApiFlowSettings::retryFlow).
    enum Flow { SourceDownloadFlow = 0, TargetDownloadFlow = 1, StockUploadFlow = 3 };

    explicit OperationState(QObject* parent = nullptr);

    // The running operation was asked to stop and has not stopped yet.
    bool cancelRequested() const { return running.cancelled(); }
    // The token of the operation begun last.
    CancelToken currentOperation() const { return running; }
    // Retries of the running operation, platform errors and transport failures together; the
    // request chain holds them against its limits.
    int retryCount() const { return retries; }
    // The flow the last countdown resumes (-1 before the first) and the prefix of its label.
    int retryFlow() const { return countdownFlow; }
    QString retryCaptionPrefix() const { return countdownPrefix; }
    // "yyyy/mm/dd hh:mm:ss" of the start of the running download or upload.
    QString runStartTime() const { return startTime; }

    // Busy guard: a command that starts a long operation does nothing while this is true.
    bool isBusy() const { return visible[0] || visible[1]; }
    bool isPanelVisible(int panel) const;
    QString panelCaption(int panel) const;

    // Start of a batch operation: a new cancel token, the retry count cleared, the run's start time
    // recorded (Clock::now()) and `panel` shown with `caption`.
    CancelToken beginOperation(int panel, const QString& caption);
    // A new cancel token for an operation that shows its own progress (a list being read).
    CancelToken beginCancellable();
    // The operation of `token` stopped at its cancel: no cancel is pending any more.
    void cancelHonoured(const CancelToken& token);
    void showPanel(int panel, const QString& caption);
    void setCaption(int panel, const QString& caption);
    void hidePanel(int panel);
    void hideBothPanels();
    // The cancel button of `panel`: the running operation stops at its next step.
    void requestCancel(int panel);

    // Panel 1 for the source download, panel 2 for the target download and the stock upload.
    static int panelOfFlow(int flow);

    struct FlowResume {
        std::function<void()> restart; // countdown over: request the same item again
        std::function<void()> end;     // countdown over after a cancel: the operation ends
    };
    void setFlowResume(int flow, FlowResume resume);
    void scheduleRetry(int flow, const QString& prefix);
    bool isCountingDown() const { return countdown.isActive(); }
    int countdownValue() const { return counter; }
    // Stops a running countdown without resuming or ending anything (the window closes).
    void stopCountdown();

signals:
    void panelShown(int panel, const QString& caption);
    void panelCaptionChanged(int panel, const QString& caption);
    void panelHidden(int panel);
    void retryLabelChanged(int panel, const QString& text, bool visible);
    // The tray icon stops animating and shows its first picture.
    void stopTrayAnimation();
    // The platform no longer takes the account's session: the seller must log in again.
    void sessionRefused();
    // The platform banned the application key for `seconds` (its call limit); the request goes
    // again once they are over.
    void callLimitBanned(int seconds);

private:
    void countdownTick();
    QString retryLabelText() const;

    bool visible[2] = {false, false};
    QString captions[2];
    CancelToken running;
    CancelToken countdownOperation; // the operation whose retry counts down
    int retries = 0;
    QString startTime;
    QTimer countdown;
    int counter = 0;
    int countdownFlow = -1;
    QString countdownPrefix;
    QHash<int, FlowResume> resumes;
};

// round(done / total × 100), halves to the even neighbour; 0 when total is 0.
int ProgressPercent(int done, int total);
