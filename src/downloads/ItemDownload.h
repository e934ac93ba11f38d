#pragma once
// The batch loop both item downloads share: the queue of item-id batches, one
// taobao.items.list.get per batch on an ApiRequestChain, each answer parsed and checked before the
// head is removed, the pacing timer with its progress caption, and the end of a run.
//
// Answers are stored on a worker (BackgroundItemStore), so the window answers while they are: each
// answer is handed on as it comes, and those that come while a group is being stored go together
// in the next group, up to kAnswersPerTransaction in one transaction. The requests go on meanwhile;
// the completion, and every other end of a run, waits until every answer that came is stored. An
// answer that would stop the store (another seller's item, a bad value) holds the run until its
// group is stored, so the run ends at it; a group that stops the store ends the run at the next
// answer or pacing tick (an answer then on its way is not stored).
//
// A derived download checks its preconditions, shows its panel and calls run(); it gives the
// progress caption, the deletion of its old rows and the completion. The old rows go in the same
// transaction as the first answer's rows, together with the mark that the data is incomplete, so a
// run that gets no answer loses nothing; the completion clears the mark.
//
// Only a well-formed items.list.get answer is stored; anything else (an HTML page, a body that is
// not XML or is cut short) is a failed request, retried like a transport failure. An answer that
// arrives after a cancel is still stored; the cancel ends the run at the next pacing tick, or
// right after the last answer: a cancelled run never completes. A store error or a bad value ends
// the run with a message and the panel hidden; the rows stored before it stay.
#include "common/Dialogs.h"
#include "downloads/BackgroundItemStore.h"
#include "downloads/ItemRowStore.h"
#include "taobao/ApiRequestChain.h"

#include <QObject>
#include <QSqlDatabase>
#include <QStringList>
#include <functional>
#include <optional>

class ItemDownload : public QObject {
    Q_OBJECT
public:
    ~ItemDownload() override;

    // The fields both downloads ask for.
    static const QString kFields;
    static constexpr int kBatchSize = 20;

    bool running() const { return active; }
    // Batches still to request; the head is the one in flight.
    const QStringList& pendingBatches() const { return queue; }
    int batchesDone() const { return done; }
    ApiRequestChain* requestChain() const { return chain; }

    // What the program does when a run ends, in its order, before finished() is announced (the
    // list read again, the plan told, the allowance asked again).
    void setEndSteps(std::function<void(bool completed)> steps) { endSteps = std::move(steps); }

signals:
    // A run began: its old rows are deleted and the first batch is requested.
    void started();
    // The run ended. `completed`: every batch was stored and the completion ran; false after an
    // error, a cancel or a refused answer (the rows stored so far stay).
    void finished(bool completed);

protected:
    ItemDownload(TaobaoSession& session, OperationState& operations, Dialogs& dialogs, QSqlDatabase db,
                 ApiFlowSettings settings, QObject* parent);

    // Requests the first of `batches`; the panel is already shown.
    void run(const QStringList& batches, const ItemStoreOptions& options, bool simpleSku);
    void endRun(bool completed);
    // A failure after the batches (completion): message, panel hidden, the run ends.
    void failRun(const QString& error);

    virtual QString progressCaption(int percent) const = 0;
    // What the first answer's transaction does first, on the store's worker with the connection
    // it is given: deletes the old rows and marks the data incomplete. Throws SqlError. It must
    // not read the download's members: copy what it needs.
    virtual std::function<void(const QSqlDatabase&)> oldRowsRemoval() const = 0;
    // The pacing timer set `caption` on the panel.
    virtual void progressShown(const QString& caption);
    // Every batch is stored: the completion's writes (run time, completeness, custom codes), on
    // the store's worker with the connection it is given. `everyItemAnswered` as the run found.
    // Throws SqlError. Like oldRowsRemoval(), it copies what it needs.
    virtual std::function<void(const QSqlDatabase&)> completionWrites(bool everyItemAnswered) const = 0;
    // The completion's writes are done: the seller is told and the run ends.
    virtual void completeRun() = 0;

    // "下载完毕,正在刷新并保存数据...", while the run's last writes and the custom codes are applied.
    static QString finishingCaption();
    // Whether every item asked for came back; the ones that did not are listed in the debug pane.
    // A run that lacks some completes with its data marked incomplete: pairs of the missing items
    // would otherwise stop following the supplier unnoticed.
    bool everyItemAnswered() const;

    TaobaoSession& session;
    OperationState& operations;
    Dialogs& dialogs;
    QSqlDatabase db;
    const int panel;

private:
    void sendHead();
    void stepDue();
    void answerArrived(const QString& responseText);
    // The head batch is answered and stored (or on its way to the store): the next one, or the end.
    void advance();
    // Hands the answers that wait to the store, unless it is busy with a group.
    void storeWhatWaits();
    // Every answer is stored: the completion's writes on the worker, then completeRun().
    void beginCompletion();
    void completionWritten();
    void groupStored(const ItemStoreOutcome& outcome);
    // A group stopped the store (another seller's item, a store error or a bad value): the seller
    // is told and the run ends.
    void actOnStoreStop();

    // What the run does once the store has taken every answer that came.
    enum class AfterStore { Nothing, Advance, Complete, EndCompleted, EndIncomplete };

    ApiRequestChain* chain = nullptr;
    std::function<void(bool completed)> endSteps;
    CancelToken operation;
    QStringList queue;
    QStringList unanswered; // item ids asked for that no answer held
    int done = 0;
    bool active = false;
    bool oldRowsReplaced = false;
    bool simpleSku = true;
    ItemStoreOptions storeOptions;
    QList<QList<ParsedItem>> waiting; // parsed answers not handed to the store yet
    BackgroundItemStore store;
    BackgroundStoreWork completion;
    std::optional<ItemStoreOutcome> storeStop; // a group's stop the run has not acted on yet
    AfterStore afterStore = AfterStore::Nothing;
};
