/*
 * Builds the program's parts, places their widgets in the main window and joins them with signals
 * and callbacks, so that the parts meet here. Commands travel from the window's actions to the
 * controllers; the end of a download or shop write comes back through end steps that refresh the
 * comparison list, inform a sync plan and ask the allowance again. The parts share one platform
 * session, one operation state and one set of options. Building must come first, because the later
 * steps use the pointers it sets. Start-up work runs in three stages: in the constructor, at the
 * window's first show, and in a deferred load.
 */
#include "app/Application.h"

#include "accounts/ui/AccountsController.h"
#include "accounts/ui/AuthorizationController.h"
#include "accounts/ui/UnattendedAccessController.h"
#include "app/AboutDialog.h"
#include "app/HelpCommands.h"
#include "app/MainWindow.h"
#include "app/PlanSteps.h"
#include "app/StoreCommands.h"
#include "app/VendorTriggers.h"
#include "checks/ui/AssociationCheckDialog.h"
#include "checks/ui/CheckStatisticsDialog.h"
#include "checks/ui/TargetDataDialog.h"
#include "common/AppSettings.h"
#include "common/Clock.h"
#include "common/DebugLog.h"
#include "common/Dialogs.h"
#include "common/ProgramVersion.h"
#include "comparison/ui/AdvancedOptionsPage.h"
#include "comparison/ui/ComparisonPage.h"
#include "comparison/ui/FormulaPage.h"
#include "customlists/ui/CustomListPages.h"
#include "downloads/SourceDownload.h"
#include "downloads/TargetDownload.h"
#include "downloads/ui/DownloadsController.h"
#include "journal/OpenDoubts.h"
#include "alerts/ui/AlertDesk.h"
#include "journal/PushJournal.h"
#include "journal/PushJournalQuery.h"
#include "journal/ui/PushJournalDialog.h"
#include "links/LinkMode.h"
#include "links/ui/LinkListsController.h"
#include "shopwrites/PriceUpload.h"
#include "shopwrites/RunUndo.h"
#include "shopwrites/StockUpload.h"
#include "shopwrites/ui/ListingController.h"
#include "shopwrites/ui/UploadController.h"
#include "sourcelists/ui/SourceArea.h"
#include "store/Database.h"
#include "store/SqlRun.h"
#include "syncplan/CycleAlerts.h"
#include "syncplan/SyncPlan.h"
#include "syncplan/ui/SyncPlanController.h"
#include "taobao/Credentials.h"
#include "taobao/ui/AppKeyDialog.h"
#include "vendorservices/ui/AllowancePanel.h"
#include "vendorservices/ui/ScrollingNotice.h"
#include "vendorservices/ui/VendorDisplays.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QProcess>
#include <QStatusBar>
#include <QSystemTrayIcon>

using Command = MainWindow::Command;

namespace {
// Connects the slot to each action the window has for the command at the time of the call, so an
// action added later would not be covered. The receiver is also the connection's context: when it
// is destroyed, Qt drops the connection and the slot can no longer run.
template <typename Slot>
void onCommand(MainWindow& frame, Command command, QObject* receiver, Slot slot) {
    for (QAction* action : frame.actions(command))
        QObject::connect(action, &QAction::triggered, receiver, slot);
}
} // namespace

// The order matters: buildParts sets the pointers that the connect steps dereference, and the
// creation steps come last, when the window and controllers are joined. The work for the first
// show and the deferred load only gets connected here and waits for the window's signals.
Application::Application()
    : frame(std::make_unique<MainWindow>(operationState)), updaterProgram(UpdaterProgram()) {
    buildParts();
    placePages();
    connectCommands();
    connectLogin();
    connectComparison();
    connectSourceArea();
    connectFlows();
    connectSyncPlan();
    connectAlerts();
    connect(frame.get(), &MainWindow::firstShown, this, &Application::runFirstShowSteps);
    connect(frame.get(), &MainWindow::deferredFirstLoad, this, &Application::runDeferredLoad);
    ConnectVendorTriggers(*vendor, *this);
    runCreationSteps();
}

// Defined here and not in the header because the unique_ptr members hold types that the header
// only declares; deleting them needs the full definitions included above.
Application::~Application() = default;

// Several parts take others as arguments, which fixes the order: the accounts controller before
// the authorization controller that uses its choice box, the comparison page before the upload and
// listing controllers that use its model, the download and upload controllers before the plan
// steps, and those before the plan controller. Moving a line up past its source would dereference
// a null pointer.
void Application::buildParts() {
    MainWindow& window = *frame;
    sources = new SourceArea(options, operationState, &window);
    auto* customLists = new CustomListPages(options, operationState, taobaoSession, &window);
    sources->setCustomListPages(customLists->pricePage(), customLists->stockPage());
    connect(sources, &SourceArea::currentPageChanged, customLists, &CustomListPages::pageShown);
    comparison = new ComparisonPage(options, operationState, taobaoSession, &window);
    formulas = new FormulaPage(options, &window);
    advanced = new AdvancedOptionsPage(options, &window);
    accountsController = new AccountsController(taobaoSession, operationState, version, window);
    authorizationController = new AuthorizationController(taobaoSession, operationState, window,
                                                          accountsController->accountChoice());
    // Takes the first action of the command, so the window must already have at least one for it.
    unattendedAccess =
        new UnattendedAccessController(taobaoSession, *window.actions(Command::AllowUnattended).first(), &window);
    linksController = new LinkListsController(taobaoSession, operationState, window);
    downloadsController = new DownloadsController(taobaoSession, operationState, options.downloads, &window);
    uploadController =
        new UploadController(taobaoSession, operationState, comparison->model(), options, &window);
    listingController = new ListingController(taobaoSession, operationState, comparison->model(), &window);
    journalUndo = new RunUndo(taobaoSession, operationState, Dialogs::instance(), appDb(), &window);
    planSteps =
        std::make_unique<PlanSteps>(*downloadsController, *uploadController, operationState, taobaoSession);
    planController =
        new SyncPlanController(*planSteps, operationState, window, window.trayIcon(), *window.statusBar());
    // The desk comes before the cycle alerts, which are built on its alert center.
    alertDesk = new AlertDesk(window.trayIcon(), &window);
    cycleAlerts = std::make_unique<CycleAlerts>(alertDesk->center(), appDb());
    QComboBox* accountChoice = accountsController->accountChoice();
    // The lambda holds the pointer to the choice box and reads its text at each call, so the
    // displays get the account chosen at that moment and not the one at start.
    vendor = new VendorDisplays(taobaoSession, [accountChoice] { return accountChoice->currentText(); }, &window);
}

void Application::placePages() {
    MainWindow& window = *frame;
    window.setSourceArea(sources);
    window.addTargetPage(comparison, QStringLiteral(" 目标:店铺宝贝(我的店铺)"));
    window.addTargetPage(formulas, formulas->title());
    window.addTargetPage(advanced, QStringLiteral("高级选项"));
    window.placeInToolbar(MainWindow::ToolbarSlot::AccountChoice, accountsController->accountChoice());
    window.placeInToolbar(MainWindow::ToolbarSlot::MatchModes, comparison->modeBar());
    comparison->placeInSearchPanel(vendor->allowancePanel());
    window.setNoticePane(vendor->noticePane());
    // The box starts unchecked and its state is passed on only by toggled. Both receivers
    // therefore hear of it at the first click, not at start. The stock upload isn't connected to
    // it, in line with the tooltip's list of functions.
    auto* skipErrors = new QCheckBox(QStringLiteral("执行失败时,跳过错误"), &window);
    skipErrors->setObjectName(QStringLiteral("skipErrorsBox"));
    skipErrors->setToolTip(QStringLiteral("涉及的功能：上架、下架、上传价格"));
    window.placeInToolbar(MainWindow::ToolbarSlot::UploadOptions, skipErrors);
    connect(skipErrors, &QCheckBox::toggled, listingController, &ListingController::setSkipErrors);
    connect(skipErrors, &QCheckBox::toggled, uploadController->priceUpload(), &PriceUpload::setSkipErrors);
}

void Application::connectCommands() {
    MainWindow& window = *frame;
    onCommand(window, Command::AppKeySettings, this, [this] { openAppKeySettings(); });
    onCommand(window, Command::CheckStatistics, this, [this] { openCheckStatistics(); });
    onCommand(window, Command::AssociationCheck, this, [this] { openAssociationCheck(); });
    onCommand(window, Command::ViewTargetData, this, [this] { openTargetData(); });
    onCommand(window, Command::OnlineHelp, this, [] { OpenExternally(HelpPageUrl()); });
    onCommand(window, Command::Website, this, [] { OpenExternally(VendorSiteUrl()); });
    onCommand(window, Command::Feedback, this, [] { OpenExternally(FeedbackMailUrl()); });
    onCommand(window, Command::About, this, [this] { showAbout(); });
    onCommand(window, Command::Calculator, this, [] { StartCalculator(); });
    onCommand(window, Command::OnlineUpdate, this, [this] { startOnlineUpdate(); });
    // The pages offer these tools on their own as well; their signals lead to the same methods as
    // the menu commands, so the busy check inside each method covers both ways in.
    connect(comparison, &ComparisonPage::checkStatisticsWanted, this, &Application::openCheckStatistics);
    connect(comparison, &ComparisonPage::associationCheckWanted, this, &Application::openAssociationCheck);
    connect(comparison, &ComparisonPage::targetDataWanted, this, &Application::openTargetData);
    connect(sources, &SourceArea::checkStatisticsWanted, this, &Application::openCheckStatistics);
    connect(sources, &SourceArea::associationCheckWanted, this, &Application::openAssociationCheck);
    onCommand(window, Command::OptimiseDatabase, this, [this] {
        // The state is asked when the command is triggered, so a click during a running operation
        // does nothing.
        if (!operationState.isBusy())
            optimiseDatabaseCommand();
    });
    onCommand(window, Command::InstallDriver, this, [] { installDriverCommand(); });
    onCommand(window, Command::PushJournal, this, [this] {
        PushJournalDialog journal(appDb(), frame.get());
        // exec returns only when the journal window is closed, so the undo never starts while the
        // seller is still choosing. A run id of zero or less means that no undo was asked for.
        journal.exec();
        if (journal.requestedUndo() > 0)
            journalUndo->start(journal.requestedUndo());
    });
    onCommand(window, Command::AccountAdmin, accountsController, [this] { accountsController->openAccountAdmin(); });
    onCommand(window, Command::ConfigureSourceLinks, linksController, [this] {
        // The caption is read at the click, so the window opens with the text the command shows at
        // that time.
        linksController->open(LinkMode::Source, frame->commandText(Command::ConfigureSourceLinks));
    });
    onCommand(window, Command::ConfigureTargetLinks, linksController, [this] {
        linksController->open(LinkMode::Target, frame->commandText(Command::ConfigureTargetLinks));
    });
    onCommand(window, Command::DownloadSource, downloadsController,
              [this] { downloadsController->startSourceDownload(false); });
    onCommand(window, Command::DownloadTarget, downloadsController,
              [this] { downloadsController->startTargetDownload(); });
    onCommand(window, Command::Upload, uploadController, [this] { uploadController->startUpload(); });
    onCommand(window, Command::PreviewUpload, uploadController,
              [this] { uploadController->previewStockUpload(frame.get()); });
    // The price functions' shortcuts count only while their menu can be opened.
    onCommand(window, Command::UploadPrices, uploadController, [this] {
        if (frame->priceToolsEnabled())
            uploadController->startPriceUpload(syncPlanRunning());
    });
    onCommand(window, Command::Listing, listingController,
              [this] { listingController->start(ListingKind::Listing, syncPlanRunning()); });
    onCommand(window, Command::Delisting, listingController,
              [this] { listingController->start(ListingKind::Delisting, syncPlanRunning()); });
    onCommand(window, Command::RefreshTarget, comparison, [this] { comparison->refreshClicked(); });
    onCommand(window, Command::Login, authorizationController, [this] { authorizationController->loginClicked(); });
    onCommand(window, Command::ShortAuthorization, authorizationController, [this] {
        if (frame->priceToolsEnabled())
            authorizationController->shortAuthorizationClicked();
    });
    onCommand(window, Command::RunSyncPlan, planController, [this] { planController->runPlan(); });
    // Gives the plan controller a check to call back. Its result is that of the upload
    // controller's preview, shown over the main window, so the plan controller needs no knowledge
    // of the upload controller for this.
    planController->setFirstPushCheck([this] { return uploadController->previewPlanStart(frame.get()); });
    onCommand(window, Command::SyncPlanSettings, planController, [this] { planController->editPlanSettings(); });
    connect(comparison, &ComparisonPage::runSyncPlanClicked, planController, &SyncPlanController::runPlan);
    connect(comparison, &ComparisonPage::syncPlanSettingsClicked, planController,
            &SyncPlanController::editPlanSettings);
}

// A login enables the shop's operations and shows the new account's rows.
void Application::connectLogin() {
    // One signal switches the four commands, the price tools and the plan controller together,
    // both on and off, so they can't disagree about the login. The price upload command isn't in
    // the list: it follows a signal of its own below.
    connect(authorizationController, &AuthorizationController::shopOperationsEnabled, this, [this](bool enabled) {
        for (Command command : {Command::Upload, Command::Listing, Command::Delisting, Command::ShortAuthorization})
            frame->setCommandEnabled(command, enabled);
        frame->setPriceToolsEnabled(enabled);
        planController->setShopLoggedIn(enabled);
    });
    connect(authorizationController, &AuthorizationController::priceUploadEnabled, this,
            [this](bool enabled) { frame->setCommandEnabled(Command::UploadPrices, enabled); });
    // The runner is given the key of a login; a short authorization's key serves the window only.
    connect(&taobaoSession, &TaobaoSession::loginSessionKeyChanged, unattendedAccess,
            &UnattendedAccessController::sessionChanged);
    // The unattended access follows two sources, the login's key and the account shown, and hears
    // of each separately.
    connect(accountsController, &AccountsController::accountShown, unattendedAccess,
            &UnattendedAccessController::accountChanged);
    connect(authorizationController, &AuthorizationController::loginCaptionChanged, this,
            [this](const QString& caption) { frame->setCommandText(Command::Login, caption); });
    connect(authorizationController, &AuthorizationController::comparisonListEmptied, comparison,
            &ComparisonPage::clearList);
    // The lambda is needed because reload takes a text argument that the signal is not used to
    // supply; an empty string is passed.
    connect(authorizationController, &AuthorizationController::comparisonReloadRequested, comparison,
            [this] { comparison->reload(QString()); });
    connect(advanced, &AdvancedOptionsPage::appKeyRightsCheckToggled, authorizationController,
            &AuthorizationController::setAppKeyRightsCheck);
    // Another account means other rows, so the comparison page refreshes when the choice changes.
    connect(accountsController, &AccountsController::accountChanged, comparison, &ComparisonPage::refresh);
}

// Joins the comparison page, the formula page and the window. The pages don't address the window
// directly: titles, enabled states and refresh requests go out as signals, and the lambdas add
// which page is meant.
void Application::connectComparison() {
    MainWindow& window = *frame;
    connect(comparison, &ComparisonPage::windowControlsEnabled, &window, &MainWindow::setControlsEnabled);
    connect(comparison, &ComparisonPage::titleChanged, &window,
            [this](const QString& title, const QColor& colour) { frame->setTargetPageTitle(comparison, title, colour); });
    connect(comparison, &ComparisonPage::formulaPageEnabled, &window,
            [this](bool enabled) { frame->setTargetPageEnabled(formulas, enabled); });
    connect(formulas, &FormulaPage::titleChanged, &window,
            [this](const QString& title) { frame->setTargetPageTitle(formulas, title); });
    connect(formulas, &FormulaPage::refreshRequested, comparison, &ComparisonPage::refresh);
    connect(&window, &MainWindow::targetPageChanged, this, [this](QWidget* page) {
        formulas->targetPageChanged();
        // The price tools need a logged-in shop as well as the list in front.
        frame->setPriceToolsEnabled(page == comparison && !taobaoSession.sessionKey().isEmpty());
    });
    // A cancelled operation leaves the list as the store now has it.
    connect(&window, &MainWindow::busyPanelCancelled, comparison, &ComparisonPage::refresh);
}

// The source area reports its expanded state by signal, and caption, refresh command and window
// layout follow from that one value. The toggle command itself only asks for the change, so the
// three stay in step however the area came to be opened or closed.
void Application::connectSourceArea() {
    MainWindow& window = *frame;
    onCommand(window, Command::ShowSourceList, sources, [this] { sources->toggleExpanded(); });
    onCommand(window, Command::RefreshSource, sources, [this] { sources->reloadSourceList(); });
    connect(sources, &SourceArea::windowControlsEnabled, &window, &MainWindow::setControlsEnabled);
    connect(sources, &SourceArea::expandedChanged, &window, [this](bool expanded) {
        frame->setCommandText(Command::ShowSourceList,
                              expanded ? QStringLiteral("隐藏源宝贝列表") : QStringLiteral("显示源宝贝列表"));
        // The source list can be refreshed by command only while it is expanded.
        frame->setCommandEnabled(Command::RefreshSource, expanded);
        frame->setSourceListShown(expanded);
    });
}

// The list shows the rows a download or upload changed: emptied when a target download begins,
// read again when a download or an upload completes (before its completion message).
void Application::connectFlows() {
    // Runs after buildParts, since the flows are fetched from their controllers. The end steps are
    // set as callbacks and not as signal connections, which lets the flow decide when they run
    // relative to its own signals.
    QSystemTrayIcon& tray = frame->trayIcon();
    SourceDownload* source = downloadsController->sourceDownload();
    TargetDownload* target = downloadsController->targetDownload();
    StockUpload* upload = uploadController->stockUpload();
    connect(source, &SourceDownload::trayHintChanged, &tray, &QSystemTrayIcon::setToolTip);
    connect(target, &ItemDownload::started, comparison, &ComparisonPage::clearList);
    // Every download ends the same way, in this order, before anyone else hears of it.
    for (ItemDownload* download : std::initializer_list<ItemDownload*>{source, target})
        download->setEndSteps([this, download](bool completed) { downloadEnded(download, completed); });
    connect(comparison, &ComparisonPage::clearAccountDataRequested, downloadsController,
            &DownloadsController::clearTargetAccountRows);
    connect(downloadsController, &DownloadsController::targetRowsCleared, comparison, &ComparisonPage::clearList);

    connect(upload, &StockUpload::trayHintChanged, &tray, &QSystemTrayIcon::setToolTip);
    // Every write to the shop ends the same way, in this order, before anyone else hears of it.
    for (ShopWriteRun* run : shopWriteRuns())
        run->setEndSteps([this, run](bool completed) { shopWriteEnded(run, completed); });
    connect(comparison, &ComparisonPage::refreshed, this, &Application::listReadAgain);
}

// Answers that came while the list was read are written into its new rows first; then the list
// shows which SKUs wait for the seller to check an increment.
void Application::listReadAgain() {
    // Held answers go in before the open doubts are marked, so the marks are set on rows that
    // already show the latest outcomes.
    for (ShopWriteRun* run : shopWriteRuns())
        run->applyHeldRowWrites();
    try {
        uploadController->stockUpload()->holdBackOpenDoubts();
    } catch (const SqlError& e) {
        // A store error is only logged here, as this runs after each refresh of the list; the
        // start-up check in reportOpenDoubts shows it to the user instead.
        DebugLog::instance().append(e.text());
    }
}

// Collects the run objects from the controllers at each call: stock, prices, listing, delisting,
// undo. The pointers belong to their controllers, so callers must not delete them, and buildParts
// must have run first.
QList<ShopWriteRun*> Application::shopWriteRuns() const {
    return {uploadController->stockUpload()->rowRun(), uploadController->priceUpload()->rowRun(),
            listingController->run(ListingKind::Listing)->rowRun(),
            listingController->run(ListingKind::Delisting)->rowRun(), journalUndo->writeRun()};
}

// The list shows what was pushed (answers that came while it was read are written into the new
// rows as it ends); then a plan's stock step hears the outcome, and the allowance is asked again.
void Application::shopWriteEnded(ShopWriteRun* run, bool completed) {
    // The status bar is updated for failed runs as well, while the list is read again only after a
    // completed one.
    showLastRun(run->journalRunId());
    if (completed)
        comparison->reload(QString());
    // The runs are told apart by address. Only the stock upload's end reaches the plan; a price
    // upload or an undo that ends must not be taken for the plan's upload step. The journal run id
    // goes along so the plan can refer to what was pushed.
    if (run == uploadController->stockUpload()->rowRun())
        planController->plan().uploadFinished(completed, run->journalRunId());
    vendor->refreshAllowance();
}

// The status bar says what the run did, from its journal: what reached the shop, what failed.
void Application::showLastRun(qint64 journalRun) {
    try {
        // When the journal has no run with this id the optional is empty and the status bar keeps
        // its former text. Otherwise the text starts with the current time, for example "14:05 "
        // followed by the outcome.
        if (const std::optional<PushRunSummary> run = ReadPushRun(appDb(), journalRun))
            frame->showLastRun(Clock::now().toString(QStringLiteral("HH:mm ")) + PushRunOutcomeText(*run));
    } catch (const SqlError& e) {
        DebugLog::instance().append(e.text());
    }
}

// The list shows what was downloaded; then a plan's download step hears the outcome (its upload
// sends the rows of the refreshed list), and the allowance is asked again.
void Application::downloadEnded(ItemDownload* download, bool completed) {
    // The two downloads end differently. A target download that completes reloads the list, and
    // one that stops only updates the time shown. For a source download that stops, the refresh is
    // skipped, but the totals are still shown and the plan is told false, so its step doesn't wait
    // for an answer.
    if (download == downloadsController->targetDownload()) {
        if (completed)
            comparison->reload(QString());
        else
            comparison->showUpdateTime(); // a run that stopped may have left the rows incomplete
    } else {
        // The refresh must come before the plan is told, because the plan may go on to upload from
        // this list.
        if (completed)
            comparison->refresh();
        sources->showTotals();
        planController->plan().downloadFinished(completed);
    }
    vendor->refreshAllowance();
}

// Runs after the plan controller exists and ties its plan to the steps, the session state and the
// comparison page.
void Application::connectSyncPlan() {
    planSteps->connectTo(planController->plan());
    // A session the platform refused: the plan halts with the reason, the window shows logged out.
    connect(&operationState, &OperationState::sessionRefused, &planController->plan(),
            &SyncPlan::sessionRefused);
    connect(&operationState, &OperationState::sessionRefused, authorizationController,
            [this] { authorizationController->flow().sessionLost(); });
    connect(downloadsController->sourceDownload(), &SourceDownload::trayHintChanged, planController,
            &SyncPlanController::showStepHint);
    connect(uploadController->stockUpload(), &StockUpload::trayHintChanged, planController,
            &SyncPlanController::showStepHint);
    connect(planController, &SyncPlanController::differenceViewWanted, comparison,
            &ComparisonPage::selectDifferenceView);
    // A running plan reads the list its own way, whatever view the seller picks meanwhile.
    connect(&planController->plan(), &SyncPlan::stateChanged, comparison,
            [this](SyncPlan::State state) { comparison->followSyncPlan(state != SyncPlan::State::Idle); });
}

// A running plan tells its halts, bans, unknown outcomes and (when asked) its pushes as alerts.
void Application::connectAlerts() {
    SyncPlan& plan = planController->plan();
    // The plan gets a plain pointer while this object keeps ownership. The alerts are declared
    // before the frame in the class, so they are destroyed after it and the pointer stays valid
    // for the plan's whole life.
    plan.setAlerts(cycleAlerts.get());
    connect(&operationState, &OperationState::callLimitBanned, &plan, &SyncPlan::callLimitBanned);
    onCommand(*frame, Command::AlertSettings, alertDesk, [this] { alertDesk->openSettings(); });
    onCommand(*frame, Command::AlertList, alertDesk, [this] { alertDesk->openList(); });
    // The menu entry's text is made anew from the unread count at each change, so the count has no
    // second copy here that could go stale.
    connect(alertDesk, &AlertDesk::unreadChanged, this,
            [this](int unread) { frame->setCommandText(Command::AlertList, AlertDesk::listEntryText(unread)); });
}

// The steps share one try block: an exception from an early step skips those after it and is
// shown, and the window still comes up.
void Application::runCreationSteps() {
    try {
        version = ReadProgramVersion();
        frame->setProgramVersion(version);
        QSqlDatabase db = appDb();
        QString credentialsError;
        QString secretProblem;
        // A failed load is reported only if it came with an error text; without one the program
        // goes on silently. A problem with the secret is separate and can be shown even when the
        // load succeeded.
        if (!loadCredentials(db, taobaoSession, &credentialsError, &secretProblem) && !credentialsError.isEmpty())
            showUnexpectedError(credentialsError);
        if (!secretProblem.isEmpty())
            showWarning(secretProblem);
        // Old runs leave the push journal at the start, before its window can show them.
        bool daysRead = false;
        const int keepDays = AppSettings::value(Setting::JournalKeepDays).toInt(&daysRead);
        // A stored value counts only if it is a whole number above zero. "30" keeps 30 days;
        // "abc", "0" and "-5" all give 90, so a bad setting can't empty the journal.
        PushJournal::pruneRuns(db, daysRead && keepDays > 0 ? keepDays : 90, Clock::now());
    } catch (const std::exception& e) {
        showUnexpectedError(QString::fromStdString(e.what()));
    }
}

// The stored options go into the pages before the window first paints.
void Application::runFirstShowSteps() {
    // Handlers are tried in order, so a store error is shown with its own text and the general
    // handler takes the rest. A failure leaves the pages after it without their stored options.
    try {
        sources->loadStoredOptions();
        comparison->loadStoredOptions();
        advanced->showStoredOptions(options);
    } catch (const SqlError& e) {
        showUnexpectedError(e.text());
    } catch (const std::exception& e) {
        showUnexpectedError(QString::fromStdString(e.what()));
    }
}

// In this order: the update time, the accounts, the list of the chosen account, the totals.
void Application::runDeferredLoad() {
    // The account chosen decides which rows the list reads; the list is then read on a worker
    // while the source strip is filled here.
    accountsController->reloadAccountNames();
    // Connected before the reload begins, so its end can't be missed, and single-shot, so later
    // background reloads don't announce a first load again. As this connection is made first,
    // firstLoadFinished goes out before the doubts are reported, whose message may wait for the
    // user.
    connect(comparison, &ComparisonPage::backgroundReloadEnded, this, &Application::firstLoadFinished,
            Qt::SingleShotConnection);
    connect(comparison, &ComparisonPage::backgroundReloadEnded, this, &Application::reportOpenDoubts,
            Qt::SingleShotConnection);
    comparison->reloadInBackground();
    sources->showUpdateTime();
    sources->showTotals();
    alertDesk->start();
}

// Increments of unknown outcome left by an earlier run (the program ended under them, or their
// answer was lost): named at start, marked in the list, held back until the seller settles them.
void Application::reportOpenDoubts() {
    QList<OpenDoubt> doubts;
    try {
        // Reads the doubts for the message and marks them in the list, which has its rows by now.
        // If either call fails, the error is shown and no partial message follows.
        doubts = ReadOpenDoubts(appDb());
        uploadController->stockUpload()->holdBackOpenDoubts();
    } catch (const SqlError& e) {
        showUnexpectedError(e.text());
        return;
    }
    if (doubts.isEmpty())
        return;
    QStringList lines;
    // Each line names its account first, since the doubts may belong to accounts other than the
    // one now shown.
    for (const OpenDoubt& doubt : doubts)
        lines << doubt.account + QStringLiteral(": ") + DoubtLine(doubt);
    showWarning(kOpenDoubtsText + lines.join(QStringLiteral("\r\n")));
}

bool Application::syncPlanRunning() const {
    return planController->plan().isRunning();
}

void Application::openCheckStatistics() {
    if (operationState.isBusy())
        return;
    // The window is made once and kept as a child of the frame, but its data is loaded at each
    // opening for the current mode and account. When load returns false, nothing is opened.
    if (!statisticsWindow)
        statisticsWindow = new CheckStatisticsDialog(appDb(), frame.get());
    if (statisticsWindow->load(options.associationMode(), taobaoSession.accountName()))
        statisticsWindow->exec();
}

void Application::openAssociationCheck() {
    if (operationState.isBusy())
        return;
    if (!associationWindow)
        associationWindow = new AssociationCheckDialog(appDb(), frame.get());
    const AssociationMode mode = options.associationMode();
    // The caption is looked up from the same mode value that is passed beside it, so the title and
    // the data can't differ.
    if (associationWindow->load(mode, associationModeCaptions().value(mode), taobaoSession.accountName()))
        associationWindow->exec();
}

void Application::openTargetData() {
    if (operationState.isBusy())
        return;
    if (!targetDataWindow) {
        targetDataWindow = new TargetDataDialog(appDb(), frame.get());
        // The comparison list must not keep pairs whose target rows are gone.
        connect(targetDataWindow, &TargetDataDialog::rowsDeleted, comparison, &ComparisonPage::refresh);
    }
    // The window is kept between openings, so the account is set each time from the choice box as
    // it stands now.
    targetDataWindow->setAccounts(accountsController->accountChoice()->currentText());
    targetDataWindow->exec();
}

void Application::showAbout() {
    if (!aboutBox)
        aboutBox = new AboutDialog(frame.get());
    aboutBox->setVersion(version);
    // Centres the box over the window. The box is 469 by 309, so its own centre is (234, 154);
    // with the window's centre at (800, 500) its corner goes to (566, 346).
    aboutBox->move(frame->geometry().center() - aboutBox->rect().center());
    aboutBox->exec();
}

void Application::startOnlineUpdate() {
    if (operationState.isBusy())
        return;
    // Any answer but Yes leaves the program running and starts nothing.
    if (Dialogs::instance().message(QStringLiteral("在线升级"), DialogIcon::Question, QStringLiteral("是否要执行在线升级?"),
                                    DialogButtons::YesNo) != DialogAnswer::Yes)
        return;
    // The program ends even when the updater is missing.
    QProcess::startDetached(updaterProgram, UpdaterArguments(QCoreApplication::arguments()));
    frame->close();
}

void Application::openAppKeySettings() {
    if (operationState.isBusy())
        return;
    // Not opened while an operation is running, so the key in use can't change under it. The
    // dialog is made once and used again.
    if (!appKeyDialog)
        appKeyDialog = new AppKeyDialog(taobaoSession, frame.get());
    appKeyDialog->exec();
    // Whatever the outcome, the container follows the key in use.
    taobaoSession.setCredentials(withContainerUrl(taobaoSession.credentials()));
}
