#pragma once
// SIGTERM and SIGINT (Ctrl+C) as a Qt signal: the handler only writes a byte into a pipe, and the
// event loop reads it and emits stopRequested() — nothing else is safe inside a signal handler.
#include <QObject>

class QSocketNotifier;

class StopSignals : public QObject {
    Q_OBJECT
public:
    explicit StopSignals(QObject* parent = nullptr);
    ~StopSignals() override;

signals:
    void stopRequested();

private:
    QSocketNotifier* notifier = nullptr;
};
