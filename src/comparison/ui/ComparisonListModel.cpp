#include "comparison/ui/ComparisonListModel.h"

#include "widgets/ItemIcons.h"
#include "widgets/Theme.h"

namespace {
const QColor kRedText{200, 0, 0};
// A row paired with several sources: never checked, and it must stand out from the stripes.
const QColor kSeveralSourcesBackground{255, 200, 120};
// A SKU kept out of every push: greyed.
const QColor kDoNotSyncText{150, 150, 150};
} // namespace

QVariant ComparisonListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const bool severalSources = row(index.row()).hasSeveralSources();
    const bool doNotSync = row(index.row()).doNotSync();
    switch (role) {
    case Qt::BackgroundRole:
        return severalSources ? kSeveralSourcesBackground : Theme::RowCycle[index.row() % 6];
    case Qt::ToolTipRole:
        if (index.column() == 0 && (severalSources || doNotSync))
            return doNotSync ? kDoNotSyncTip : kSeveralSourcesTip;
        return ComparisonModel::data(index, role);
    case Qt::ForegroundRole:
        if (doNotSync)
            return kDoNotSyncText;
        return isRedRow(index.row()) ? QVariant(kRedText) : QVariant();
    case Qt::DecorationRole:
        return index.column() == 0 ? QVariant(ItemIcon(row(index.row()).icon())) : QVariant();
    default:
        return ComparisonModel::data(index, role);
    }
}
