#include "widgets/WindowsFitScreen.h"

#include <QApplication>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QWidget>

namespace {
// What the window manager adds around the window (title bar, borders); nothing before the
// window was first mapped, when it is not known yet.
QMargins frameOf(const QWidget* window) {
    const QRect frame = window->frameGeometry();
    const QRect inner = window->geometry();
    return {inner.left() - frame.left(), inner.top() - frame.top(), frame.right() - inner.right(),
            frame.bottom() - inner.bottom()};
}
} // namespace

void WindowsFitScreen::install() {
    static QPointer<WindowsFitScreen> installed;
    if (installed)
        return;
    installed = new WindowsFitScreen;
    installed->setParent(qApp);
    qApp->installEventFilter(installed);
}

void WindowsFitScreen::fit(QWidget* window) {
    const Qt::WindowType type = window->windowType();
    if ((type != Qt::Window && type != Qt::Dialog) || window->isMaximized() || window->isFullScreen())
        return;
    const QScreen* screen = window->screen();
    if (!screen)
        return;
    const QRect available = screen->availableGeometry();
    const QMargins frame = frameOf(window);
    const QSize room = available.size().shrunkBy(frame);
    const QSize size = window->size().boundedTo(room).expandedTo(window->minimumSize());
    if (size != window->size())
        window->resize(size);
    // pos() is where the frame begins.
    const QSize outer = size.grownBy(frame);
    const QPoint at(qBound(available.left(), window->x(), qMax(available.left(), available.right() + 1 - outer.width())),
                    qBound(available.top(), window->y(), qMax(available.top(), available.bottom() + 1 - outer.height())));
    if (at != window->pos())
        window->move(at);
}

bool WindowsFitScreen::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Show && watched->isWidgetType()) {
        auto* widget = static_cast<QWidget*>(watched);
        if (widget->isWindow()) {
            fit(widget);
            // Once shown, the window manager's frame is known: fit again with it counted.
            QTimer::singleShot(0, widget, [widget] { fit(widget); });
        }
    }
    return QObject::eventFilter(watched, event);
}
