#include "comparison/ui/ComparisonListModel.h"

#include "widgets/ItemIcons.h"
#include "widgets/Theme.h"

namespace {
const QColor kRedText{200, 0, 0};
// A row paired with several sources: never checked, and it must stand out from the stripes.
const QColor kSeveralSourcesBackground{255, 200, 120};
} // namespace

QVariant ComparisonListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const bool severalSources = row(index.row()).hasSeveralSources();
    switch (role) {
    case Qt::BackgroundRole:
        return severalSources ? kSeveralSourcesBackground : Theme::RowCycle[index.row() % 6];
    case Qt::ToolTipRole:
        return severalSources && index.column() == 0 ? QVariant(kSeveralSourcesTip)
                                                     : ComparisonModel::data(index, role);
    case Qt::ForegroundRole:
        return isRedRow(index.row()) ? QVariant(kRedText) : QVariant();
    case Qt::DecorationRole:
        return index.column() == 0 ? QVariant(ItemIcon(row(index.row()).icon())) : QVariant();
    default:
        return ComparisonModel::data(index, role);
    }
}
