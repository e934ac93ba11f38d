#pragma once
// The source area above the target toolbar: the pages of the source lists (the supplier's items,
// the custom price list, the custom stock list) and the totals strip with the last download time.
// It starts collapsed to its totals strip; the supplier's list holds rows only while expanded.
#include <QWidget>

class ComparisonOptions;
class OperationState;
class QLabel;
class QTabWidget;
class SourceListPage;

class SourceArea : public QWidget {
    Q_OBJECT
public:
    // The list's full height while it shows, else the totals bar's.
    QSize sizeHint() const override;
    SourceArea(ComparisonOptions& options, OperationState& operations, QWidget* parent = nullptr);

    // The stored options go into the controls and the area collapses. Throws SqlError.
    void loadStoredOptions();
    // The totals strip from the store, the counts read on a worker (they come a moment later); a
    // store that cannot be read leaves the last texts (the lists' own loads report it).
    void showTotals();
    // The last download time only; a store error is reported.
    void showUpdateTime();
    bool listShown() const;
    SourceListPage& sourceList() const { return *sourceListPage; }
    // The second and third pages: the custom price list and the custom stock list, owned by their
    // own subsystem. They take the place of the empty pages the area starts with.
    void setCustomListPages(QWidget* priceListPage, QWidget* stockListPage);

    // "显示源宝贝列表" / "隐藏源宝贝列表" (nothing while a busy panel is shown).
    void toggleExpanded();
    // "刷新": the supplier's list again, without keyword.
    void reloadSourceList();

signals:
    // The seller turned to another page (0 the source list, 1 the price list, 2 the stock list).
    void currentPageChanged(int page);
    // Expanded or collapsed: the frame changes the captions and enables "刷新".
    void expandedChanged(bool expanded);
    void windowControlsEnabled(bool enabled);
    // The source list's "简易排查工具" entries.
    void checkStatisticsWanted();
    void associationCheckWanted();

private:
    QWidget* buildTotalBar();
    void setExpanded(bool expanded);
    void showLoaded(int rowsShown, bool allRows);
    void showRowsLeft(int rowsShown);

    OperationState& operations;
    QTabWidget* pages = nullptr;
    SourceListPage* sourceListPage = nullptr;
    QWidget* totalBar = nullptr;
    QLabel* totals = nullptr;
    QLabel* updateTime = nullptr;
    int totalsAsked = 0; // the newest reading of the totals; older ones are not shown
};
