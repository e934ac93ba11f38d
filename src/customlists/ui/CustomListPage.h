#pragma once
// One page of the source area for a custom list (price or stock): import from a CSV file with
// its template, the filter and keyword search, the list with its count line, merging duplicate
// stock rows, and the popup menu (select all, copy, edit one value, export, delete, clear,
// refresh). Every entry point does nothing while a busy panel is shown; messages and file
// choices go through the dialogs seam.
#include "customlists/CustomListKind.h"

#include <QWidget>

class QCheckBox;
class QLabel;
class QLineEdit;
class QMenu;
class QTreeView;
class ComparisonOptions;
class CustomListModel;
class CustomListViewModel;
class OperationState;
class TaobaoSession;

class CustomListPage : public QWidget {
    Q_OBJECT
public:
    CustomListPage(CustomListKind kind, const ComparisonOptions& options, OperationState& operations,
                   const TaobaoSession& session, QWidget* parent = nullptr);

    CustomListKind kind() const { return listKind; }
    CustomListModel& model();

    // Reads the list with `keyword` and the page's filter, under the source busy panel
    // ("读取数据中..."); a cancel keeps the rows read so far.
    void reload(const QString& keyword);
    // "导出自定义商品…列表数据...": every row, without the running number.
    void exportList();

signals:
    // An export entry of this page's menu asks for a list's export (possibly the other page's).
    void exportRequested(CustomListKind kind);

private:
    QWidget* buildControlBar();
    void buildPopupMenu();
    void addCopyEntries(QMenu* menu);
    void addEditEntries(QMenu* menu);
    bool busy() const;
    void showCount();
    // Highlighted rows in view order.
    QList<int> selectedRows() const;

    void importClicked();
    QString skuFormHint() const;
    void templateClicked();
    void mergeClicked();
    void searchClicked();
    void headerClicked(int column);
    void deleteSelected();
    void clearClicked();
    void copyField(int field);
    void editField(int field);

    const CustomListKind listKind;
    const CustomListShape& shape;
    const ComparisonOptions& options;
    OperationState& operations;
    const TaobaoSession& session;
    CustomListViewModel* listModel = nullptr;

    QCheckBox* appendMode = nullptr;
    QCheckBox* hasTitle = nullptr;
    QCheckBox* notInTargets = nullptr;
    QLineEdit* keyword = nullptr;
    QTreeView* list = nullptr;
    QLabel* count = nullptr;
    QMenu* popup = nullptr;
    bool sortAscending = false; // the first header click sorts descending
};
