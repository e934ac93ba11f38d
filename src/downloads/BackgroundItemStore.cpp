#include "downloads/BackgroundItemStore.h"

#include "store/OwnConnection.h"
#include "store/SqlRun.h"

#include <QThread>

BackgroundItemStore::BackgroundItemStore(QObject* parent) : QObject(parent) {}

BackgroundItemStore::~BackgroundItemStore() {
    if (!worker)
        return;
    worker->wait();
    delete worker;
}

void BackgroundItemStore::start(const QString& databaseFile, QList<QList<ParsedItem>> answers,
                                ItemStoreOptions options, std::function<void(const QSqlDatabase&)> beforeRows) {
    Q_ASSERT(!worker);
    worker = QThread::create([this, databaseFile, answers = std::move(answers), options = std::move(options),
                              beforeRows = std::move(beforeRows)]() mutable {
        try {
            OwnConnection connection(databaseFile);
            const QSqlDatabase db = connection.db();
            if (beforeRows)
                options.beforeRows = [&beforeRows, &db] { beforeRows(db); };
            outcome = StoreItemAnswers(db, answers, options);
        } catch (const SqlError& e) {
            outcome = {};
            outcome.kind = ItemStoreOutcome::Failed;
            outcome.error = e.text();
            outcome.statement = QStringLiteral("open");
        }
    });
    connect(worker, &QThread::finished, this, &BackgroundItemStore::workerEnded);
    worker->start();
}

void BackgroundItemStore::workerEnded() {
    worker->deleteLater();
    worker = nullptr;
    emit stored(std::exchange(outcome, {}));
}
