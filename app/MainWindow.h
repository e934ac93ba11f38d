#pragma once
// The main window: a frame of menus, two toolbars, the source area, the target pages, the busy
// panels, the debug pane, the status bar and the tray icon. It holds no subsystem's widgets: the
// subsystems put their pages and toolbar widgets in through the interface below, and the
// composition root connects the commands to them.
#include <QHash>
#include <QMainWindow>

class QAction;
class QLabel;
class QMenu;
class QPlainTextEdit;
class QSystemTrayIcon;
class QTabWidget;
class QToolBar;
class QToolButton;
class BusyPanel;
class OperationState;

class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    // A command may have a menu entry, a toolbar button, or both; they act and enable together.
    enum class Command {
        RunSyncPlan,
        SyncPlanSettings,
        AlertSettings,
        AlertList,
        AppKeySettings,
        Exit,
        ShowSourceList,
        AccountAdmin,
        AllowUnattended,
        ConfigureSourceLinks,
        DownloadSource,
        RefreshSource,
        ConfigureTargetLinks,
        DownloadTarget,
        Upload,
        PreviewUpload,
        RefreshTarget,
        Login,
        Listing,
        Delisting,
        ShortAuthorization,
        UploadPrices,
        CheckStatistics,
        AssociationCheck,
        ViewTargetData,
        Calculator,
        OptimiseDatabase,
        InstallDriver,
        PushJournal,
        OnlineHelp,
        Website,
        Feedback,
        OnlineUpdate,
        About,
    };
    // Places in the toolbars where a subsystem's own widget goes.
    enum class ToolbarSlot {
        AccountChoice, // after " 帐号:" in the first target row
        MatchModes,    // after "价格处理功能" in the second target row
        UploadOptions, // at the end of the second target row
    };

    explicit MainWindow(OperationState& operations);
    ~MainWindow() override;

    // The menu entry and the toolbar button of `command` (whichever exist).
    QList<QAction*> actions(Command command) const;
    // The toolbar button's caption where there is one, else the menu entry's.
    QString commandText(Command command) const;
    void setCommandEnabled(Command command, bool enabled);
    void setCommandText(Command command, const QString& text);
    // The "价格处理功能" drop-down button of the target toolbar and its menu (also in 操作).
    void setPriceToolsEnabled(bool enabled);
    bool priceToolsEnabled() const;

    void placeInToolbar(ToolbarSlot slot, QWidget* widget);
    void setSourceArea(QWidget* area);
    // Whether the source area shows its list (a busy panel over it is centred on the area).
    void setSourceListShown(bool shown);
    void addTargetPage(QWidget* page, const QString& title);
    void setTargetPageTitle(QWidget* page, const QString& title, const QColor& colour = QColor());
    void setTargetPageEnabled(QWidget* page, bool enabled);
    void showTargetPage(QWidget* page);
    QWidget* currentTargetPage() const;
    void addStatusWidget(QWidget* widget);
    // The scrolling notice between the version and the glyph.
    void setNoticePane(QWidget* pane);
    void setProgramVersion(const QString& version);
    // What the last write to the shop did, kept in the status bar until the next one ends.
    void showLastRun(const QString& text);
    QSystemTrayIcon& trayIcon() { return *tray; }

    // Enables or disables the areas and both toolbars together.
    void setControlsEnabled(bool enabled);
    void toggleDebugPane();

    // Set when the program ends by closing the window, for tests.
    bool exitConfirmed() const { return exitWasConfirmed; }

signals:
    // Right after the window first shows, before its first paint: the stored options go into
    // the pages.
    void firstShown();
    // The deferred first load, a moment after the window first shows (totals, accounts, list).
    void deferredFirstLoad();
    // One second after the first show: the vendor notice job.
    void tipsJobDue();
    void targetPageChanged(QWidget* page);
    // The glyph beside the notice was clicked.
    void noticeGlyphClicked();
    // "取消" on a busy panel, after the running operation was asked to stop.
    void busyPanelCancelled();

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildMenus();
    void buildSourceToolbar(QWidget* host);
    void buildTargetToolbar(QWidget* host);
    void buildStatusBar();
    void connectBusyPanels(OperationState& operations);
    void addCommand(Command command, QAction* action, const char* objectName);
    void applyColours();
    void placeBusyPanel(BusyPanel* panel);
    void appendDebug(const QString& text);
    void exitClicked();

    QHash<Command, QList<QAction*>> commands;
    QHash<ToolbarSlot, QAction*> slotMarks;
    QToolBar* sourceBar = nullptr;
    QToolBar* targetRow1 = nullptr;
    QToolBar* targetRow2 = nullptr;
    QToolButton* sourceTools = nullptr;
    QToolButton* priceTools = nullptr;
    QMenu* priceMenu = nullptr; // in the 操作 menu and on the "价格处理功能" button
    QWidget* sourceArea = nullptr;
    QTabWidget* targetPages = nullptr;
    BusyPanel* sourcePanel = nullptr;
    BusyPanel* targetPanel = nullptr;
    QPlainTextEdit* debugPane = nullptr;
    QSystemTrayIcon* tray = nullptr;
    QLabel* versionLabel = nullptr;
    QWidget* noticePane = nullptr;
    QLabel* noticeGlyph = nullptr;
    QLabel* lastRun = nullptr;
    bool sourceListShown = false;
    bool firstShowDone = false;
    bool exitWasConfirmed = false;
};
