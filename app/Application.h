#pragma once
// The composition root: builds the platform session, the run state, the comparison options, the
// flows, each subsystem's pages and the main window frame, and connects them. Nothing else creates
// parts or wires one to another.
#include "common/OperationState.h"
#include "comparison/ComparisonOptions.h"
#include "taobao/TaobaoSession.h"

#include <QObject>
#include <memory>

class AccountsController;
class AlertDesk;
class CycleAlerts;
class UnattendedAccessController;
class CheckStatisticsDialog;
class AssociationCheckDialog;
class TargetDataDialog;
class AboutDialog;
class AdvancedOptionsPage;
class AppKeyDialog;
class AuthorizationController;
class ComparisonPage;
class DownloadsController;
class FormulaPage;
class LinkListsController;
class ListingController;
class MainWindow;
class PlanSteps;
class SourceArea;
class ItemDownload;
class RunUndo;
class ShopWriteRun;
class SyncPlanController;
class UploadController;
class VendorDisplays;

class Application : public QObject {
    Q_OBJECT
public:
    // Call with the store open.
    Application();
    ~Application() override;

    MainWindow& window() { return *frame; }
    TaobaoSession& session() { return taobaoSession; }
    OperationState& operations() { return operationState; }
    ComparisonOptions& comparisonOptions() { return options; }
    const QString& programVersion() const { return version; }

    SourceArea& sourceArea() { return *sources; }
    ComparisonPage& comparisonPage() { return *comparison; }
    FormulaPage& formulaPage() { return *formulas; }
    AccountsController& accounts() { return *accountsController; }
    AuthorizationController& authorization() { return *authorizationController; }
    LinkListsController& links() { return *linksController; }
    DownloadsController& downloads() { return *downloadsController; }
    UploadController& uploads() { return *uploadController; }
    ListingController& listings() { return *listingController; }
    RunUndo& runUndo() { return *journalUndo; }
    SyncPlanController& syncPlan() { return *planController; }
    VendorDisplays& vendorDisplays() { return *vendor; }
    AlertDesk& alerts() { return *alertDesk; }
    // Every write to the shop (stock, prices, listing, delisting, undo), and what the program does
    // when one ends, in order: the list read again, a plan's stock step told, the allowance asked.
    QList<ShopWriteRun*> shopWriteRuns() const;
    void shopWriteEnded(ShopWriteRun* run, bool completed);
    void showLastRun(qint64 journalRun);
    // What the program does when a source or target download ends, in order: the list read again
    // (and the source totals), a plan's download step told, the allowance asked.
    void downloadEnded(ItemDownload* download, bool completed);
    // Where "在线升级" finds the updater (beside the program); tests give their own.
    void setUpdaterProgram(const QString& program) { updaterProgram = program; }

signals:
    // The start's deferred first load is over: source strip, accounts and the comparison list
    // (read on a worker) are shown, or the list's failure was reported.
    void firstLoadFinished();

private:
    void buildParts();
    void placePages();
    void connectCommands();
    void connectLogin();
    void connectComparison();
    void connectSourceArea();
    void connectFlows();
    void listReadAgain();
    void connectSyncPlan();
    void connectAlerts();
    void runCreationSteps();
    void runFirstShowSteps();
    void runDeferredLoad();
    void reportOpenDoubts();
    void openAppKeySettings();
    // The check tools, over the main window, for the association mode and account in use.
    void openCheckStatistics();
    void openAssociationCheck();
    void openTargetData();
    // "关于(&A)...", and "在线升级": the question, then the updater started and the program ended.
    void showAbout();
    void startOnlineUpdate();
    // A sync plan runs: the listing runs then start without a question.
    bool syncPlanRunning() const;

    // Declared before the frame: they outlive every part that refers to them.
    TaobaoSession taobaoSession;
    OperationState operationState;
    ComparisonOptions options;
    QString version;
    std::unique_ptr<PlanSteps> planSteps;
    std::unique_ptr<CycleAlerts> cycleAlerts;
    std::unique_ptr<MainWindow> frame;

    // Owned by the frame (as Qt children).
    SourceArea* sources = nullptr;
    ComparisonPage* comparison = nullptr;
    FormulaPage* formulas = nullptr;
    AdvancedOptionsPage* advanced = nullptr;
    AccountsController* accountsController = nullptr;
    UnattendedAccessController* unattendedAccess = nullptr;
    CheckStatisticsDialog* statisticsWindow = nullptr;   // made at first use
    AssociationCheckDialog* associationWindow = nullptr; // made at first use
    TargetDataDialog* targetDataWindow = nullptr;        // made at first use
    AboutDialog* aboutBox = nullptr;                     // made at first use
    AuthorizationController* authorizationController = nullptr;
    LinkListsController* linksController = nullptr;
    DownloadsController* downloadsController = nullptr;
    UploadController* uploadController = nullptr;
    ListingController* listingController = nullptr;
    RunUndo* journalUndo = nullptr;
    SyncPlanController* planController = nullptr;
    VendorDisplays* vendor = nullptr;
    AlertDesk* alertDesk = nullptr;
    QString updaterProgram;
    AppKeyDialog* appKeyDialog = nullptr;
};
