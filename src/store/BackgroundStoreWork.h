#pragma once
// Runs one piece of store work on a worker thread with a connection of its own, so the window
// answers while a shop-sized write (or read) goes on; finished() follows on the thread that
// started it. One piece at a time.
//
// Whoever reads what the work writes waits for it first (wait()); a write from the window's
// connection meanwhile waits for the lock. Work that throws SqlError has its text in error().
#include <QObject>
#include <QSqlDatabase>
#include <QString>
#include <functional>

class QThread;

class BackgroundStoreWork : public QObject {
    Q_OBJECT
public:
    explicit BackgroundStoreWork(QObject* parent = nullptr);
    // Waits for work still running: closing the window never cuts a transaction short.
    ~BackgroundStoreWork() override;

    // Starts `work` on `databaseFile`; work still running is ended first (finishPending). The
    // work runs on the worker: it must not touch what the starting thread uses meanwhile.
    void start(const QString& databaseFile, std::function<void(const QSqlDatabase&)> work);
    // Work started and its finished() not yet delivered.
    bool running() const { return worker != nullptr; }
    // Blocks until running work has ended; finished() still follows from the event loop.
    void wait();
    // Blocks until running work has ended and delivers its finished() now.
    void finishPending();
    // The last work's failure (the store's text), empty when it succeeded.
    QString error() const { return failure; }

signals:
    void finished();

private:
    void workerEnded(QThread* thread);

    QThread* worker = nullptr;
    QString failure; // the worker's own until finished() is delivered
};
