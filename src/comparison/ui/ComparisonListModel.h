#pragma once
// The comparison model as the window shows it: the six-colour row stripes by position, red text
// for rows that differ, and the item icon (ordinary or distribution item). A row paired with
// several sources has its own background and says why it is not checked.
#include "comparison/ComparisonModel.h"

class ComparisonListModel : public ComparisonModel {
    Q_OBJECT
public:
    using ComparisonModel::ComparisonModel;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
};

inline const QString kDoNotSyncTip = QStringLiteral("已设置不同步此SKU:不会勾选,也不会上传.");
inline const QString kSeveralSourcesTip =
    QStringLiteral("该目标宝贝关联到多个源数据,无法确定库存,不会勾选上传(各源数据见调试信息)");
