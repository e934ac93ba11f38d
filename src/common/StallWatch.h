#pragma once
// The longest time the thread's event loop did not run: a timer due every few milliseconds notes
// how late each of its turns came. A window whose thread is held that long does not answer the
// seller (no repaint, no click) for that long.
#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

class StallWatch : public QObject {
    Q_OBJECT
public:
    explicit StallWatch(QObject* parent = nullptr);

    void start();
    void stop();
    // The longest gap since the start or the last reset, the one still open included, less the
    // timer's own interval.
    double longestStallMs() const;
    void reset();

private:
    void turn();

    static constexpr int kIntervalMs = 5;
    QTimer timer;
    QElapsedTimer clock;
    qint64 lastTurnNs = 0;
    qint64 longestGapNs = 0;
};
