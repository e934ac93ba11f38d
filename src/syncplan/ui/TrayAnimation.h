#pragma once
// The tray icon's pictures: a sync sign that turns while a plan's step runs and rests on its
// first picture otherwise. The pictures are drawn here, so no image files are needed.
#include <QIcon>
#include <QList>
#include <QObject>
#include <QTimer>

class QSystemTrayIcon;

class TrayAnimation : public QObject {
    Q_OBJECT
public:
    explicit TrayAnimation(QSystemTrayIcon& tray, QObject* parent = nullptr);

    void start();
    // Stops turning and shows the first picture.
    void stop();
    bool isRunning() const { return timer.isActive(); }
    int currentFrame() const { return frame; }
    int frameCount() const { return int(frames.size()); }

private:
    void nextFrame();

    QSystemTrayIcon& tray;
    QList<QIcon> frames;
    QTimer timer;
    int frame = 0;
};
