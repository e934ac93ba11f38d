#pragma once
// What the row-by-row shop writes of the comparison list share (the stock and price uploads,
// listing and delisting): a run over the checked rows on the target busy panel, its progress, a cancel that
// hides the panel, and answers written on the row they were sent for, also after a cancel and
// while the list is being read again.
//
// A flow owns one CheckedRowRun. It calls begin() when its start is accepted, sending() before each
// request, record() for every answer it takes (success or skip) and answered() or failed() for its
// journal entry, then goesOn() to learn whether to send the next row, and complete() or end() to
// finish. Every run and request is kept in the push journal.
#include "journal/PushJournal.h"

#include <QList>
#include <QNetworkReply>
#include <QObject>
#include <QSqlDatabase>
#include <functional>

class ComparisonModel;
class OperationState;

// Which list row a request was sent for: found again by Uniqid and item id, whatever the list
// shows by the time the answer comes.
struct ListRowKey {
    qint64 uniqid = 0;
    QString numIid;
    int row = -1; // list row when sent: where to look first
    qint64 journalEntry = 0; // the push journal's entry of the request sent for it
};

class CheckedRowRun : public QObject {
    Q_OBJECT
public:
    CheckedRowRun(PushKind kind, OperationState& state, ComparisonModel& list, QSqlDatabase db, QObject* parent);

    // Refused while another operation holds the window, a run is going or a retry counts down.
    bool canStart() const;
    // The run begins at the first checked row with the panel showing `caption`, and in the journal
    // for the row's account (`byPlan`: the sync plan started it). False when no row is checked any
    // more, or the journal could not be written (the engine's message is shown).
    bool begin(const QString& caption, bool byPlan = false);
    bool active() const { return running; }
    // The target panel was hidden under the run by someone else (a cancel): no further row is sent.
    bool wasInterrupted() const { return interrupted; }
    int currentRow() const { return current; }
    // round(rows done / rows checked at the start × 100).
    int percentDone() const;
    ListRowKey keyOf(int row) const;
    // The list row `key` stands in now, or -1.
    int findRow(const ListRowKey& key) const;

    // Writes an answer's effect on its row: now, or when the list being read again is in (the
    // composition root calls applyHeldRowWrites at the end of each refresh).
    void record(const ListRowKey& key, const std::function<void(int row)>& write);
    void applyHeldRowWrites();
    // Journals a request about to be sent for `key`'s row (its entry is kept in `key`). False when
    // the journal could not be written: the message is shown, the run ends, and nothing is sent.
    bool sending(ListRowKey& key, const PushEntry& entry);
    // The same for the rows of one call, in one transaction; the rows after the first are marked as
    // sent in the first one's call.
    bool sendingCall(QList<ListRowKey*> keys, QList<PushEntry> entries);
    // The shop accepted the request: `storeUpdate` and the journal's outcome in one transaction.
    // False when the store refused (the message is shown and the run ends).
    bool answered(const ListRowKey& key, const std::function<void(const QSqlDatabase& db)>& storeUpdate);
    // The shop accepted these rows of a call: `storeUpdate` and their outcomes in one transaction.
    bool answeredRows(const QList<ListRowKey>& keys,
                      const std::function<void(const QSqlDatabase& db)>& storeUpdate);
    // The request failed with a platform error (`errorText`).
    void failed(const ListRowKey& key, const QString& errorText);
    // Nobody knows whether the shop applied the request: `detail` says why.
    void unknownOutcome(const ListRowKey& key, const QString& detail);
    // The request's connection failed: never made (nothing reached the shop), or cut after the
    // request went out (nobody knows whether the shop applied it).
    void transportFailed(const ListRowKey& key, QNetworkReply::NetworkError error);
    // The journal entry of `row` with its ids and merchant code; the caller adds the values.
    PushEntry entryOf(int row) const;

    // Runs a store read or write of the run. On failure the engine's message is shown and the run
    // ends: false.
    bool storeStep(const std::function<void(const QSqlDatabase& db)>& step);
    // A failure that reached a run already ended (an answer after a cancel): the message is shown,
    // and the panels, which may belong to whatever the seller started since, are left alone. False
    // while the run is going: the request chain then reports it as usual.
    bool lateFailure(const QString& message);

    // After an answer for `rowsAnswered` rows was recorded: true when the run sends its next row. A
    // run that was cancelled meanwhile ends here; a run with no checked row left completes with
    // `doneCaption`.
    bool goesOn(const QString& doneCaption, int rowsAnswered = 1);
    // The next row to send at a pacing tick: -1 when the run ended (cancelled) or completed.
    int rowForTick(const QString& doneCaption);
    // Shows `prefix` + the percentage done + "%)" on the panel, and returns it.
    QString showProgress(const QString& prefix);

    // Writes the run's start as the target update time, shows `caption`, hides the panel.
    void complete(const QString& caption);
    // Hides the target panel (both with `both`) without taking it for a cancel.
    void hideOwnPanels(bool both = false);
    // The end of a run that did not complete; nothing when no run is going.
    void end();

signals:
    // True only when every checked row was done.
    void finished(bool completed);

private:
    void finish(bool completed);
    void journalOutcome(const ListRowKey& key, PushOutcome outcome, const QString& detail);

    PushKind kind;
    OperationState& state;
    ComparisonModel& list;
    QSqlDatabase db;
    qint64 journalRun = 0;
    int current = -1;
    int rowsDone = 0;
    int rowsTotal = 0;
    bool running = false;
    // The target panel was hidden under the run (a cancel): no further row is sent.
    bool interrupted = false;
    bool hidingOwnPanel = false;

    struct HeldWrite {
        ListRowKey key;
        std::function<void(int row)> write;
    };
    QList<HeldWrite> heldWrites;
};
