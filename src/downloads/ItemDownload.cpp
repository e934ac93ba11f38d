/*
 * Drives a download between two partners that finish in their own time, the request chain and the
 * background store. run() sends the head batch, answerArrived() parses its answer and queues the
 * rows, and advance() drops the head and schedules stepDue(), which sends the next. What must wait
 * for the store is noted in afterStore and taken up by groupStored(); a refused group is kept in
 * storeStop until the run can act on it. endRun() puts itself off in the same way while rows are
 * still being stored.
 */
#include "downloads/ItemDownload.h"

#include "common/AppInfo.h"
#include "common/DebugLog.h"
#include "common/Dialogs.h"
#include "taobao/ApiTexts.h"
#include "taobao/ResponseParsing.h"

#include <QSet>

namespace {
const QString kListMethod = QStringLiteral("taobao.items.list.get");
const QString kForeignSellerText =
    QStringLiteral("下载失败，选择的登录帐号与下载的宝贝所属卖家不一致,请选择正确的帐号再下载.");
} // namespace

const QString ItemDownload::kFields = QStringLiteral(
    "nick,props_name,approve_status,title,num,price,property_alias,outer_id,num_iid,sku.sku_id,"
    "sku.properties_name,sku.properties,sku.quantity,sku.price,sku.outer_id,is_fenxiao");

ItemDownload::ItemDownload(TaobaoSession& session, OperationState& operations, Dialogs& dialogs,
                           QSqlDatabase db, ApiFlowSettings settings, QObject* parent)
    : QObject(parent), session(session), operations(operations), dialogs(dialogs), db(std::move(db)),
      panel(settings.panel) {
    // `panel` was copied in the initializer list, before settings is moved away here.
    chain = new ApiRequestChain(session, operations, dialogs, std::move(settings), this);
    ApiFlowHandlers handlers;
    handlers.response = [this](const QString& text, const QVariant&) { answerArrived(text); };
    handlers.step = [this] { stepDue(); };
    // However the chain ends, the run counts as incomplete; a completed run ends through
    // completeRun() instead.
    handlers.ended = [this](ChainEnd) { endRun(false); };
    handlers.acceptsAnswer = [](const QString& text) {
        return IsWellFormedAnswer(text, AnswerElementName(kListMethod));
    };
    chain->setHandlers(std::move(handlers));
    connect(&store, &BackgroundItemStore::stored, this, &ItemDownload::groupStored);
    connect(&completion, &BackgroundStoreWork::finished, this, &ItemDownload::completionWritten);
}

ItemDownload::~ItemDownload() = default;

void ItemDownload::run(const QStringList& batches, const ItemStoreOptions& options, bool simple) {
    // Called right after the subclass began its operation: this run's cancel is that one's.
    operation = operations.currentOperation();
    queue = batches;
    unanswered.clear();
    done = 0;
    // Lets this run's first group carry the removal of the old rows.
    oldRowsReplaced = false;
    waiting.clear();
    storeStop.reset();
    afterStore = AfterStore::Nothing;
    storeOptions = options;
    simpleSku = simple;
    active = true;
    emit started();
    sendHead();
}

// Needs a non-empty queue. The head stays in it until advance() removes it, so answerArrived() can
// still compare the answer with the ids asked for.
void ItemDownload::sendHead() {
    chain->send(kListMethod,
                {QStringLiteral("num_iids=") + queue.first(), QStringLiteral("fields=") + kFields},
                queue.first());
}

void ItemDownload::stepDue() {
    if (!active || queue.isEmpty())
        return;
    if (storeStop) {
        actOnStoreStop();
        return;
    }
    // The total stays the same during a run, since advance() moves one batch from the queue to
    // `done`: with 3 done and 7 left the percentage is that of 3 out of 10.
    const QString caption = progressCaption(ProgressPercent(done, done + int(queue.size())));
    operations.setCaption(panel, caption);
    progressShown(caption);
    sendHead();
}

void ItemDownload::progressShown(const QString&) {}

void ItemDownload::answerArrived(const QString& responseText) {
    if (!active)
        return;
    // A group stored meanwhile stopped the store: the run ends there, as it would have before
    // this request.
    if (storeStop) {
        actOnStoreStop();
        return;
    }
    QList<ParsedItem> items = ParseItemLines(FlattenXml(responseText), simpleSku);
    QSet<QString> answered;
    for (const ParsedItem& item : items)
        answered.insert(item.numIid);
    // For the batch "11,12,13" answered with items 11 and 13, id 12 goes to `unanswered`. This
    // does not stop the run; it only decides what the completion is told.
    for (const QString& id : queue.first().split(u',', Qt::SkipEmptyParts)) {
        if (!answered.contains(id.trimmed()))
            unanswered << id.trimmed();
    }
    // Must be asked before the items are moved into `waiting` on the next step.
    const bool whole = StoresWhole(items, storeOptions);
    waiting.append(std::move(items));
    storeWhatWaits();
    if (!whole) {
        // It stops the store: the run waits for its group, whose outcome ends the run there.
        afterStore = AfterStore::Advance;
        return;
    }
    advance();
}

// Called directly when an answer will store whole, and from groupStored() when the run was held
// for a doubtful one.
void ItemDownload::advance() {
    ++done;
    queue.removeFirst();
    if (!queue.isEmpty()) {
        chain->scheduleNextStep();
        return;
    }
    // A cancel while the last batch was in flight: the run ends as one cancelled between batches.
    if (operation.cancelled()) {
        operations.cancelHonoured(operation);
        endRun(false);
        return;
    }
    // The completion writes to the same store and concerns all the rows, so it may not start while
    // a group is being stored or waits; groupStored() starts it later.
    if (store.busy() || !waiting.isEmpty()) {
        afterStore = AfterStore::Complete;
        return;
    }
    beginCompletion();
}

void ItemDownload::beginCompletion() {
    operations.setCaption(panel, finishingCaption());
    // everyItemAnswered() is evaluated here, before the worker starts, and also writes the list of
    // missing items to the debug log, so it should be called once per run.
    completion.start(db.databaseName(), completionWrites(everyItemAnswered()));
}

void ItemDownload::completionWritten() {
    if (!active)
        return;
    if (!completion.error().isEmpty()) {
        failRun(completion.error());
        return;
    }
    completeRun();
}

// Harmless to call at any time: it does nothing while a group is being stored or when nothing
// waits. Answers beyond the limit stay in `waiting`, in order, until groupStored() calls again.
void ItemDownload::storeWhatWaits() {
    if (store.busy() || waiting.isEmpty())
        return;
    const qsizetype count = std::min<qsizetype>(waiting.size(), kAnswersPerTransaction);
    QList<QList<ParsedItem>> group = waiting.mid(0, count);
    waiting.remove(0, count);
    std::function<void(const QSqlDatabase&)> beforeRows;
    // The flag is set when the group is handed over, not when it succeeds. That is enough, because
    // a failed group stops the run and no later group follows it.
    if (!std::exchange(oldRowsReplaced, true))
        beforeRows = oldRowsRemoval();
    store.start(db.databaseName(), std::move(group), storeOptions, std::move(beforeRows));
}

void ItemDownload::groupStored(const ItemStoreOutcome& outcome) {
    if (!active)
        return;
    if (outcome.kind != ItemStoreOutcome::Stored) {
        // Nothing after a stop is stored: the store stops there, as it would row by row.
        waiting.clear();
        storeStop = outcome;
        // An answer on its way brings the stop to the run when it arrives (or its failure does).
        if (afterStore != AfterStore::Nothing || !chain->requestInFlight())
            actOnStoreStop();
        return;
    }
    // Further groups go first, so the noted step is taken only when nothing is left to store.
    storeWhatWaits();
    if (store.busy())
        return;
    // The note is cleared as it is read; otherwise the next stored group would advance or end the
    // run a second time.
    switch (std::exchange(afterStore, AfterStore::Nothing)) {
    case AfterStore::Nothing:
        break;
    case AfterStore::Advance:
        advance();
        break;
    case AfterStore::Complete:
        beginCompletion();
        break;
    case AfterStore::EndCompleted:
        endRun(true);
        break;
    case AfterStore::EndIncomplete:
        endRun(false);
        break;
    }
}

void ItemDownload::actOnStoreStop() {
    // storeStop must be emptied first: endRun() below calls back here while it holds a value, and
    // the two would call each other without end.
    const ItemStoreOutcome outcome = *std::exchange(storeStop, std::nullopt);
    afterStore = AfterStore::Nothing;
    if (outcome.kind == ItemStoreOutcome::ForeignSeller) {
        operations.hidePanel(panel);
        dialogs.showWarning(kForeignSellerText);
        endRun(false);
        return;
    }
    DebugLog::instance().append(QStringLiteral("Error:") + outcome.error + QStringLiteral("\r\n") +
                                outcome.statement);
    failRun(outcome.error);
}

bool ItemDownload::everyItemAnswered() const {
    if (unanswered.isEmpty())
        return true;
    DebugLog::instance().append(QStringLiteral("淘宝没有返回以下 %1 个宝贝(已下架、删除或链接有误),数据不完整:\r\n")
                                    .arg(unanswered.size()) +
                                unanswered.join(QStringLiteral("\r\n")));
    return false;
}

void ItemDownload::failRun(const QString& error) {
    operations.hidePanel(panel);
    dialogs.showError(kHintCaption, kDownloadFailureText + error);
    endRun(false);
}

// Can run twice for one end: the first call notes the result and returns while the store is busy,
// and groupStored() calls again with the same result.
void ItemDownload::endRun(bool completed) {
    if (!active)
        return;
    // A stop not yet acted on takes precedence over the reason given, so a cancel or failed
    // request does not hide the store's message.
    if (storeStop) {
        actOnStoreStop(); // tells the seller and ends the run itself
        return;
    }
    // Answers still waiting are stored whatever ended the run; the run ends when they are.
    storeWhatWaits();
    // If a cancel comes while one group is being stored and two answers wait, the run stays active
    // until those two are stored as well.
    if (store.busy()) {
        afterStore = completed ? AfterStore::EndCompleted : AfterStore::EndIncomplete;
        return;
    }
    // Cleared before the end steps and finished(), so they see running() false and no pending
    // batches, and a repeated endRun() returns at the top.
    active = false;
    queue.clear();
    if (endSteps)
        endSteps(completed);
    emit finished(completed);
}

QString ItemDownload::finishingCaption() {
    return QStringLiteral("下载完毕,正在刷新并保存数据...");
}
