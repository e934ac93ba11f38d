#include "syncplan/ui/SyncPlanController.h"
#include "syncplan/SyncPlanHints.h"

#include "common/Dialogs.h"
#include "common/OperationState.h"
#include "store/Database.h"
#include "store/SqlRun.h"
#include "syncplan/SyncPlan.h"
#include "syncplan/SyncPlanStart.h"
#include "syncplan/ui/SyncPlanSettingsDialog.h"
#include "syncplan/ui/TrayAnimation.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QStatusBar>
#include <QSystemTrayIcon>

namespace {
// The status bar has one line; the hint's line breaks become gaps.
QString oneLine(const QString& hint) {
    return QString(hint).replace(QStringLiteral("\r\n"), QStringLiteral("  "));
}
} // namespace

SyncPlanController::SyncPlanController(SyncSteps& steps, OperationState& operations, QWidget& window,
                                       QSystemTrayIcon& tray, QStatusBar& statusBar)
    : QObject(&window), operations(operations), window(window), tray(tray) {
    syncPlan = new SyncPlan(steps, appDb(), this);
    animation = new TrayAnimation(tray, this);
    trayMenu = new QMenu(&window);
    QAction* cancel = trayMenu->addAction(QStringLiteral("取消执行同步计划"));
    cancel->setObjectName(QStringLiteral("trayCancelPlan"));
    tray.setContextMenu(trayMenu);
    connect(cancel, &QAction::triggered, this, &SyncPlanController::cancelPlan);
    // A click on the icon brings the window back, as every tray program does; the plan goes on.
    connect(&tray, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        if (reason != QSystemTrayIcon::Trigger && reason != QSystemTrayIcon::DoubleClick)
            return;
        this->window.showNormal();
        this->window.raise();
        this->window.activateWindow();
    });
    buildStatusWidgets(statusBar);
    connectPlan();
}

SyncPlanController::~SyncPlanController() = default;

void SyncPlanController::buildStatusWidgets(QStatusBar& statusBar) {
    planState = new QLabel(&window);
    planState->setObjectName(QStringLiteral("syncPlanState"));
    nextCycle = new QLabel(&window);
    nextCycle->setObjectName(QStringLiteral("syncPlanNextCycle"));
    planStop = new QPushButton(QStringLiteral("取消执行同步计划"), &window);
    planStop->setObjectName(QStringLiteral("syncPlanStop"));
    statusBar.addWidget(planState);
    statusBar.addWidget(nextCycle);
    statusBar.addWidget(planStop);
    planState->hide();
    nextCycle->hide();
    planStop->hide();
    connect(planStop, &QPushButton::clicked, this, &SyncPlanController::cancelPlan);
}

void SyncPlanController::connectPlan() {
    connect(syncPlan, &SyncPlan::hintChanged, this, [this](const QString& hint) {
        tray.setToolTip(hint);
        planState->setText(oneLine(SyncPlanHints::inWindow(hint)));
    });
    // The wait counts down where the seller looks: the status bar, and the tray hint's last line.
    connect(syncPlan, &SyncPlan::nextCycleChanged, this, [this](int secondsLeft) {
        const QString text = NextCycleText(secondsLeft);
        nextCycle->setText(text);
        nextCycle->setVisible(!text.isEmpty());
        tray.setToolTip(text.isEmpty() ? syncPlan->hint() : syncPlan->hint() + QStringLiteral("\r\n") + text);
    });
    connect(syncPlan, &SyncPlan::stepRunningChanged, this, [this](bool running) {
        if (running)
            animation->start();
        else
            animation->stop();
    });
    connect(syncPlan, &SyncPlan::stateChanged, this, [this](SyncPlan::State state) {
        const bool running = state != SyncPlan::State::Idle;
        planState->setVisible(running);
        if (state != SyncPlan::State::Waiting)
            nextCycle->hide();
        planStop->setVisible(running);
        // Without a tray icon the halted plan is seen, and stopped, in the window: it comes back
        // from the task bar once the error box is closed.
        if (state == SyncPlan::State::Halted && !tray.isVisible())
            window.showNormal();
    });
    // A step's transport failure rests the icon, as it always has.
    connect(&operations, &OperationState::stopTrayAnimation, animation, &TrayAnimation::stop);
}

// The steps write their progress into the tray hint themselves; the status bar follows it.
void SyncPlanController::showStepHint(const QString& hint) {
    if (syncPlan->isRunning())
        planState->setText(oneLine(SyncPlanHints::inWindow(hint)));
}

void SyncPlanController::editPlanSettings() {
    if (operations.isBusy())
        return;
    if (!dialog)
        dialog = new SyncPlanSettingsDialog(&window);
    dialog->exec();
}

void SyncPlanController::runPlan() {
    // Never a second plan beside a running one (the window stays reachable where there is no tray).
    if (operations.isBusy() || syncPlan->isRunning())
        return;
    SyncPlanSettings settings;
    try {
        settings = LoadSyncPlanSettings(appDb());
        const QString warning = SyncPlanStartWarning(settings, shopLoggedIn, appDb());
        if (!warning.isEmpty()) {
            showWarning(warning);
            return;
        }
    } catch (const SqlError& e) {
        showUnexpectedError(e.text());
        return;
    }
    if (!askYesNo(kSyncPlanQuestion))
        return;
    emit differenceViewWanted();
    // The preview reads the rows the plan pushes: those of the difference view.
    if (settings.uploadStep && firstPushCheck && !firstPushCheck())
        return;

    if (QSystemTrayIcon::isSystemTrayAvailable()) {
        tray.show();
        window.hide();
    } else {
        window.showMinimized();
    }
    syncPlan->start(settings);
}

void SyncPlanController::cancelPlan() {
    syncPlan->stop();
    window.showNormal();
    window.raise();
    window.activateWindow();
    tray.hide();
}
