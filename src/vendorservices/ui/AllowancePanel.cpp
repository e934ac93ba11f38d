#include "vendorservices/ui/AllowancePanel.h"

#include <QMouseEvent>
#include <QPainter>

namespace {
const QColor kCream(0xFF, 0xF8, 0xDC);
}

AllowancePanel::AllowancePanel(QWidget* parent) : QLabel(QStringLiteral("Loading..."), parent) {
    setObjectName(QStringLiteral("allowancePanel"));
    // 221 wide where the row has room; on a narrow window it gives way before the search box does.
    setFixedHeight(30);
    setMinimumWidth(100);
    setMaximumWidth(221);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setCursor(Qt::PointingHandCursor);
    hide();
}

QSize AllowancePanel::sizeHint() const {
    return {221, 30};
}

void AllowancePanel::setText(const QString& text) {
    QLabel::setText(text);
    setToolTip(text); // whole where the panel is narrower than its text
}

// Red on cream in a red frame; a text too long for the panel loses its beginning, not the figure.
void AllowancePanel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), kCream);
    painter.setPen(Qt::red);
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
    const QRect inside = rect().adjusted(4, 0, -4, 0);
    painter.drawText(inside, Qt::AlignCenter, fontMetrics().elidedText(text(), Qt::ElideLeft, inside.width()));
}

void AllowancePanel::mouseReleaseEvent(QMouseEvent* event) {
    QLabel::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit clicked();
}
