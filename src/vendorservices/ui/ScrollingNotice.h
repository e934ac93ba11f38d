#pragma once
// A line of text that scrolls from right to left through the status bar, one pixel a step.
#include <QTimer>
#include <QWidget>

class ScrollingNotice : public QWidget {
    Q_OBJECT
public:
    explicit ScrollingNotice(QWidget* parent = nullptr);

    void setText(const QString& text);
    QString text() const { return notice; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void step();

    QString notice;
    QTimer timer;
    int offset = 0; // how far the text's start is right of the pane's left edge
};
