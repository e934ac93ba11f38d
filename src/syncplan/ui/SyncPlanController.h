#pragma once
// The main window's side of the sync plan: "设置同步计划" (`N25Click`), "执行同步计划" (`N24Click`)
// with its checks and question, the tray icon with its hint, pictures and the menu entry
// "取消执行同步计划" (`N29Click`), and the window going to the tray and coming back.
//
// Where the desktop has no notification area the window is minimized instead of hidden, and its
// status bar shows the plan's hint and a "取消执行同步计划" button while a plan runs, so the plan can
// still be watched and stopped.
//
// Found on the window with findChild<SyncPlanController*>().
#include <QObject>
#include <memory>

class QLabel;
class QPushButton;
class TfrmMain;
class TfrmSyncConfig;
class SyncPlan;
class TrayAnimation;
class WindowSyncSteps;

class SyncPlanController : public QObject {
    Q_OBJECT
public:
    explicit SyncPlanController(TfrmMain& window);
    ~SyncPlanController() override;

    SyncPlan& plan() { return *syncPlan; }
    TrayAnimation& trayAnimation() { return *animation; }
    // Null until the dialog is first opened.
    TfrmSyncConfig* configDialog() const { return dialog; }
    // The status-bar hint and stop button shown while a plan runs.
    QLabel* stateLabel() const { return planState; }
    QPushButton* stopButton() const { return planStop; }

    void N25Click();
    void N24Click();
    void N29Click();

private:
    void buildStatusWidgets();
    void connectCommands();
    void connectPlan();
    void selectDifferenceView();
    void showStepHint(const QString& hint);

    TfrmMain& main;
    std::unique_ptr<WindowSyncSteps> steps;
    SyncPlan* syncPlan = nullptr;
    TrayAnimation* animation = nullptr;
    TfrmSyncConfig* dialog = nullptr;
    QLabel* planState = nullptr;
    QPushButton* planStop = nullptr;
};
