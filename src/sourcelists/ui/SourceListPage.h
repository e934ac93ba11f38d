#pragma once
// The first page of the source area: the supplier's SKUs as downloaded, with the filter bar,
// the search, the popup menu (delete, empty, copy, export, open the item page) and sorting by a
// click on a column header.
#include <QWidget>

class ComparisonOptions;
class OperationState;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QMenu;
class QRadioButton;
class QTreeView;
class SourceListModel;
struct SourceListFilter;

class SourceListPage : public QWidget {
    Q_OBJECT
public:
    SourceListPage(ComparisonOptions& options, OperationState& operations, QWidget* parent = nullptr);

    // Reads the rows the filter and `keyword` choose (nothing while a busy panel is shown).
    void load(const QString& keyword);
    // With the keyword box's trimmed text.
    void reload();
    void clearList();
    // The stored "简易SKU(尺码)" into its box. Throws SqlError.
    void loadStoredOptions();
    const SourceListModel& model() const { return *listModel; }

signals:
    void windowControlsEnabled(bool enabled);
    // After a load: how many rows it shows and whether "显示所有" chose them.
    void loaded(int rowsShown, bool allRows);
    // After rows left the list without a load.
    void rowsLeft(int rowsShown);
    // "简易排查工具": the check tools' windows.
    void checkStatisticsWanted();
    void associationCheckWanted();

private:
    QWidget* buildFilterBar();
    void buildPopupMenu();
    SourceListFilter currentFilter(const QString& keyword) const;
    QList<int> selectedRows() const;
    void deleteSelected();
    void emptySourceData();
    void copyColumn(int column);
    void copyPageAddresses();
    void openPage();
    void exportRows(bool selectedOnly);
    void shortSkuClicked(bool checked);
    void headerClicked(int column);

    ComparisonOptions& options;
    OperationState& operations;
    QWidget* filters = nullptr;
    QList<QRadioButton*> filterChoices;
    QCheckBox* searchOnly = nullptr;
    QComboBox* searchField = nullptr;
    QLineEdit* keyword = nullptr;
    QCheckBox* shortSku = nullptr;
    QTreeView* list = nullptr;
    SourceListModel* listModel = nullptr;
    QMenu* popup = nullptr;
    bool sortAscending = false; // the first header click sorts descending, as in the other lists
};
