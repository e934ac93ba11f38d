#pragma once
// The main window: a frame that holds the menus, the two toolbars, the source and target
// areas, the busy panels, the debug pane and the status bar. The subsystems fill the areas
// and wire the commands; this class owns only what belongs to the window itself.
#include "taobao/OperationState.h"
#include "taobao/TaobaoSession.h"

#include <QMainWindow>

class QAction;
class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QSystemTrayIcon;
class QTabWidget;
class QToolBar;
class QToolButton;
class QTreeView;
class BusyPanel;
class AppKeyDialog;

struct MainMenuActions {
    QAction* runSyncPlan = nullptr;
    QAction* syncPlanSettings = nullptr;
    QAction* appKeySettings = nullptr;
    QAction* exit = nullptr;
    QAction* showSourceList = nullptr;
    QAction* accountAdmin = nullptr;
    QAction* sourceLinks = nullptr;
    QAction* downloadSource = nullptr;
    QAction* targetLinks = nullptr;
    QAction* downloadTarget = nullptr;
    QAction* upload = nullptr;
    QAction* checkStatistics = nullptr;
    QAction* associationCheck = nullptr;
    QAction* calculator = nullptr;
    QAction* optimiseDatabase = nullptr;
    QAction* installDriver = nullptr;
    QAction* onlineHelp = nullptr;
    QAction* website = nullptr;
    QAction* feedback = nullptr;
    QAction* onlineUpdate = nullptr;
    QAction* about = nullptr;
};

struct SourceToolbar {
    QToolBar* bar = nullptr;
    QAction* showList = nullptr;
    QAction* configureLinks = nullptr;
    QAction* download = nullptr;
    QAction* refresh = nullptr;
    QToolButton* tools = nullptr;
    QAction* checkStatistics = nullptr;
    QAction* associationCheck = nullptr;
    QAction* viewTargetData = nullptr;
    QAction* onlineUpdate = nullptr;
};

struct TargetToolbar {
    QToolBar* row1 = nullptr;
    QToolBar* row2 = nullptr;
    QAction* accountAdmin = nullptr;
    QComboBox* accounts = nullptr;
    QAction* login = nullptr;
    QAction* configureLinks = nullptr;
    QAction* download = nullptr;
    QAction* upload = nullptr;
    QAction* refresh = nullptr;
    QAction* listing = nullptr;
    QAction* delisting = nullptr;
    QToolButton* priceTools = nullptr;
    QAction* shortAuthorization = nullptr;
    QAction* uploadPrices = nullptr;
    QLabel* uniqidLabel = nullptr;
    QComboBox* uniqid = nullptr;       // `_Uniqid`: association key
    QLabel* upgradeStockLabel = nullptr;
    QComboBox* upgradeStock = nullptr; // `_UpgradeStock`: stock-update mode
    QCheckBox* skipErrors = nullptr;
};

struct SourceArea {
    QWidget* area = nullptr;
    QTabWidget* pages = nullptr;
    QWidget* totalBar = nullptr;
    QLabel* totals = nullptr;
    QLabel* updateTime = nullptr;
    QWidget* filterBar = nullptr;
    QCheckBox* easySku = nullptr;      // "简易SKU(尺码)"
    QTreeView* list = nullptr;
};

struct TargetArea {
    QTabWidget* pages = nullptr;
    QWidget* comparisonPage = nullptr;
    QWidget* formulaPage = nullptr;    // `_TabSheetFormula`
    QWidget* advancedPage = nullptr;
    QWidget* filterBar = nullptr;
    QList<QRadioButton*> viewModes;    // the ten view modes, in order
    QComboBox* showPrice = nullptr;    // `cmbShowPrice`
    QComboBox* showDigit = nullptr;    // `cmbShowDigit`
    QCheckBox* noShowOnly = nullptr;   // `_NoShowOnly`
    QWidget* searchPanel = nullptr;
    QCheckBox* searchOnly = nullptr;   // `chksearch1`
    QComboBox* searchField = nullptr;  // `_fields1`
    QLineEdit* keyword = nullptr;      // `_ObjectKeyword`
    QPushButton* search = nullptr;     // `_ObjectSearch`
    QLabel* listCaption = nullptr;     // "以下列表仅会显示正确关联的宝贝："
    QPushButton* viewTargetData = nullptr;   // "查看已下载目标数据"
    QPushButton* runSyncPlan = nullptr;      // "执行同步计划"
    QPushButton* syncPlanSettings = nullptr; // "设置同步计划"
    QTreeView* list = nullptr;         // `_RzListViewTo`; its model is the comparison controller's
    QLabel* totals = nullptr;          // `_PanelObject_Total`
    QLabel* updateTime = nullptr;      // `_lblObjectUpdate`
    QCheckBox* noMainOuterId = nullptr;   // "下载目标宝贝时，不下载主商家编码"
    QCheckBox* ignoreAssociation = nullptr; // "忽略关联值检查"
    QCheckBox* checkAppKeyRights = nullptr; // "登录时检查 淘宝证书 Appkey  权限"

    // The formula tab's controls.
    struct FormulaControls {
        QCheckBox* quantityOn = nullptr;            // `_ChkFormulaDigit`
        QLabel* quantityLabel = nullptr;            // `lblformulaDigit`
        QDoubleSpinBox* quantityMultiplier = nullptr; // `_Digit_MValue`
        QSpinBox* quantityAddend = nullptr;         // `_Digit_SValue`
        QRadioButton* quantityRound = nullptr;      // `chkDigit01`
        QRadioButton* quantityTruncate = nullptr;   // `chkdigit02`
        QCheckBox* priceOn = nullptr;               // `_ChkFormulaPrice`
        QLabel* priceLabel = nullptr;               // `lblformualPrice`
        QDoubleSpinBox* priceMultiplier = nullptr;  // `_Price_MValue`
        QDoubleSpinBox* priceAddend = nullptr;      // `_Price_SValue`
        QRadioButton* priceNone = nullptr;          // `chkPrice01`
        QRadioButton* priceRound = nullptr;         // `chkPrice02`
        QRadioButton* priceTruncate = nullptr;      // `chkPrice03`
        QPushButton* save = nullptr;                // `RzBitBtn1`
    } formula;
};

struct StatusBarPanes {
    QLabel* version = nullptr;
    QLabel* message = nullptr;
    QLabel* glyph = nullptr;
};

class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    MainWindow();
    ~MainWindow() override;

    // The one application record and the long-operation state of the run.
    TaobaoSession app;
    OperationState ops;
    // `ProgramVersion`, read from the program file at creation.
    QString programVersion;

    MainMenuActions menu;
    SourceToolbar sourceBar;
    TargetToolbar targetBar;
    SourceArea source;
    TargetArea target;
    StatusBarPanes status;
    BusyPanel* processPanel1 = nullptr; // over the source area
    BusyPanel* processPanel2 = nullptr; // over the target area
    QPlainTextEdit* debugPane = nullptr;
    QSystemTrayIcon* tray = nullptr;
    QMenu* trayMenu = nullptr;
    QAction* trayCancelPlan = nullptr;

    // Enables or disables both page controls and both toolbars together.
    void setControlsEnabled(bool enabled);
    void applyColours();
    void showStockModeTexts();
    // True while either busy panel is shown: commands then do nothing.
    bool isBusy() const;
    // Places and shows a busy panel with `caption`, then lets it paint.
    void showBusyPanel(BusyPanel* panel, const QString& caption);
    void placeBusyPanel(BusyPanel* panel);
    void toggleDebugPane();
    void appendDebug(const QString& text);

    int associationMode() const { return committedAssociationMode; }
    int stockUpdateMode() const { return committedStockMode; }
    void setStockUpdateMode(int mode);
    void setAssociationMode(int mode);
    // Whether the source list area is expanded.
    bool sourceListShown() const;

    // Set when the program ends by closing the window, for tests.
    bool exitConfirmed() const { return exitWasConfirmed; }

signals:
    // The deferred first load, 200 ms after the window first shows. Subsystems connect their
    // own loading steps (source totals, accounts, comparison list, allowance).
    void deferredFirstLoad();
    // One second after the first show: the vendor notice job.
    void tipsJobDue();
    // The user picked another shop account (the comparison list reloads for it).
    void accountChanged();

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void buildMenus();
    void buildSourceToolbar(QWidget* host);
    void buildTargetToolbar(QWidget* host);
    QWidget* buildSourceArea();
    QWidget* buildTargetArea();
    QWidget* buildComparisonPage();
    QWidget* buildFormulaPage();
    QWidget* buildAdvancedPage();
    void buildStatusBar();
    void buildTray();
    void connectBusyPanels();
    void connectCommands();
    void appKeyClicked();
    void runCreationSteps();
    void runFirstShowSteps();
    void runDeferredLoad();
    void exitClicked();
    void colourModeBox(QComboBox* box, int mode);
    void paintFilterBar();

    AppKeyDialog* appKeyDialog = nullptr;
    bool firstShowDone = false;
    bool exitWasConfirmed = false;
    int committedAssociationMode = 0;
    int committedStockMode = 0;
};
