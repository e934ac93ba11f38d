#pragma once
// The main window's side of the sync plan: "设置同步计划" (`editPlanSettings`), "执行同步计划" (`runPlan`)
// with its checks and question, the tray icon with its hint, pictures and the menu entry
// "取消执行同步计划" (`cancelPlan`), and the window going to the tray and coming back.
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
class MainWindow;
class SyncPlanSettingsDialog;
class SyncPlan;
class TrayAnimation;
class WindowSyncSteps;

class SyncPlanController : public QObject {
    Q_OBJECT
public:
    explicit SyncPlanController(MainWindow& window);
    ~SyncPlanController() override;

    SyncPlan& plan() { return *syncPlan; }
    TrayAnimation& trayAnimation() { return *animation; }
    // Null until the dialog is first opened.
    SyncPlanSettingsDialog* configDialog() const { return dialog; }
    // The status-bar hint and stop button shown while a plan runs.
    QLabel* stateLabel() const { return planState; }
    QPushButton* stopButton() const { return planStop; }

    void editPlanSettings();
    void runPlan();
    void cancelPlan();

private:
    void buildStatusWidgets();
    void connectCommands();
    void connectPlan();
    void selectDifferenceView();
    void showStepHint(const QString& hint);

    MainWindow& main;
    std::unique_ptr<WindowSyncSteps> steps;
    SyncPlan* syncPlan = nullptr;
    TrayAnimation* animation = nullptr;
    SyncPlanSettingsDialog* dialog = nullptr;
    QLabel* planState = nullptr;
    QPushButton* planStop = nullptr;
};
