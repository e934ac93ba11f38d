#pragma once
// A line of text that scrolls from right to left through the status bar. It passes through a few
// times when it is set (or pointed at) and then rests at the left edge: nothing animates while
// nothing changes, so an idle window costs no processor time. It never scrolls while hidden.
#include <QTimer>
#include <QWidget>

class ScrollingNotice : public QWidget {
    Q_OBJECT
public:
    explicit ScrollingNotice(QWidget* parent = nullptr);

    void setText(const QString& text);
    QString text() const { return notice; }
    bool scrolling() const { return timer.isActive(); }

    // Passes through the pane after each new text.
    static constexpr int kPasses = 3;

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void enterEvent(QEnterEvent* event) override;

private:
    void step();
    void scrollAgain(int passes);

    QString notice;
    QTimer timer;
    int offset = 0;     // how far the text's start is right of the pane's left edge
    int passesLeft = 0; // passes still to scroll; at 0 the text rests at the left edge
};
