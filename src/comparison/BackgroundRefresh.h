#pragma once
// A comparison refresh on a worker thread with connections of its own, so the window stays
// responsive while the store checks and reads. The rows come back to the thread that started it.
#include "comparison/ComparisonRefresh.h"

#include <QObject>
#include <QString>
#include <atomic>

class QThread;

class BackgroundRefresh : public QObject {
    Q_OBJECT
public:
    explicit BackgroundRefresh(QObject* parent = nullptr);
    // Stops a refresh still running and waits for its thread.
    ~BackgroundRefresh() override;

    // Starts reading `databaseFile` (the program's store: WAL lets these connections read while the
    // window's connection stays usable). False, and nothing started, while a refresh runs.
    bool start(const QString& databaseFile, const ComparisonSettings& settings);

    // After `finished`: the outcome. The result is moved out.
    RefreshResult takeResult() { return std::move(result); }
    QString error() const { return failure; }

signals:
    void progress(const QString& caption);
    // The refresh ended: error() is empty when takeResult() holds its outcome.
    void finished();

private:
    void run(const QString& databaseFile, const ComparisonSettings& settings);
    void workerEnded();

    QThread* worker = nullptr;
    std::atomic<bool> stopping = false;
    RefreshResult result;
    QString failure;
};
