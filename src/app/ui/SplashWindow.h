#pragma once
#include <QWidget>

// The borderless start-up picture with "Loading..." near its lower left corner.
class TfrmLoginShow : public QWidget {
    Q_OBJECT
public:
    TfrmLoginShow();

protected:
    void paintEvent(QPaintEvent* event) override;
};
