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
// meanwhile the flag is cleared, the panel stays hidden and the flow's `end` runs; otherwise the
// panel is shown again, RetryCount grows by one and the flow's `restart` runs (which starts its
// step timer, which requests the same head item again).
#include <QHash>
#include <QObject>
#include <QString>
#include <QTimer>
#include <functional>

class OperationState : public QObject {
    Q_OBJECT
public:
    enum Panel { SourcePanel = 1, TargetPanel = 2 };
    // RetryFlow values.
    enum Flow { SourceDownloadFlow = 0, TargetDownloadFlow = 1, StockUploadFlow = 3 };

    explicit OperationState(QObject* parent = nullptr);

    bool CancelRequested = false;
    int RetryCount = 0; // retries of the running operation, platform errors and transport failures together
    int RetryFlow = -1; // the flow the countdown resumes
    QString RetryCaptionPrefix;
    QString LastApiError; // ApiErrorText of the last error response; emptied by every completion
    QString RunStartTime; // "yyyy/mm/dd hh:mm:ss" of the running download or upload

    // Busy guard: a command that starts a long operation does nothing while this is true.
    bool isBusy() const { return visible[0] || visible[1]; }
    bool isPanelVisible(int panel) const;
    QString panelCaption(int panel) const;

    // Start of a batch operation: clears CancelRequested and RetryCount, records RunStartTime
    // (Clock::now()) and shows `panel` with `caption`.
    void beginOperation(int panel, const QString& caption);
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

private:
    void countdownTick();
    QString retryLabelText() const;

    bool visible[2] = {false, false};
    QString captions[2];
    QTimer countdown;
    int counter = 0;
    QHash<int, FlowResume> resumes;
};

// round(done / total × 100), halves to the even neighbour; 0 when total is 0.
int ProgressPercent(int done, int total);
