/*
 * Tracks the running operation's token, panels and retry count, and tells the window of changes
 * through signals. When a step fails, scheduleRetry() stores the flow, label prefix and current
 * token; countdownTick() then counts down and calls the flow's restart or end callback. A flow
 * must therefore be registered with setFlowResume() before its countdown runs out, or nothing
 * resumes it.
 */
#include "common/OperationState.h"

#include "common/Clock.h"
#include "common/Timings.h"

#include <utility>

namespace {
int slot(int panel) {
    // Any number but SourcePanel lands on slot 1, so the index stays within the two-element
    // arrays.
    return panel == OperationState::SourcePanel ? 0 : 1;
}
} // namespace

OperationState::OperationState(QObject* parent) : QObject(parent) {
    connect(&countdown, &QTimer::timeout, this, &OperationState::countdownTick);
}

bool OperationState::isPanelVisible(int panel) const {
    return visible[slot(panel)];
}

QString OperationState::panelCaption(int panel) const {
    return captions[slot(panel)];
}

CancelToken OperationState::beginOperation(int panel, const QString& caption) {
    const CancelToken token = beginCancellable();
    retries = 0;
    startTime = Clock::storedTimeText(Clock::now());
    showPanel(panel, caption);
    return token;
}

CancelToken OperationState::beginCancellable() {
    // A fresh mark instead of clearing the old one: an earlier operation's copies keep theirs,
    // with any cancel already set on it.
    running.mark = std::make_shared<bool>(false);
    return running;
}

void OperationState::cancelHonoured(const CancelToken& token) {
    // A late call from an older operation must not drop the token of the one begun since.
    if (running.sameOperation(token))
        running = CancelToken();
}

void OperationState::showPanel(int panel, const QString& caption) {
    visible[slot(panel)] = true;
    captions[slot(panel)] = caption;
    emit panelShown(panel, caption);
}

void OperationState::setCaption(int panel, const QString& caption) {
    captions[slot(panel)] = caption;
    emit panelCaptionChanged(panel, caption);
}

void OperationState::hidePanel(int panel) {
    visible[slot(panel)] = false;
    emit panelHidden(panel);
}

void OperationState::hideBothPanels() {
    hidePanel(SourcePanel);
    hidePanel(TargetPanel);
}

void OperationState::requestCancel(int panel) {
    // With no operation begun, or after an honoured cancel, there is no mark to set; the new one
    // makes cancelRequested() true.
    if (!running.mark)
        running.mark = std::make_shared<bool>(false);
    *running.mark = true;
    hidePanel(panel);
}

int OperationState::panelOfFlow(int flow) {
    return flow == SourceDownloadFlow ? SourcePanel : TargetPanel;
}

void OperationState::setFlowResume(int flow, FlowResume resume) {
    resumes.insert(flow, std::move(resume));
}

QString OperationState::retryLabelText() const {
    return countdownPrefix + QStringLiteral("重试 = ") + QString::number(counter);
}

void OperationState::scheduleRetry(int flow, const QString& prefix) {
    countdownFlow = flow;
    counter = Timings::current().countdownSteps;
    countdownPrefix = prefix;
    // Kept apart from `running`, which another operation may replace during the countdown; the
    // last tick must check the one that failed.
    countdownOperation = running;
    emit retryLabelChanged(panelOfFlow(flow), retryLabelText(), true);
    countdown.start(Timings::current().countdownTickMs);
}

void OperationState::stopCountdown() {
    countdown.stop();
    emit retryLabelChanged(panelOfFlow(countdownFlow), retryLabelText(), false);
}

void OperationState::countdownTick() {
    --counter;
    const int panel = panelOfFlow(countdownFlow);
    if (counter > 0) {
        emit retryLabelChanged(panel, retryLabelText(), true);
        return;
    }
    countdown.stop();
    emit retryLabelChanged(panel, retryLabelText(), false);
    // A copy, so the callback outlives a change to `resumes` made while it runs. An unregistered
    // flow gives empty functions, hence the checks before each call.
    const FlowResume resume = resumes.value(countdownFlow);
    if (countdownOperation.cancelled()) {
        cancelHonoured(countdownOperation);
        hidePanel(panel);
        if (resume.end)
            resume.end();
        return;
    }
    showPanel(panel, panelCaption(panel));
    ++retries;
    if (resume.restart)
        resume.restart();
}

int ProgressPercent(int done, int total) {
    if (total <= 0)
        return 0;
    const qint64 scaled = qint64(done) * 100;
    qint64 quotient = scaled / total;
    // Compares twice the remainder with the total to round without floating point. 1 of 8 is 12.5:
    // quotient 12, remainder 4, a tie, and 12 is even, so 12. 3 of 8 is 37.5, and the odd 37
    // becomes 38.
    const qint64 twiceRest = (scaled % total) * 2;
    if (twiceRest > total || (twiceRest == total && quotient % 2 != 0))
        ++quotient;
    return int(quotient);
}
