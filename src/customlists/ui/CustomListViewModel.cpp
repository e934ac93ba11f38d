/*
 * Answers the two roles that give a list its look, the row background and the first column's icon,
 * and leaves all other roles to CustomListModel.
 */
#include "customlists/ui/CustomListViewModel.h"

#include "widgets/Theme.h"

#include <QIcon>
#include <QPainter>
#include <QPixmap>

namespace {
// The lists' ordinary item icon: a small card with two lines.
QIcon rowIcon() {
    static QIcon icon;
    // Drawn on the first request, because a pixmap needs the running GUI application, and then
    // reused for every row.
    if (icon.isNull()) {
        QPixmap pixmap(16, 16);
        pixmap.fill(Qt::transparent);
        QPainter p(&pixmap);
        p.setRenderHint(QPainter::Antialiasing);
        const QColor fill(90, 140, 200);
        p.setPen(fill.darker(140));
        p.setBrush(fill);
        p.drawRoundedRect(QRectF(2.5, 3.5, 11, 10), 2, 2);
        p.setPen(QPen(Qt::white, 1.4));
        p.drawLine(QPointF(5, 7), QPointF(11, 7));
        p.drawLine(QPointF(5, 10), QPointF(9, 10));
        icon = QIcon(pixmap);
    }
    return icon;
}
} // namespace

QVariant CustomListViewModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    switch (role) {
    case Qt::BackgroundRole:
        // Rows 0 and 6 share a colour, and sorting leaves the stripes in place.
        return Theme::RowCycle[index.row() % 6];
    case Qt::DecorationRole:
        return index.column() == 0 ? QVariant(rowIcon()) : QVariant();
    default:
        return CustomListModel::data(index, role);
    }
}
