#include "vendorservices/ui/ScrollingNotice.h"

#include "common/Timings.h"

#include <QPainter>

ScrollingNotice::ScrollingNotice(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("noticePane"));
    setMinimumHeight(fontMetrics().height());
    connect(&timer, &QTimer::timeout, this, &ScrollingNotice::step);
}

void ScrollingNotice::setText(const QString& text) {
    notice = text;
    setToolTip(text);
    offset = width();
    // Nothing to scroll: the timer only runs while there is a text.
    if (notice.isEmpty())
        timer.stop();
    else
        timer.start(Timings::current().statusScrollMs);
    update();
}

void ScrollingNotice::step() {
    --offset;
    // Gone past the left edge: start again from the right.
    if (offset < -fontMetrics().horizontalAdvance(notice))
        offset = width();
    update();
}

void ScrollingNotice::paintEvent(QPaintEvent*) {
    if (notice.isEmpty())
        return;
    QPainter painter(this);
    painter.setPen(QColor(0, 0, 128)); // navy
    painter.drawText(rect().translated(offset, 0), Qt::AlignLeft | Qt::AlignVCenter, notice);
}
