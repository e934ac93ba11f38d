#pragma once
// The main window's comparison list: the target filter bar, the search panel, the list and its
// popup menu, the association-key and stock-update drop-downs, and the formula tab.
//
// Other flows reach it with ComparisonController::of(window):
//   refresh()                  the comparison refresh with the keyword box's trimmed text; what a
//                              download, upload or listing run calls at its end
//   reload(keyword) the same with a keyword of the caller's choice
//   clearList()                empties the list (a login does)
//   model()                    the rows: read, check, uncheck and write back by position
//                              (see ComparisonModel)
//   menu                       the popup menu; the copy, export, open-page and tool entries are
//                              present and disabled until their flows take them over
// Every entry point does nothing while a busy panel is shown.
#include "comparison/ComparisonSettings.h"

#include <QObject>

class QAction;
class QMenu;
class MainWindow;
class ComparisonListModel;
class ComparisonModel;
class FormulaController;

class ComparisonController : public QObject {
    Q_OBJECT
public:
    explicit ComparisonController(MainWindow& window);

    static ComparisonController* of(const MainWindow& window);

    ComparisonModel& model();
    FormulaController& formula() { return *formulaTab; }

    void reload(const QString& keyword);
    void refresh();
    void clearList();
    // The settings a refresh would use now.
    ComparisonSettings currentSettings(const QString& keyword) const;
    ViewMode currentView() const;

    // Handlers, named after their controls.
    void viewModeClicked(); // `_chkstock2Click`: the ten radio buttons and the two selectors
    void uniqueOnlyClicked();
    void searchClicked();  // `_ObjectSearch` and Enter in `_ObjectKeyword`
    void refreshClicked(); // `_RefeshObject`
    void associationModeChosen(int index);
    void stockModeChosen(int index);
    void headerClicked(int column);
    void deleteSelected(); // "删除选中项(&D)"
    // Totals of "显示所有": rows, rows whose quantities differ, rows whose quantities agree.
    void showAllViewTotals();

    // Rows highlighted in the list, top to bottom.
    QList<int> selectedRows() const;

    struct PopupMenu {
        QMenu* menu = nullptr;
        QAction* selectAll = nullptr;        // "全选(&A)"
        QAction* checkAll = nullptr;         // "勾选所有(&Q)"
        QAction* uncheckAll = nullptr;       // "所有不勾选"
        QAction* checkSelected = nullptr;    // "选中-勾选"
        QAction* uncheckSelected = nullptr;  // "选中-取消勾选"
        QAction* deleteSelected = nullptr;   // "删除选中项(&D)"
        QMenu* copyText = nullptr;           // "复制文本"
        QMenu* exportMenu = nullptr;         // "导出(&E)"
        QAction* openPage = nullptr;         // "打开所选项网页地址(&T)"
        QMenu* statistics = nullptr;         // "简易统计工具"
        QMenu* advanced = nullptr;           // "高级功能"
        QAction* clearAccountData = nullptr; // "清空目标店铺当前用户所有已下载的数据"
        QAction* viewAccountData = nullptr;  // "查看目标店铺当前用户所有已下载的数据"
    } menu;

signals:
    // A refresh reached its end and the list holds its rows.
    void refreshed();

private:
    bool busy() const;
    void buildPopupMenu();
    void setUpList();
    void connectControls();
    void enableSelectors();
    void showTotals();
    // The refresh between disabling and enabling the window; true when it reached its end.
    bool fillList(const QString& keyword);
    void finishRefresh(const ComparisonSettings& settings);

    MainWindow& main;
    ComparisonListModel* listModel = nullptr;
    FormulaController* formulaTab = nullptr;
    bool refreshing = false;
    bool sortAscending = false; // the list's direction flag: the first click sorts descending
};

inline const QString kChangeStockModeQuestion = QStringLiteral(
    "是否要更改 \"库存更新方式\"?\r\n\r\n(提示:1.全量:是指源库存数量直接覆盖更新目标库存数量\r\n"
    "      2.增量:是指源库存数量累加到目标库存数量并更新\r\n             (如果减少库存,源库存数量填负数)");
inline const QString kSelectRowsToDelete = QStringLiteral("请选择要删除的项");
