#pragma once
// Every window and dialog of the program fits the screen it opens on: one larger than the free
// part of the screen (the desktop without its panels) is made smaller, and one that reaches past
// an edge is moved in, so its buttons and its close box stay within reach on a 1024×768 screen.
#include <QObject>

class QWidget;

class WindowsFitScreen : public QObject {
public:
    // Watches every window of the application from now on.
    static void install();
    // Fits one window now: no larger than the free part of its screen, and inside it.
    static void fit(QWidget* window);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};
