/*
 * Runs the work in a lambda on a new QThread and hands the result back through the finished
 * signal. The worker pointer, kept until workerEnded() clears it, marks work as pending.
 */
#include "store/BackgroundStoreWork.h"

#include "store/OwnConnection.h"
#include "store/SqlRun.h"

#include <QThread>

BackgroundStoreWork::BackgroundStoreWork(QObject* parent) : QObject(parent) {}

BackgroundStoreWork::~BackgroundStoreWork() {
    if (!worker)
        return;
    worker->wait();
    delete worker;
}

void BackgroundStoreWork::start(const QString& databaseFile, std::function<void(const QSqlDatabase&)> work) {
    // Ended before failure is cleared, because the old worker may still write that field.
    finishPending();
    failure.clear();
    worker = QThread::create([this, databaseFile, work = std::move(work)] {
        try {
            OwnConnection connection(databaseFile);
            work(connection.db());
        } catch (const SqlError& e) {
            failure = e.text();
        }
    });
    // The slot keeps its own pointer, since worker may name a later thread when the queued signal
    // arrives.
    QThread* thread = worker;
    connect(thread, &QThread::finished, this, [this, thread] { workerEnded(thread); });
    worker->start();
}

void BackgroundStoreWork::wait() {
    if (worker)
        worker->wait();
}

void BackgroundStoreWork::finishPending() {
    if (QThread* running = worker) {
        running->wait();
        workerEnded(running);
    }
}

void BackgroundStoreWork::workerEnded(QThread* thread) {
    // Work ended early by the next start() is not ended again when its own signal comes.
    if (worker != thread)
        return;
    worker->deleteLater();
    worker = nullptr;
    emit finished();
}
