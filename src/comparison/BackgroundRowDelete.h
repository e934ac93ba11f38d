#pragma once
// Deletes target rows from the store on a worker thread with a connection of its own, in one
// transaction, so the window is free as soon as the list has dropped them (a 40,000-row delete
// takes the store about half a second: every row leaves the table and each of its indexes).
//
// Whoever reads the store's target rows next waits for it first (wait()), so no reader sees the
// rows again; a write from the window's connection meanwhile waits for the lock. A failed delete
// changes nothing in the store, and finished() reports it.
#include <QList>
#include <QObject>
#include <QString>

class QThread;

class BackgroundRowDelete : public QObject {
    Q_OBJECT
public:
    explicit BackgroundRowDelete(QObject* parent = nullptr);
    // Waits for a delete still running: closing the window never cuts one short.
    ~BackgroundRowDelete() override;

    // Starts deleting the TB_Object rows `ids` from `databaseFile`. A delete still running is
    // ended first (finishPending).
    void start(const QString& databaseFile, const QList<qint64>& ids);
    // A delete started and its finished() not yet delivered.
    bool running() const { return worker != nullptr; }
    // Blocks until a running delete has committed or failed; finished() still follows from the
    // event loop.
    void wait();
    // Blocks until a running delete has ended and delivers its finished() now.
    void finishPending();
    QString error() const { return failure; }

signals:
    // The delete ended: error() is empty when every row is gone.
    void finished();

private:
    void workerEnded(QThread* thread);

    QThread* worker = nullptr;
    QString failure;
};
