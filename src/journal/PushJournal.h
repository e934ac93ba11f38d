#pragma once
// The record of every write to the shop: each run (its start, kind, account, whether a click or the
// sync plan started it) and each request of it, written before the request is sent and completed
// when its outcome is known. The outcome is written in the same transaction as the row's store
// update, so a store that holds a pushed value also holds the record of it; an entry still
// "pending" after a crash is a request whose outcome nobody knows.
#include "store/StockMode.h"

#include <QDateTime>
#include <QSqlDatabase>
#include <QString>

enum class PushKind { Stock, Price, Listing, Delisting };
enum class PushOutcome { Pending, Ok, Error, Unknown };
// Who started a run: the seller's click, the sync plan, or the undo of an earlier run.
enum class PushStarter { Click, Plan, Undo };

// One request as the journal keeps it.
struct PushEntry {
    QString numIid;
    QString skuId;
    QString properties;
    QString outerId;  // the row's merchant code, to find it by
    QString oldValue; // what the shop held as far as the program knew (the list's target value)
    QString newValue; // what was sent
    StockMode mode = StockMode::Full; // stock: how the value was sent; Full for the other kinds
    qint64 callOf = 0; // a call of several rows: the entry of its first row (0 for that row itself)
    qint64 rowId = 0;  // the store row written (TB_Object's Uniqid; 0 when not known)
};

class PushJournal {
public:
    // A new run; its id. Throws SqlError.
    static qint64 beginRun(const QSqlDatabase& db, PushKind kind, const QString& account, PushStarter starter,
                           const QString& startTime);
    // A request about to be sent, pending; its id. Throws SqlError.
    static qint64 recordSending(const QSqlDatabase& db, qint64 run, const PushEntry& entry);
    // The outcome of a request, with the platform's error text or what became of the connection.
    // Throws SqlError.
    static void recordOutcome(const QSqlDatabase& db, qint64 entry, PushOutcome outcome, const QString& detail);
    // Deletes the runs that started more than `days` days before `now`, with their entries; how many.
    static int pruneRuns(const QSqlDatabase& db, int days, const QDateTime& now);

    // Off, the recording calls do nothing (ids 0): the benchmark measures what the journal costs a
    // run against the same run without it. Always on in the program.
    static void setRecording(bool on);

    static QString kindText(PushKind kind);
    // Whether runs of a stored kind can be undone (all four kinds).
    static bool canUndo(const QString& storedKind);
    static QString outcomeText(PushOutcome outcome);
};

// The captions the journal window shows for the stored words.
QString PushKindCaption(const QString& storedKind);
QString PushOutcomeCaption(const QString& storedOutcome);
QString PushStarterCaption(const QString& storedStarter);
