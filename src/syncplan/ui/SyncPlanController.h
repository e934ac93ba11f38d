#pragma once
// The sync plan in the main window: "设置同步计划", "执行同步计划" with its checks and question, the
// tray icon with its hint, pictures and the menu entry "取消执行同步计划", and the window going to
// the tray and coming back.
//
// Where the desktop has no notification area the window is minimized instead of hidden, and its
// status bar shows the plan's hint and a "取消执行同步计划" button while a plan runs, so the plan can
// still be watched and stopped.
#include <QObject>

#include <functional>

class QLabel;
class QMenu;
class QPushButton;
class QStatusBar;
class QSystemTrayIcon;
class OperationState;
class SyncPlan;
class SyncPlanSettingsDialog;
class SyncSteps;
class TrayAnimation;

class SyncPlanController : public QObject {
    Q_OBJECT
public:
    // `window` is what goes to the tray; the status widgets go into `statusBar`.
    SyncPlanController(SyncSteps& steps, OperationState& operations, QWidget& window, QSystemTrayIcon& tray,
                       QStatusBar& statusBar);
    ~SyncPlanController() override;

    SyncPlan& plan() { return *syncPlan; }
    TrayAnimation& trayAnimation() { return *animation; }
    // Null until the dialog is first opened.
    SyncPlanSettingsDialog* settingsDialog() const { return dialog; }

    void editPlanSettings();
    void runPlan();
    void cancelPlan();
    // A plan that uploads needs a logged-in shop.
    void setShopLoggedIn(bool loggedIn) { shopLoggedIn = loggedIn; }
    // Asked before a plan that uploads starts (the preview of its first push): false keeps it from
    // starting.
    void setFirstPushCheck(std::function<bool()> check) { firstPushCheck = std::move(check); }
    // A step's own progress text: the status bar follows it while a plan runs.
    void showStepHint(const QString& hint);

signals:
    // The plan is about to start: the list must show the rows it uploads.
    void differenceViewWanted();

private:
    void buildStatusWidgets(QStatusBar& statusBar);
    void connectPlan();

    OperationState& operations;
    QWidget& window;
    QSystemTrayIcon& tray;
    SyncPlan* syncPlan = nullptr;
    TrayAnimation* animation = nullptr;
    SyncPlanSettingsDialog* dialog = nullptr;
    QMenu* trayMenu = nullptr;
    QLabel* planState = nullptr;
    QLabel* nextCycle = nullptr; // "距下次同步 mm:ss" while the plan waits
    QPushButton* planStop = nullptr;
    std::function<bool()> firstPushCheck;
    bool shopLoggedIn = false;
};
