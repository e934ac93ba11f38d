#pragma once
// "撤销此次同步" for a stock run: every request of the run that the shop accepted is written back
// with the quantity the shop had before it, as a full update (so an incremental run is undone
// exactly too), one request at a time on the target busy panel. Requests whose outcome nobody knows
// are left alone (the question says how many), as are SKUs marked "不同步此SKU". The undo is a run
// of the journal itself, started by "undo", and updates the store's quantities as an upload does.
//
// Errors end the run with their message, the rows written back so far stay written back; setting
// a quantity twice is harmless, so a run that stopped may be undone again.
#include "journal/PushJournal.h"
#include "taobao/ApiRequestChain.h"

#include <QList>
#include <QObject>
#include <QSqlDatabase>

class StockRunUndo : public QObject {
    Q_OBJECT
public:
    StockRunUndo(TaobaoSession& app, OperationState& state, QSqlDatabase db, QObject* parent = nullptr);

    // Asks, then starts writing back run `runId`. False when refused (another operation, not a stock
    // run, nothing to write back) or declined.
    bool start(qint64 runId);
    bool running() const { return active; }

signals:
    // True when every request was written back.
    void finished(bool completed);

private:
    struct WriteBack {
        qint64 entry = 0; // the undo's own journal entry
        QString numIid;
        QString skuId;
        QString properties;
        QString outerId;
        QString quantity;  // the quantity the shop had before the run
        QString current;   // what the run left
    };
    void sendNext();
    void answered();
    void journalFailure(PushOutcome outcome, const QString& detail);
    void end(bool completed);

    OperationState& state;
    QSqlDatabase db;
    ApiRequestChain* chain = nullptr;
    QList<WriteBack> queue;
    int done = 0;
    qint64 journalRun = 0;
    bool active = false;
};

inline const QString kUndoFailureText = QStringLiteral("撤销同步失败.\r\n错误原因: ");
inline const QString kUndoDoneCaption = QStringLiteral("完成撤销同步.");
