/*
 * Draws the start-up picture in code: a frameless window of fixed size, painted as a vertical
 * gradient with the title and a loading line on it.
 */
#include "app/SplashWindow.h"

#include "common/AppInfo.h"

#include <QGuiApplication>
#include <QLinearGradient>
#include <QPainter>
#include <QScreen>

SplashWindow::SplashWindow() : QWidget(nullptr, Qt::SplashScreen | Qt::FramelessWindowHint) {
    setFixedSize(467, 307);
    // The fixed size is set first, so rect() already has its final centre to line up with the
    // screen's. With no primary screen the window is not moved.
    if (QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

void SplashWindow::paintEvent(QPaintEvent*) {
    QPainter p(this);
    QLinearGradient sky(0, 0, 0, height());
    sky.setColorAt(0, QColor(70, 110, 160));
    sky.setColorAt(1, QColor(190, 210, 230));
    p.fillRect(rect(), sky);
    p.setPen(Qt::white);
    QFont title = font();
    title.setPointSize(20);
    title.setBold(true);
    p.setFont(title);
    p.drawText(QRect(0, 90, width(), 50), Qt::AlignCenter, kAppTitle);
    QFont small = font();
    small.setPointSize(9);
    p.setFont(small);
    p.drawText(QRect(16, height() - 34, 200, 20), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Loading..."));
}
