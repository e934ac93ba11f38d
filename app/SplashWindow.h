#pragma once
#include <QWidget>

// The borderless start-up picture with "Loading..." near its lower left corner.
class SplashWindow : public QWidget {
    Q_OBJECT
public:
    SplashWindow();

protected:
    void paintEvent(QPaintEvent* event) override;
};
