#include "vendorservices/ui/ScrollingNotice.h"

#include "common/Timings.h"

#include <QPainter>

namespace {
// 3 pixels every 60 ms: the speed of one pixel every 20 ms at a third of the repaints.
constexpr int kStepPixels = 3;
} // namespace

ScrollingNotice::ScrollingNotice(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("noticePane"));
    setMinimumHeight(fontMetrics().height());
    connect(&timer, &QTimer::timeout, this, &ScrollingNotice::step);
}

void ScrollingNotice::setText(const QString& text) {
    notice = text;
    setToolTip(text);
    scrollAgain(kPasses);
}

void ScrollingNotice::scrollAgain(int passes) {
    timer.stop();
    passesLeft = notice.isEmpty() ? 0 : passes;
    offset = passesLeft > 0 ? width() : 0;
    if (passesLeft > 0 && isVisible())
        timer.start(Timings::current().statusScrollMs * kStepPixels);
    update();
}

void ScrollingNotice::step() {
    offset -= kStepPixels;
    // Gone past the left edge: start again from the right, or rest once the passes are done.
    if (offset < -fontMetrics().horizontalAdvance(notice)) {
        if (--passesLeft > 0) {
            offset = width();
        } else {
            timer.stop();
            offset = 0;
        }
    }
    update();
}

void ScrollingNotice::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (passesLeft > 0 && !timer.isActive())
        timer.start(Timings::current().statusScrollMs * kStepPixels);
}

void ScrollingNotice::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    timer.stop();
}

// Pointing at a resting notice lets it pass once more.
void ScrollingNotice::enterEvent(QEnterEvent* event) {
    QWidget::enterEvent(event);
    if (!timer.isActive() && !notice.isEmpty())
        scrollAgain(1);
}

void ScrollingNotice::paintEvent(QPaintEvent*) {
    if (notice.isEmpty())
        return;
    QPainter painter(this);
    painter.setPen(QColor(0, 0, 128)); // navy
    const QRect area = rect().translated(offset, 0);
    if (passesLeft > 0)
        painter.drawText(area, Qt::AlignLeft | Qt::AlignVCenter, notice);
    else
        painter.drawText(area, Qt::AlignLeft | Qt::AlignVCenter,
                         fontMetrics().elidedText(notice, Qt::ElideRight, width()));
}
