/*
 * Runs StoreItemAnswers on a worker and reports its outcome through stored(). start() moves the
 * answers, options and first step into the job, the job writes `outcome`, and workEnded() reads it
 * once the work has finished.
 */
#include "downloads/BackgroundItemStore.h"

BackgroundItemStore::BackgroundItemStore(QObject* parent) : QObject(parent) {
    connect(&work, &BackgroundStoreWork::finished, this, &BackgroundItemStore::workEnded);
}

void BackgroundItemStore::start(const QString& databaseFile, QList<QList<ParsedItem>> answers,
                                ItemStoreOptions options, std::function<void(const QSqlDatabase&)> beforeRows) {
    Q_ASSERT(!busy());
    outcome = {};
    work.start(databaseFile, [this, answers = std::move(answers), options = std::move(options),
                              beforeRows = std::move(beforeRows)](const QSqlDatabase& db) mutable {
        // The wrapper refers to the job's own beforeRows and connection, so it is valid only while
        // this job runs.
        if (beforeRows)
            options.beforeRows = [&beforeRows, &db] { beforeRows(db); };
        outcome = StoreItemAnswers(db, answers, options);
    });
}

void BackgroundItemStore::workEnded() {
    // The connection could not be opened: nothing was stored.
    if (!work.error().isEmpty()) {
        outcome = {};
        outcome.kind = ItemStoreOutcome::Failed;
        outcome.error = work.error();
        outcome.statement = QStringLiteral("open");
    }
    // The slots get a temporary, so one that starts the next group at once does not have its
    // outcome overwritten.
    emit stored(std::exchange(outcome, {}));
}
