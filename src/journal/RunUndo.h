#pragma once
// "撤销此次同步": a run of the journal taken back, request by request, on the target busy panel.
//   - stock: every accepted request written back with the quantity the shop had before it, as a
//     full update (so an incremental run is undone exactly too);
//   - price: every accepted request written back with the price before it, last first, the item's
//     own price following the upload's rule (kept where other SKUs in stock share the price);
//   - listing / delisting: every item the run changed gets the opposite call (listing sends the
//     item's stock in the store, as a listing does).
// Requests whose outcome nobody knows are listed in the question and written back only when ticked;
// SKUs marked "不同步此SKU". The undo is a run of the journal itself, started by "undo", and updates the
// store as the run did. Errors end it with their message; what was written back stays written back,
// and writing a value twice is harmless, so a run that stopped may be undone again.
#include "journal/PushJournal.h"
#include "taobao/ApiRequestChain.h"

#include <QList>
#include <QObject>
#include <QSqlDatabase>

class RunUndo : public QObject {
    Q_OBJECT
public:
    RunUndo(TaobaoSession& app, OperationState& state, QSqlDatabase db, QObject* parent = nullptr);

    // Whether runs of `storedKind` can be undone (all four kinds).
    static bool canUndo(const QString& storedKind);
    // Asks, then starts taking back run `runId`. False when refused (another operation, a kind that
    // cannot be undone, nothing to take back) or declined.
    bool start(qint64 runId);
    bool running() const { return active; }

signals:
    // True when every request was taken back.
    void finished(bool completed);

private:
    struct WriteBack {
        qint64 entry = 0;     // the undo's own journal entry
        PushEntry sent;       // what the undo sends: its old value is what the run left
        bool certain = false; // the run's request was accepted (or the seller ticked it)
    };
    struct Request {
        QString method;
        QStringList lines;
    };
    bool readRun(qint64 runId, QString& runAccount);
    QString question(int certain, int uncertain) const;
    bool confirmed();
    void sendNext();
    Request requestFor(const PushEntry& entry);
    void answered();
    void journalFailure(PushOutcome outcome, const QString& detail);
    void end(bool completed);

    OperationState& state;
    QSqlDatabase db;
    ApiRequestChain* chain = nullptr;
    PushKind kind = PushKind::Stock; // of the undo: the opposite of a listing run's
    QString account;
    QString method; // of the request waiting for its answer
    QList<WriteBack> queue;
    int done = 0;
    qint64 journalRun = 0;
    bool active = false;
    bool cancelled = false;
};

inline const QString kUndoFailureText = QStringLiteral("撤销同步失败.\r\n错误原因: ");
inline const QString kUndoDoneCaption = QStringLiteral("完成撤销同步.");
