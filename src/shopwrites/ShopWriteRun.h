#pragma once
// The one run that writes to the shop, whatever the kind (stock row by row or by item, price,
// listing, delisting, undo): it walks the rows to write (the comparison list's checked rows, or a
// queue the kind holds), asks the kind for each call, journals it before it is sent, sends it through
// its request chain, reads the answer through the kind's confirmation rule, and writes what the
// answer confirmed into the store (with the journal's outcome, in one transaction) and into the
// list, on the row it was sent for, also after a cancel and while the list is being read again.
//
// Outcomes: a confirmed row is done (the list's row unchecked, so a later run goes on where this one
// stopped); a row the answer contradicts failed; a row nobody can vouch for has an unknown outcome
// and ends the run with a message that sends the seller to the shop. A call that must reach the shop
// at most once (an increment) and loses its answer on the way is such a row; only a connection that
// was never made is known not to have reached the shop.
//
// Cancel: the busy panel's cancel marks the run's own operation; the run sends nothing more, and an
// answer already on its way is still recorded.
#include "common/Dialogs.h"
#include "common/OperationState.h"
#include "shopwrites/ShopWriteKind.h"

#include <QObject>
#include <QSqlDatabase>
#include <functional>

class ComparisonModel;

// An answer that did not confirm a row, when the kind has no words of its own for it.
inline const QString kUnconfirmedWriteText =
    QStringLiteral("店铺的应答没有确认写入的值,结果未知,该行仍保持勾选.请先到店铺核对,再重新操作.");

class ShopWriteRun : public QObject {
    Q_OBJECT
public:
    // Over the checked rows of `list`, or (without a list) over a queue of the kind's own.
    ShopWriteRun(ShopWriteKind& kind, TaobaoSession& session, OperationState& operations, Dialogs& dialogs,
                 QSqlDatabase db, ComparisonModel* list, QObject* parent);

    // Refused while another operation holds the window, a run is going or a retry counts down.
    bool canStart() const;
    // Begins at the list's first checked row with the panel showing `caption`, journaled for that
    // row's account. False when no row is checked, or the journal could not be written.
    bool beginOverList(const QString& caption, PushStarter starter);
    // Begins over `count` queued calls (positions 0..count-1) of `account`.
    bool beginOverQueue(int count, const QString& account, const QString& caption, PushStarter starter);

    bool active() const { return running; }
    // The journal's run of the last begin (0 before any).
    qint64 journalRunId() const { return journalRun; }
    int currentRow() const { return current; }
    ApiRequestChain* requestChain() const { return chain; }
    const QSqlDatabase& database() const { return db; }
    // The key of list row `row`, as its answer will look for it.
    ListRowKey keyOf(int row) const;
    // The list row `key` stands in now, or -1.
    int findRow(const ListRowKey& key) const;
    // Answers that came while the list was being read again, written into the new rows.
    void applyHeldRowWrites();
    // What the program does when a run ends, in its order, before finished() is announced (the
    // list read again, the plan told, the allowance asked again).
    void setEndSteps(std::function<void(bool completed)> steps) { endSteps = std::move(steps); }

signals:
    // The panel's caption at each further call ("...(50%)").
    void progressShown(const QString& caption);
    // True only when every row was done.
    void finished(bool completed);

private:
    bool begin(const QString& caption, const QString& account, PushStarter starter);
    void sendNextCall();
    void sendCallAt(int position);
    void settle(const ShopCall& call);
    void refuse(const ShopCall& call);
    void answered(const QString& answer, const QVariant& context);
    void skipped(const QVariant& context);
    bool platformError(const QString& errorText, const QVariant& context);
    bool transportError(QNetworkReply::NetworkError error, const QVariant& context);
    // The position the next call starts at; -1 when the run ended (cancelled) or completed.
    int positionForTick();
    // After an answer for `rowsAnswered` rows: true when the run sends its next call.
    bool goesOn(int rowsAnswered);
    void complete();
    void endWithMessage(const QString& message);
    // A failure that reached a run already ended: the message is shown, the panels (which may
    // belong to whatever the seller started since) are left alone. False while the run goes on.
    bool lateFailure(const QString& message);
    void record(const ListRowKey& key, const std::function<void(int row)>& write);
    void listFollows(const RowWrite& row, const RowOutcome& outcome, bool skipped);
    bool storeStep(const std::function<void(const QSqlDatabase& db)>& step);
    void journalOutcome(const RowWrite& row, PushOutcome outcome, const QString& detail);
    void finish(bool completed);

    ShopWriteKind& kind;
    OperationState& operations;
    Dialogs& dialogs;
    QSqlDatabase db;
    ComparisonModel* list = nullptr;
    ApiRequestChain* chain = nullptr;
    CancelToken operation;
    QString sentMethod; // of the call in flight: its answer's document element
    qint64 journalRun = 0;
    int current = -1;
    int queueSize = 0;
    int rowsDone = 0;
    int rowsTotal = 0;
    bool running = false;

    struct HeldWrite {
        ListRowKey key;
        std::function<void(int row)> write;
    };
    QList<HeldWrite> heldWrites;
    std::function<void(bool completed)> endSteps;
};
