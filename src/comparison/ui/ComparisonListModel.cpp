#include "comparison/ui/ComparisonListModel.h"

#include "widgets/Theme.h"

#include <QIcon>
#include <QPainter>
#include <QPixmap>

namespace {
const QColor kRedText{200, 0, 0};
// A row paired with several sources: never checked, and it must stand out from the stripes.
const QColor kSeveralSourcesBackground{255, 200, 120};

// Icon 0: an ordinary item; icon 1: an item supplied through distribution.
QIcon itemIcon(int number) {
    static QIcon icons[2];
    const int n = number == 1 ? 1 : 0;
    if (icons[n].isNull()) {
        QPixmap pixmap(16, 16);
        pixmap.fill(Qt::transparent);
        QPainter p(&pixmap);
        p.setRenderHint(QPainter::Antialiasing);
        const QColor fill = n == 1 ? QColor(236, 140, 40) : QColor(90, 140, 200);
        p.setPen(fill.darker(140));
        p.setBrush(fill);
        p.drawRoundedRect(QRectF(2.5, 3.5, 11, 10), 2, 2);
        p.setPen(QPen(Qt::white, 1.4));
        if (n == 1) {
            p.drawLine(QPointF(5, 8.5), QPointF(11, 8.5));
            p.drawLine(QPointF(8, 5.5), QPointF(8, 11.5));
        } else {
            p.drawLine(QPointF(5, 7), QPointF(11, 7));
            p.drawLine(QPointF(5, 10), QPointF(9, 10));
        }
        icons[n] = QIcon(pixmap);
    }
    return icons[n];
}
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
        return index.column() == 0 ? QVariant(itemIcon(row(index.row()).icon())) : QVariant();
    default:
        return ComparisonModel::data(index, role);
    }
}
