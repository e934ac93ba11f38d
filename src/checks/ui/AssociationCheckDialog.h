#pragma once
// " 关联值检查工具": the association values that occur more than once among the source rows and
// among the current account's target rows, so that the seller can mend the merchant codes.
#include "comparison/AssociationKey.h"

#include <QDialog>
#include <QSqlDatabase>
#include <optional>

class QLabel;
class QTreeWidget;

class AssociationCheckDialog : public QDialog {
    Q_OBJECT
public:
    explicit AssociationCheckDialog(QSqlDatabase db, QWidget* parent = nullptr);

    // Reads both lists for `mode` (named `modeCaption` in the heading) and `account`. False after an
    // engine error (shown).
    bool load(AssociationMode mode, const QString& modeCaption, const QString& account);

private:
    void fill(QTreeWidget* list, const std::optional<QString>& account);

    QSqlDatabase db;
    AssociationMode mode = 0;
    QLabel* heading = nullptr;
    QTreeWidget* sourceList = nullptr;
    QTreeWidget* targetList = nullptr;
};
