#pragma once
// "撤销此次同步": a run of the journal taken back (UndoWriteKind says how), request by request, on
// the target busy panel. Requests whose outcome nobody knows are listed in the question and written
// back only when ticked; SKUs marked "不同步此SKU" are left alone. The undo is a run of the journal
// itself, started by "undo". Errors end it with their message; what was written back stays written
// back, and writing a value twice is harmless, so a run that stopped may be undone again.
#include "common/Dialogs.h"
#include "shopwrites/ShopWriteRun.h"
#include "shopwrites/UndoWriteKind.h"

#include <QList>
#include <QObject>
#include <QSqlDatabase>

class RunUndo : public QObject {
    Q_OBJECT
public:
    RunUndo(TaobaoSession& session, OperationState& operations, Dialogs& dialogs, QSqlDatabase db,
            QObject* parent = nullptr);

    // Asks, then starts taking back run `runId`. False when refused (another operation, a kind that
    // cannot be undone, nothing to take back) or declined.
    bool start(qint64 runId);
    bool running() const { return run->active(); }
    ShopWriteRun* writeRun() const { return run; }

signals:
    // True when every request was taken back.
    void finished(bool completed);

private:
    struct WriteBack {
        PushEntry sent;       // what the undo sends: its old value is what the run left
        qint64 runCall = 0;   // the run's call that sent it (UndoEntry)
        bool certain = false; // the run's request was accepted (or the seller ticked it)
    };
    // The run's requests that may be taken back, last first. Throws SqlError.
    bool readRun(qint64 runId, QString& account, QList<WriteBack>& queue);
    QString question(const QList<WriteBack>& queue, int certain, int uncertain) const;
    // Asks, with the requests of unknown outcome to tick; keeps in `queue` what is to be written back.
    bool confirmed(QList<WriteBack>& queue);

    Dialogs& dialogs;
    QSqlDatabase db;
    UndoWriteKind kind;
    ShopWriteRun* run = nullptr;
};
