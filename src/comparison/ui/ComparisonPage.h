#pragma once
// The target area's comparison page: the view filter bar, the search panel, the list of paired
// SKU rows with its popup menu, and the totals line; plus the association-key and stock-update
// drop-downs, which the frame shows in its toolbar (modeBar()).
//
// reload(keyword) reads the list for the current account with the options; refresh() does so with
// the keyword box's trimmed text (what a download or upload calls at its end). Every entry point
// does nothing while a busy panel is shown.
#include "comparison/BackgroundRefresh.h"
#include "comparison/BackgroundRowDelete.h"
#include "comparison/ComparisonOptions.h"

#include <QWidget>
#include <memory>
#include <optional>

class QAction;
class QCheckBox;
class QComboBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QRadioButton;
class QTreeView;
class ComparisonListModel;
class ComparisonModel;
class MatchModeBar;
class OperationState;
class TaobaoSession;

class ComparisonPage : public QWidget {
    Q_OBJECT
public:
    ComparisonPage(ComparisonOptions& options, OperationState& operations, const TaobaoSession& session,
                   QWidget* parent = nullptr);

    // The rows: read, check, uncheck and write back by position (see ComparisonModel).
    ComparisonModel& model();
    // The association-key and stock-update drop-downs, for the frame's toolbar.
    QWidget* modeBar() const;
    QString title() const;

    // The stored options go into the controls (at the first show). Throws what the store throws.
    void loadStoredOptions();
    // Another part's widget in the search area, after its caption.
    void placeInSearchPanel(QWidget* widget);
    void reload(const QString& keyword);
    // The start's first reading of the list: the same as reload(""), but the store is read on a
    // worker thread, so the window is usable while the list fills (its controls wait, as in any
    // refresh). `refreshed` follows when the rows are shown.
    void reloadInBackground();
    void refresh();
    // "刷新": reads the list with an empty keyword.
    void refreshClicked();
    void clearList();
    // "目标店铺更新时间:" with the stored time, marked when a target download left the rows incomplete.
    void showUpdateTime();
    // Shows the stock-difference view (reading the list when it was not shown).
    void selectDifferenceView();
    // A sync plan runs or stopped. While it runs the list is read the plan's way, whatever the
    // controls show: the stock-difference view with the options and search of the moment it
    // started. The seller's view changes wait until it stops (the list is then read as the
    // controls say), and the two modes cannot be changed meanwhile.
    void followSyncPlan(bool running);
    // Rows highlighted in the list, top to bottom.
    QList<int> selectedRows() const;

signals:
    // A refresh reached its end and the list holds its rows.
    void refreshed();
    // reloadInBackground() is over, whatever its outcome (at once when it could not start).
    void backgroundReloadEnded();
    // A refresh holds the window: its controls are disabled until it ends.
    void windowControlsEnabled(bool enabled);
    // The page's tab caption and colour follow the stock-update mode.
    void titleChanged(const QString& title, const QColor& colour);
    // The custom list views have no use for the formulas: their tab is disabled meanwhile.
    void formulaPageEnabled(bool enabled);
    void clearAccountDataRequested();
    void runSyncPlanClicked();
    // The check tools: "简易统计工具", "查看已下载目标数据".
    void checkStatisticsWanted();
    void associationCheckWanted();
    void targetDataWanted();
    void syncPlanSettingsClicked();

private:
    QWidget* buildFilterBar();
    QWidget* buildSearchPanel();
    QWidget* buildTotalBar();
    void buildPopupMenu();
    void setUpList();
    void connectControls();

    bool busy() const;
    void readView();
    ComparisonSearch currentSearch(const QString& keyword) const;
    void enableSelectors();
    void showStockModeTexts();
    void showTotals();
    void showAllViewTotals();
    // The refresh between disabling and enabling the window; true when it reached its end.
    static bool workerCanRead(const QString& databaseFile);
    bool fillList(const QString& keyword);
    // The rows into the list (or the duplicates warning); true when the list shows them.
    bool showRefreshResult(const ComparisonSettings& settings, RefreshResult result);
    void showRefreshFailure(const QString& error);
    void backgroundRefreshEnded();
    // A failed delete is reported and the list read again: the rows are still in the store.
    void rowDeleteEnded();
    void finishRefresh(const ComparisonSettings& settings);
    // What the next refresh reads with: the plan's settings while one runs, else the controls'.
    ComparisonSettings refreshSettings(const QString& keyword);

    void viewModeClicked();
    void uniqueOnlyClicked();
    void searchClicked();
    void associationModeChosen(int index);
    void stockModeChosen(int index);
    void headerClicked(int column);
    // "不同步此SKU" / "恢复同步" on the selected rows.
    void markSelectedDoNotSync(bool marked);
    void deleteSelected();
    // The popup menu's copies, exports and the item page.
    void copyPosition(int position);
    void copyPageAddresses();
    void openPage();
    void exportRows(bool selectedOnly);

    ComparisonOptions& options;
    OperationState& operations;
    const TaobaoSession& session;
    ComparisonListModel* listModel = nullptr;
    MatchModeBar* modes = nullptr;

    QWidget* filterBar = nullptr;
    QList<QRadioButton*> viewModes; // the ten views, in ViewMode order
    QComboBox* showPrice = nullptr;
    QComboBox* showDigit = nullptr;
    QCheckBox* uniqueOnly = nullptr;
    QWidget* searchPanel = nullptr;
    QHBoxLayout* searchExtras = nullptr;
    QCheckBox* searchOnly = nullptr;
    QComboBox* searchField = nullptr;
    QLineEdit* keyword = nullptr;
    QTreeView* list = nullptr;
    QLabel* totals = nullptr;
    QLabel* updateTime = nullptr;
    QMenu* popup = nullptr;

    // The options and search a running sync plan reads the list with.
    std::optional<ComparisonOptions> planOptions;
    ComparisonSearch planSearch;

    // A member, not a child: it waits for its thread while the page's signals still work.
    std::unique_ptr<BackgroundRefresh> background;
    // Deleted rows leave the store behind the window's back; every read of the store waits for it.
    std::unique_ptr<BackgroundRowDelete> rowDeletes;
    ComparisonSettings backgroundSettings; // what the background refresh reads with

    bool refreshing = false;
    bool sortAscending = false; // the list's direction flag: the first click sorts descending
};

inline const QString kChangeStockModeQuestion = QStringLiteral(
    "是否要更改 \"库存更新方式\"?\r\n\r\n(提示:1.全量:是指源库存数量直接覆盖更新目标库存数量\r\n"
    "      2.增量:是指源库存数量累加到目标库存数量并更新\r\n             (如果减少库存,源库存数量填负数)");
