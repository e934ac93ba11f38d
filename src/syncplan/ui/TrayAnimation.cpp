#include "syncplan/ui/TrayAnimation.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QSystemTrayIcon>

namespace {
constexpr int kFrames = 4;
constexpr int kFrameMs = 250; // only how fast the sign turns; nothing waits on it
constexpr int kSide = 32;

// Two arrows chasing each other round a circle, turned by `degrees`.
QIcon syncSign(qreal degrees) {
    QPixmap pixmap(kSide, kSide);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(30, 110, 200));
    p.drawEllipse(QRectF(1, 1, kSide - 2, kSide - 2));

    p.translate(kSide / 2.0, kSide / 2.0);
    p.rotate(degrees);
    QPen pen(Qt::white, 3.0, Qt::SolidLine, Qt::FlatCap);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    const QRectF ring(-9, -9, 18, 18);
    for (int half = 0; half < 2; ++half) {
        p.drawArc(ring, (20 + 180 * half) * 16, 130 * 16);
        // The arrow head at the arc's end.
        p.save();
        p.rotate(-(150 + 180 * half));
        QPainterPath head;
        head.moveTo(9 - 4.5, 0);
        head.lineTo(9 + 4.5, 0);
        head.lineTo(9, 5);
        head.closeSubpath();
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::white);
        p.drawPath(head);
        p.restore();
    }
    p.end();
    return QIcon(pixmap);
}
} // namespace

TrayAnimation::TrayAnimation(QSystemTrayIcon& trayIcon, QObject* parent) : QObject(parent), tray(trayIcon) {
    for (int i = 0; i < kFrames; ++i)
        frames << syncSign(i * 180.0 / kFrames); // the sign repeats after half a turn
    tray.setIcon(frames.first());
    timer.setInterval(kFrameMs);
    connect(&timer, &QTimer::timeout, this, &TrayAnimation::nextFrame);
}

void TrayAnimation::start() {
    if (!timer.isActive())
        timer.start();
}

void TrayAnimation::stop() {
    timer.stop();
    frame = 0;
    tray.setIcon(frames.first());
}

void TrayAnimation::nextFrame() {
    frame = (frame + 1) % int(frames.size());
    tray.setIcon(frames[frame]);
}
