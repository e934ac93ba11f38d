#pragma once
// What one kind of write to the shop supplies to the run that sends it (ShopWriteRun): the call it
// sends next, how its answer confirms each row, and how the store and the list follow a confirmed
// row. Everything else (the request chain, the walk over the rows, the journal, held row writes,
// cancel, messages that end a run) belongs to the run, so every kind behaves the same there.
#include "journal/PushJournal.h"
#include "taobao/ApiRequestChain.h"

#include <QList>
#include <QMetaType>
#include <QSqlDatabase>
#include <QString>
#include <optional>

class ComparisonModel;

// Which row a request was sent for: the store row (account and Uniqid), found again in the list by
// Uniqid and item id whatever the list shows by the time the answer comes.
struct ListRowKey {
    qint64 uniqid = 0;
    QString numIid;
    int row = -1;            // list row when sent: where to look first; -1 without a list
    qint64 journalEntry = 0; // the push journal's entry of the request sent for it
};

// One row a call writes: where it lands and what the journal keeps of it.
struct RowWrite {
    ListRowKey key;
    QString account; // the shop account whose store row it is
    PushEntry entry; // ids, the value before and the value sent
};

// One request and the rows it writes. A call without a method sends nothing: its rows take the
// outcome `settled` gave them (another row of an item already written in the run). A call with a
// `refusal` is not sent either: its rows are journaled as failed with that reason, go on as a
// skipped error, and the run goes on.
struct ShopCall {
    QString method;
    QStringList lines;
    Delivery delivery = Delivery::Repeatable;
    QList<RowWrite> rows;
    bool settled = false;
    bool settledDone = false; // with `settled`: the item was done (else its error was skipped)
    QString refusal;
};
Q_DECLARE_METATYPE(ShopCall)

// What an answer says of one row of its call.
enum class RowVerdict {
    Confirmed, // the shop holds `value`
    Failed,    // the shop did not take the write; `detail` says why
    Unknown,   // nobody knows whether the shop took it
};

struct RowOutcome {
    RowVerdict verdict = RowVerdict::Confirmed;
    QString value;  // Confirmed: the value the shop now holds
    QString detail; // the journal's detail for Failed or Unknown
};

// The answer read for every row of a call, in the call's order, and the message that ends the run
// when the answer leaves the run unable to go on (empty: it goes on).
struct AnswerReading {
    QList<RowOutcome> rows;
    QString stopMessage;
};

class ShopWriteKind {
public:
    virtual ~ShopWriteKind() = default;

    virtual PushKind journalKind() const = 0;
    // The request chain's policies and failure text.
    virtual ApiFlowSettings flow() const = 0;
    // "正在上传最新库存数量到目标店铺...(" and "上传完成." and the like.
    virtual QString progressPrefix() const = 0;
    virtual QString doneCaption() const = 0;
    // A completed run writes its start as the target update time.
    virtual bool stampsUpdateTime() const { return true; }

    // The call that writes the row at `position` of the walk (a list row, or a queue index).
    // Throws SqlError.
    virtual ShopCall callAt(int position) = 0;
    // The confirmation rule: what the answer (not an error response) says of each row.
    virtual AnswerReading readAnswer(const QString& answer, const ShopCall& call) = 0;
    // The store follows a confirmed row, inside the transaction that journals it. Throws SqlError.
    virtual void storeFollows(const QSqlDatabase& db, const RowWrite& row, const RowOutcome& outcome) const = 0;
    // The list follows a row whose outcome is known: confirmed, or (with `skipped`) its error skipped.
    virtual void listFollows(ComparisonModel& list, int row, const RowOutcome& outcome, bool skipped) const {
        (void)list, (void)row, (void)outcome, (void)skipped;
    }
    // A platform error after which no further row can succeed: the message that ends the run.
    virtual std::optional<QString> endingError(const QString& errorText) const {
        (void)errorText;
        return std::nullopt;
    }
    // The message when a call that must reach the shop at most once lost its answer.
    virtual QString unknownOutcomeText(const ShopCall& call) const = 0;
    // The skip box "执行失败时,跳过错误" (the Skip policy).
    virtual bool skipsErrors() const { return false; }
    // A run is beginning (the kind forgets what it kept of an earlier run).
    virtual void runBegins() {}
};

// The row write of list row `row`: its key, account and journal entry (ids, merchant code and store
// row; the kind adds the values).
RowWrite ListRowWrite(const ComparisonModel& list, int row);
