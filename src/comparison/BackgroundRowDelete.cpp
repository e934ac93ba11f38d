#include "comparison/BackgroundRowDelete.h"

#include "comparison/TargetRowEdits.h"
#include "store/OwnConnection.h"
#include "store/SqlRun.h"

#include <QThread>

BackgroundRowDelete::BackgroundRowDelete(QObject* parent) : QObject(parent) {}

BackgroundRowDelete::~BackgroundRowDelete() {
    if (!worker)
        return;
    worker->wait();
    delete worker;
}

void BackgroundRowDelete::start(const QString& databaseFile, const QList<qint64>& ids) {
    finishPending();
    failure.clear();
    // On the worker thread: `failure` is its own until finished() is delivered.
    worker = QThread::create([this, databaseFile, ids] {
        try {
            OwnConnection connection(databaseFile);
            DeleteTargetRows(connection.db(), ids);
        } catch (const SqlError& e) {
            failure = e.text();
        }
    });
    QThread* thread = worker;
    connect(thread, &QThread::finished, this, [this, thread] { workerEnded(thread); });
    worker->start();
}

void BackgroundRowDelete::wait() {
    if (worker)
        worker->wait();
}

void BackgroundRowDelete::finishPending() {
    if (QThread* running = worker) {
        running->wait();
        workerEnded(running);
    }
}

void BackgroundRowDelete::workerEnded(QThread* thread) {
    // A delete ended early by the next start() is not ended again when its own signal comes.
    if (worker != thread)
        return;
    worker->deleteLater();
    worker = nullptr;
    emit finished();
}
