#include "comparison/BackgroundRefresh.h"

#include "store/SqlRun.h"

#include <QThread>

namespace {
// Ends the read when the window closes with a refresh still running.
struct Stopped {};
} // namespace

BackgroundRefresh::BackgroundRefresh(QObject* parent) : QObject(parent) {}

BackgroundRefresh::~BackgroundRefresh() {
    if (!worker)
        return;
    stopping = true;
    worker->wait();
    delete worker;
}

bool BackgroundRefresh::start(const QString& databaseFile, const ComparisonSettings& settings) {
    if (worker)
        return false;
    stopping = false;
    result = {};
    failure.clear();
    worker = QThread::create([this, databaseFile, settings] { run(databaseFile, settings); });
    connect(worker, &QThread::finished, this, &BackgroundRefresh::workerEnded);
    worker->start();
    return true;
}

// On the worker thread: everything it touches is its own until `finished` is delivered.
void BackgroundRefresh::run(const QString& databaseFile, const ComparisonSettings& settings) {
    auto report = [this](const QString& caption) {
        if (stopping)
            throw Stopped{};
        emit progress(caption);
    };
    try {
        result = ComparisonRefresh::runOnOwnConnection(databaseFile, settings, report);
    } catch (const SqlError& e) {
        failure = e.text();
    } catch (const Stopped&) {
        failure = QStringLiteral("stopped");
    }
}

void BackgroundRefresh::workerEnded() {
    worker->deleteLater();
    worker = nullptr;
    emit finished();
}
