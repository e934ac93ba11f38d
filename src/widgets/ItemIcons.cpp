/*
 * Draws the two list icons in code at first use and keeps them for later calls.
 */
#include "widgets/ItemIcons.h"

#include <QPainter>
#include <QPixmap>

QIcon ItemIcon(int number) {
    static QIcon icons[2];
    // A number other than 1 counts as 0, so the index stays inside the array: 2 and -1 both give
    // the ordinary icon.
    const int n = number == 1 ? 1 : 0;
    if (icons[n].isNull()) {
        QPixmap pixmap(16, 16);
        pixmap.fill(Qt::transparent);
        QPainter p(&pixmap);
        p.setRenderHint(QPainter::Antialiasing);
        const QColor fill = n == 1 ? QColor(236, 140, 40) : QColor(90, 140, 200);
        p.setPen(fill.darker(140));
        p.setBrush(fill);
        // Half-pixel edges put the one-pixel outline on whole pixels.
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
