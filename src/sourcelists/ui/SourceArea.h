#pragma once
// The source area above the target toolbar: the pages of the source lists (the supplier's items,
// the custom price list, the custom stock list) and the totals strip with the last download time.
// It starts collapsed to its totals strip.
#include <QWidget>

class QCheckBox;
class QLabel;
class QTabWidget;
class QTreeView;
class ComparisonOptions;

class SourceArea : public QWidget {
    Q_OBJECT
public:
    explicit SourceArea(ComparisonOptions& options, QWidget* parent = nullptr);

    // The stored options go into the controls and the area collapses (at the first show).
    // Throws SqlError.
    void loadStoredOptions();
    // The totals strip from the store; a store that cannot be read leaves the last texts (the
    // lists' own loads report it).
    void showTotals();
    // The last download time only; a store error is reported.
    void showUpdateTime();
    bool listShown() const;
    // The second and third pages: the custom price list and the custom stock list, owned by their
    // own subsystem. They take the place of the empty pages the area starts with.
    void setCustomListPages(QWidget* priceListPage, QWidget* stockListPage);

signals:
    // The seller turned to another page (0 the source list, 1 the price list, 2 the stock list).
    void currentPageChanged(int page);

private:
    QWidget* buildSourceListPage();
    QWidget* buildTotalBar();
    void shortSkuClicked(bool checked);

    ComparisonOptions& options;
    QTabWidget* pages = nullptr;
    QWidget* filterBar = nullptr;
    QCheckBox* shortSku = nullptr;
    QTreeView* list = nullptr;
    QWidget* totalBar = nullptr;
    QLabel* totals = nullptr;
    QLabel* updateTime = nullptr;
};
