#pragma once
// A custom list's model as the window shows it: the six-colour row stripes by position and the
// small item icon in the first column.
#include "customlists/CustomListModel.h"

class CustomListViewModel : public CustomListModel {
    Q_OBJECT
public:
    using CustomListModel::CustomListModel;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
};
