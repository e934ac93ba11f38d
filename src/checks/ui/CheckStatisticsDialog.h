#pragma once
// "源与目标宝贝检查统计工具": per main merchant code (or article number, by the association mode) how
// many SKU rows the source and the target hold; a double click lists the code's SKUs on both sides,
// source SKUs without a target counterpart in red.
#include "checks/CheckQueries.h"

#include <QDialog>
#include <QSqlDatabase>

class QCheckBox;
class QLabel;
class QRadioButton;
class QTreeWidget;
class QTreeWidgetItem;

class CheckStatisticsDialog : public QDialog {
    Q_OBJECT
public:
    explicit CheckStatisticsDialog(QSqlDatabase db, QWidget* parent = nullptr);

    // Counts for `mode`'s key and `account`. False after an engine error (shown).
    bool load(AssociationMode mode, const QString& account);

private:
    bool compute();
    void showDetails(QTreeWidgetItem* item);
    void clearDetails();
    CheckSource source() const;
    void copyUrls();

    QSqlDatabase db;
    CheckKey key;
    QString account;
    QRadioButton* shopSource = nullptr;
    QRadioButton* stockSource = nullptr;
    QCheckBox* differencesOnly = nullptr;
    QRadioButton* bySource = nullptr;
    QRadioButton* byTarget = nullptr;
    QTreeWidget* summary = nullptr;
    QLabel* sourceTitle = nullptr;
    QTreeWidget* sourceDetail = nullptr;
    QTreeWidget* targetDetail = nullptr;
};
