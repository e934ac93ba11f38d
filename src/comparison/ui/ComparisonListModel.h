#pragma once
// The comparison model as the window shows it: the six-colour row stripes by position, red text
// for rows that differ, and the item icon (ordinary or distribution item).
#include "comparison/ComparisonModel.h"

class ComparisonListModel : public ComparisonModel {
    Q_OBJECT
public:
    using ComparisonModel::ComparisonModel;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
};
