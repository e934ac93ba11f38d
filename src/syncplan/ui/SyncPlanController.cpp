#include "syncplan/ui/SyncPlanController.h"

#include "common/Dialogs.h"
#include "app/MainWindow.h"
#include "downloads/ui/DownloadsController.h"
#include "upload/StockUpload.h"
#include "upload/ui/UploadController.h"
#include "downloads/SourceDownload.h"
#include "store/Database.h"
#include "store/SqlRun.h"
#include "syncplan/SyncPlan.h"
#include "syncplan/SyncPlanStart.h"
#include "syncplan/ui/SyncPlanSettingsDialog.h"
#include "syncplan/ui/TrayAnimation.h"
#include "syncplan/ui/WindowSyncSteps.h"

#include <QAction>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <QSystemTrayIcon>

namespace {
// The view "仅显示有库存差异的宝贝" (its caption changes with the stock-update mode).
constexpr int kDifferenceView = 1;

// The status bar has one line; the hint's line breaks become gaps.
QString oneLine(const QString& hint) {
    return QString(hint).replace(QStringLiteral("\r\n"), QStringLiteral("  "));
}
} // namespace

SyncPlanController::SyncPlanController(MainWindow& window)
    : QObject(&window), main(window), steps(std::make_unique<WindowSyncSteps>(window)) {
    setObjectName(QStringLiteral("SyncPlanController"));
    syncPlan = new SyncPlan(*steps, appDb(), this);
    animation = new TrayAnimation(*main.tray, this);
    steps->connectTo(*syncPlan);
    buildStatusWidgets();
    connectCommands();
    connectPlan();
}

SyncPlanController::~SyncPlanController() = default;

void SyncPlanController::buildStatusWidgets() {
    planState = new QLabel(&main);
    planState->setObjectName(QStringLiteral("syncPlanState"));
    planStop = new QPushButton(QStringLiteral("取消执行同步计划"), &main);
    planStop->setObjectName(QStringLiteral("syncPlanStop"));
    main.statusBar()->addWidget(planState);
    main.statusBar()->addWidget(planStop);
    planState->hide();
    planStop->hide();
}

void SyncPlanController::connectCommands() {
    connect(main.menu.syncPlanSettings, &QAction::triggered, this, &SyncPlanController::editPlanSettings);
    connect(main.target.syncPlanSettings, &QPushButton::clicked, this, &SyncPlanController::editPlanSettings);
    connect(main.menu.runSyncPlan, &QAction::triggered, this, &SyncPlanController::runPlan);
    connect(main.target.runSyncPlan, &QPushButton::clicked, this, &SyncPlanController::runPlan);
    connect(main.trayCancelPlan, &QAction::triggered, this, &SyncPlanController::cancelPlan);
    connect(planStop, &QPushButton::clicked, this, &SyncPlanController::cancelPlan);
    // A click on the icon itself does nothing: only the menu entry brings the window back.
}

void SyncPlanController::connectPlan() {
    connect(syncPlan, &SyncPlan::hintChanged, this, [this](const QString& hint) {
        main.tray->setToolTip(hint);
        planState->setText(oneLine(hint));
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
        planStop->setVisible(running);
    });
    // A step's transport failure rests the icon, as it always has.
    connect(&main.ops, &OperationState::stopTrayAnimation, animation, &TrayAnimation::stop);
    if (auto* downloads = main.findChild<DownloadsController*>())
        connect(downloads->sourceDownload(), &SourceDownload::trayHintChanged, this,
                &SyncPlanController::showStepHint);
    if (auto* uploads = main.findChild<UploadController*>())
        connect(uploads->stockUpload(), &StockUpload::trayHintChanged, this,
                &SyncPlanController::showStepHint);
}

// The steps write their progress into the tray hint themselves; the status bar follows it.
void SyncPlanController::showStepHint(const QString& hint) {
    if (syncPlan->SyncRunning())
        planState->setText(oneLine(hint));
}

void SyncPlanController::editPlanSettings() {
    if (main.isBusy())
        return;
    if (!dialog)
        dialog = new SyncPlanSettingsDialog(&main);
    dialog->exec();
}

void SyncPlanController::runPlan() {
    // Never a second plan beside a running one (the window stays reachable where there is no tray).
    if (main.isBusy() || syncPlan->SyncRunning())
        return;
    main.ops.CancelRequested = false;
    SyncPlanSettings settings;
    try {
        settings = LoadSyncPlanSettings(appDb());
        const QString warning = SyncPlanStartWarning(settings, main.targetBar.upload->isEnabled(), appDb());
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
    selectDifferenceView();

    if (QSystemTrayIcon::isSystemTrayAvailable()) {
        main.tray->show();
        main.hide();
    } else {
        main.showMinimized();
    }
    syncPlan->start(settings);
}

void SyncPlanController::selectDifferenceView() {
    QRadioButton* view = main.target.viewModes.value(kDifferenceView);
    if (!view)
        return;
    // Clicking refreshes the list; a view already selected keeps its rows.
    if (!view->isChecked())
        view->click();
    view->setFocus();
}

void SyncPlanController::cancelPlan() {
    syncPlan->stop();
    main.showNormal();
    main.raise();
    main.activateWindow();
    main.tray->hide();
}
