#pragma once
// "目标店铺(我的店铺)已下载数据": every downloaded target row of the accounts in use, whether or not it
// pairs with a source row, to look at, search, export and delete. It reads on its own busy panel,
// which its "取消" stops (the rows read so far stay).
#include "checks/TargetRows.h"

#include <QDialog>
#include <QSqlDatabase>

class BusyPanel;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QTreeView;
class TargetDataModel;

class TargetDataDialog : public QDialog {
    Q_OBJECT
public:
    explicit TargetDataDialog(QSqlDatabase db, QWidget* parent = nullptr);

    // The accounts of the account box ("," separated); the list loads 200 ms after showing.
    void setAccounts(const QString& accountBoxText);
    // Reads the rows with the keyword field's text; nothing while its panel is up.
    void load();
    // "删除选中项(&D)": the selected rows, after the question, from the list and the store.
    void deleteSelected();

signals:
    // Rows left the store: lists that show target rows read them again.
    void rowsDeleted();

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void buildMenu();
    QList<int> selectedRows() const;
    void copyColumn(int column);
    void exportRows(bool selectedOnly);
    void showTotal();

    QSqlDatabase db;
    QStringList accounts;
    TargetDataModel* model = nullptr;
    QTreeView* list = nullptr;
    QCheckBox* firstRowsOnly = nullptr;
    QCheckBox* searchOnly = nullptr;
    QComboBox* field = nullptr;
    QLineEdit* keyword = nullptr;
    QLabel* total = nullptr;
    BusyPanel* panel = nullptr;
    bool cancelled = false;
};
