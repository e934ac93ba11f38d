/*
 * A fixed-size label that starts hidden and acts as a button.
 */
#include "vendor/ui/AllowancePanel.h"

#include <QMouseEvent>

AllowancePanel::AllowancePanel(QWidget* parent) : QLabel(QStringLiteral("Loading..."), parent) {
    setObjectName(QStringLiteral("allowancePanel"));
    setFixedSize(221, 30);
    setAlignment(Qt::AlignCenter);
    setStyleSheet(QStringLiteral("QLabel { border: 1px solid red; background: #FFF8DC; color: red; }"));
    setCursor(Qt::PointingHandCursor);
    hide();
}

void AllowancePanel::mouseReleaseEvent(QMouseEvent* event) {
    QLabel::mouseReleaseEvent(event);
    // A press keeps the mouse grabbed, so a release outside also arrives here; checking the
    // position lets the user drag off to cancel.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit clicked();
}
