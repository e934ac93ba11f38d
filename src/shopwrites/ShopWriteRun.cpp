/*
 * Walks the rows of a list or the indexes of a queue, sending one call at a time and recording
 * what became of it. sendCallAt() journals a call before it goes out; the chain's handlers then
 * bring back an answer, a skip or an error, and goesOn() either schedules the next step or
 * completes the run. The kind supplies calls and confirmation rules, while the journal, cancelling
 * and the end are handled here. The running flag and the operation token are shared by all these
 * paths, because answers can arrive after the run was cancelled or has ended.
 */
#include "shopwrites/ShopWriteRun.h"

#include "common/AppInfo.h"
#include "common/DebugLog.h"
#include "common/Dialogs.h"
#include "comparison/ComparisonModel.h"
#include "store/ParameterStore.h"
#include "store/SqlRun.h"
#include "taobao/ApiTexts.h"
#include "taobao/ResponseParsing.h"

#include <QMetaEnum>
#include <utility>


ShopWriteRun::ShopWriteRun(ShopWriteKind& kind, TaobaoSession& session, OperationState& operations,
                           Dialogs& dialogs, QSqlDatabase db, ComparisonModel* list, QObject* parent)
    : QObject(parent), kind(kind), operations(operations), dialogs(dialogs), db(std::move(db)), list(list) {
    chain = new ApiRequestChain(session, operations, dialogs, kind.flow(), this);
    ApiFlowHandlers handlers;
    handlers.response = [this](const QString& answer, const QVariant& context) { answered(answer, context); };
    // Only the call's own answer can confirm anything: a proxy's page or a broken body without
    // "<error_response>" is a failed transfer.
    handlers.acceptsAnswer = [this](const QString& text) {
        return IsWellFormedAnswer(text, AnswerElementName(sentMethod));
    };
    handlers.skipped = [this](const QVariant& context) { skipped(context); };
    // Asked through the kind at the time of the error, so a box ticked during the run counts.
    handlers.skipErrors = [this] { return this->kind.skipsErrors(); };
    handlers.platformError = [this](const QString& errorText, const QVariant& context) {
        return platformError(errorText, context);
    };
    handlers.transportError = [this](QNetworkReply::NetworkError error, const QVariant& context) {
        return transportError(error, context);
    };
    handlers.step = [this] { sendNextCall(); };
    // When a handler here has already ended the run, this call does nothing, as finish() returns
    // at once.
    handlers.ended = [this](ChainEnd) { finish(false); };
    chain->setHandlers(std::move(handlers));
}

bool ShopWriteRun::canStart() const {
    return !operations.isBusy() && !running && !operations.isCountingDown();
}

bool ShopWriteRun::beginOverList(const QString& caption, PushStarter starter) {
    current = list ? list->firstCheckedRow() : -1;
    if (current < 0)
        return false;
    // Fixed at the start as the base of the percentage; rows checked later by hand are still sent
    // but do not change it.
    rowsTotal = int(list->checkedRows().size());
    return begin(caption, list->text(current, ComparisonRow::kCaption), starter);
}

bool ShopWriteRun::beginOverQueue(int count, const QString& account, const QString& caption, PushStarter starter) {
    if (count <= 0)
        return false;
    current = 0;
    queueSize = count;
    rowsTotal = count;
    return begin(caption, account, starter);
}

bool ShopWriteRun::begin(const QString& caption, const QString& account, PushStarter starter) {
    if (!canStart())
        return false;
    rowsDone = 0;
    // Set before the first store step: if that step throws, storeStep() calls finish(), which
    // would do nothing on a run not marked as running.
    running = true;
    heldWrites.clear();
    kind.runBegins();
    operation = operations.beginOperation(OperationState::TargetPanel, caption);
    if (!storeStep([&](const QSqlDatabase& store) {
            journalRun =
                PushJournal::beginRun(store, kind.journalKind(), account, starter, operations.runStartTime());
        }))
        return false;
    sendCallAt(current);
    // The first call may have ended the run already, for instance when building it threw SqlError.
    // The caller then gets false, after finished() was emitted.
    return running;
}

RowWrite ListRowWrite(const ComparisonModel& list, int row) {
    RowWrite write;
    write.key = {list.row(row).uniqid(), list.text(row, ComparisonRow::NumIid), row};
    write.account = list.text(row, ComparisonRow::kCaption);
    PushEntry& entry = write.entry;
    entry.numIid = write.key.numIid;
    entry.skuId = list.text(row, ComparisonRow::SkuId);
    entry.properties = list.text(row, ComparisonRow::SkuProperties);
    const QString skuCode = list.text(row, ComparisonRow::OuterIdSku);
    // The SKU's own merchant code wins; the item's code stands in when the SKU has none.
    entry.outerId = skuCode.isEmpty() ? list.text(row, ComparisonRow::OuterId) : skuCode;
    entry.rowId = write.key.uniqid;
    return write;
}

ListRowKey ShopWriteRun::keyOf(int row) const {
    return ListRowWrite(*list, row).key;
}

int ShopWriteRun::findRow(const ListRowKey& key) const {
    if (!list)
        return -1;
    // Both ids must match, since the row number is just a hint: the list may have been reloaded or
    // reordered since the call was sent. The hinted row is tried first, then the whole list, and
    // -1 means the row is gone.
    auto matches = [&](int i) {
        return list->row(i).uniqid() == key.uniqid && list->text(i, ComparisonRow::NumIid) == key.numIid;
    };
    if (key.row >= 0 && key.row < list->rowCount() && matches(key.row))
        return key.row;
    for (int i = 0; i < list->rowCount(); ++i) {
        if (matches(i))
            return i;
    }
    return -1;
}

// Journals the call that writes the row at `position` (in one transaction; the rows after the first
// are marked as sent in the first one's call), then sends it.
void ShopWriteRun::sendCallAt(int position) {
    ShopCall call;
    // The kind builds the call before the transaction opens. On SqlError storeStep() has already
    // shown the message and finished the run, so returning is enough.
    if (!storeStep([&](const QSqlDatabase&) { call = kind.callAt(position); }))
        return;
    // Nothing is sent for a settled call, so it gets no journal entry either.
    if (call.settled) {
        settle(call);
        return;
    }
    const bool journaled = storeStep([&](const QSqlDatabase& store) {
        Transaction transaction(store);
        // Links the rows of one call. With entries 40, 41 and 42, the first is stored with 0 and
        // the other two with 40; a call of a single row keeps 0.
        qint64 callOf = 0;
        for (qsizetype i = 0; i < call.rows.size(); ++i) {
            call.rows[i].entry.callOf = callOf;
            call.rows[i].key.journalEntry = PushJournal::recordSending(store, journalRun, call.rows[i].entry);
            // A refused row is recorded as sending and as failed in the same transaction, so it is
            // never left pending.
            if (!call.refusal.isEmpty())
                PushJournal::recordOutcome(store, call.rows[i].key.journalEntry, PushOutcome::Error,
                                           call.refusal);
            if (i == 0 && call.rows.size() > 1)
                callOf = call.rows[i].key.journalEntry;
        }
        transaction.commit();
    });
    if (!journaled)
        return;
    if (!call.refusal.isEmpty()) {
        refuse(call);
        return;
    }
    // Must be set before sending, as acceptsAnswer derives the expected answer element from it.
    sentMethod = call.method;
    // The whole call travels with the request, its journal entry ids filled in, so the handlers
    // can record outcomes without looking at the walk's current position.
    chain->send(call.method, call.lines, QVariant::fromValue(call), call.delivery);
}

void ShopWriteRun::sendNextCall() {
    // A negative position means there is nothing to send: the run was over, or has just been
    // completed or cancelled inside positionForTick().
    const int position = positionForTick();
    if (position < 0)
        return;
    const QString caption = kind.progressPrefix() + QString::number(ProgressPercent(rowsDone, rowsTotal)) +
                            QStringLiteral("%)");
    operations.setCaption(OperationState::TargetPanel, caption);
    emit progressShown(caption);
    sendCallAt(position);
}

int ShopWriteRun::positionForTick() {
    if (!running)
        return -1;
    // The cancel counts even when another operation has begun since.
    if (operation.cancelled()) {
        finish(false);
        return -1;
    }
    if (list) {
        // Rows checked or unchecked by hand meanwhile count as they stand now.
        if (current < 0 || current >= list->rowCount() || !list->isChecked(current))
            current = list->firstCheckedRow();
        if (current < 0) {
            complete();
            return -1;
        }
    } else if (current >= queueSize) {
        complete();
        return -1;
    }
    return current;
}

void ShopWriteRun::settle(const ShopCall& call) {
    // A default outcome carries no value; the kind learns from the skipped flag whether the item
    // was done or its error passed over.
    for (const RowWrite& row : call.rows)
        listFollows(row, RowOutcome{}, !call.settledDone);
    if (goesOn(int(call.rows.size())))
        chain->scheduleNextStep();
}

void ShopWriteRun::refuse(const ShopCall& call) {
    DebugLog::instance().append(QStringLiteral("商品数字ID ") + call.rows.first().entry.numIid +
                                QStringLiteral(": ") + call.refusal);
    for (const RowWrite& row : call.rows)
        listFollows(row, RowOutcome{RowVerdict::Failed, {}, call.refusal}, true);
    // The next step goes on or completes the run, never this one: the first call of a run is made
    // before begin() returns.
    rowsDone += int(call.rows.size());
    // A list walk needs no step here, because the next tick looks for a checked row itself. A
    // queue index has to be moved past the refused rows by hand.
    if (!list)
        current += int(call.rows.size());
    chain->scheduleNextStep();
}

void ShopWriteRun::answered(const QString& answer, const QVariant& context) {
    const ShopCall call = context.value<ShopCall>();
    const AnswerReading reading = kind.readAnswer(answer, call);
    QList<std::pair<RowWrite, RowOutcome>> confirmed;
    for (qsizetype i = 0; i < call.rows.size(); ++i) {
        const RowWrite& row = call.rows[i];
        // The reading is matched to the call by index. A row it does not cover counts as unknown,
        // never as confirmed: two outcomes for three rows leave the third unknown.
        const RowOutcome outcome = i < reading.rows.size()
                                       ? reading.rows[i]
                                       : RowOutcome{RowVerdict::Unknown, {}, QStringLiteral("应答中没有该行")};
        switch (outcome.verdict) {
        case RowVerdict::Confirmed:
            listFollows(row, outcome, false);
            confirmed.append({row, outcome});
            break;
        case RowVerdict::Failed: journalOutcome(row, PushOutcome::Error, outcome.detail); break;
        case RowVerdict::Unknown: journalOutcome(row, PushOutcome::Unknown, outcome.detail); break;
        }
    }
    // Confirmed rows are stored even when others in the call were not. Store value and journal
    // outcome share one transaction, so neither is committed without the other.
    const bool stored = storeStep([&](const QSqlDatabase& store) {
        Transaction transaction(store);
        for (const auto& [row, outcome] : confirmed) {
            kind.storeFollows(store, row, outcome);
            PushJournal::recordOutcome(store, row.key.journalEntry, PushOutcome::Ok, QString());
        }
        transaction.commit();
    });
    if (!stored)
        return;
    // A row the answer did not confirm ends the run: the seller looks at the shop first.
    if (!reading.stopMessage.isEmpty() || confirmed.size() < call.rows.size()) {
        const QString message = reading.stopMessage.isEmpty() ? kUnconfirmedWriteText : reading.stopMessage;
        // An answer after a cancel is told too, leaving the panels to whatever runs now.
        if (!lateFailure(message))
            endWithMessage(message);
        return;
    }
    if (goesOn(int(call.rows.size())))
        chain->scheduleNextStep();
}

void ShopWriteRun::skipped(const QVariant& context) {
    // Writes nothing to the journal, since platformError() is where the error text is recorded.
    // The row just follows in the list as skipped.
    const ShopCall call = context.value<ShopCall>();
    for (const RowWrite& row : call.rows)
        listFollows(row, RowOutcome{}, true);
    if (goesOn(int(call.rows.size())))
        chain->scheduleNextStep();
}

// Returns true when the error has been dealt with here. False leaves it to the chain and the
// policy the kind chose in flow().
bool ShopWriteRun::platformError(const QString& errorText, const QVariant& context) {
    const ShopCall call = context.value<ShopCall>();
    // A server-side ("isp.") error may come after the shop applied the call: a call that must arrive
    // at most once is then neither retried nor counted as failed.
    if (call.delivery == Delivery::AtMostOnce && errorText.contains(QLatin1String("isp."))) {
        for (const RowWrite& row : call.rows)
            journalOutcome(row, PushOutcome::Unknown, errorText);
        if (!lateFailure(kind.unknownOutcomeText(call)))
            endWithMessage(kind.unknownOutcomeText(call));
        return true;
    }
    for (const RowWrite& row : call.rows)
        journalOutcome(row, PushOutcome::Error, errorText);
    if (const std::optional<QString> ending = kind.endingError(errorText)) {
        // Every further row would be refused the same way: one message, and the run ends.
        if (!lateFailure(*ending)) {
            operations.hidePanel(OperationState::TargetPanel);
            dialogs.showError(kHintCaption, *ending);
            finish(false);
        }
        return true;
    }
    // While the run is going this is false and the chain decides; after the run has ended the
    // message is shown here.
    return lateFailure(kind.flow().failureText + errorText);
}

bool ShopWriteRun::transportError(QNetworkReply::NetworkError error, const QVariant& context) {
    const ShopCall call = context.value<ShopCall>();
    const QString detail = QStringLiteral("网络错误 ") +
                           QString::fromLatin1(QMetaEnum::fromType<QNetworkReply::NetworkError>().valueToKey(error));
    // A request that never left is a plain error. Any other lost transfer may have reached the
    // shop, so its rows are journaled as unknown.
    for (const RowWrite& row : call.rows)
        journalOutcome(row, ApiRequestChain::neverSent(error) ? PushOutcome::Error : PushOutcome::Unknown, detail);
    if (running && call.delivery == Delivery::AtMostOnce && !ApiRequestChain::neverSent(error)) {
        // The shop may have applied the call before the answer was lost: sending it again could
        // apply it twice, so the seller checks the shop first.
        endWithMessage(kind.unknownOutcomeText(call));
        return true;
    }
    return lateFailure(chain->transportFailureText());
}

bool ShopWriteRun::goesOn(int rowsAnswered) {
    if (!running)
        return false;
    // Checked before counting, so a cancelled run ends as not completed even if this answer was
    // for its last row.
    if (operation.cancelled()) {
        operations.cancelHonoured(operation);
        finish(false);
        return false;
    }
    rowsDone += rowsAnswered;
    if (list)
        current = list->firstCheckedRow();
    else
        current += rowsAnswered;
    // In a queue of 5, two rows answered at index 3 move it to 5, which completes the run.
    if (list ? current < 0 : current >= queueSize) {
        complete();
        return false;
    }
    return true;
}

void ShopWriteRun::complete() {
    if (kind.stampsUpdateTime()) {
        try {
            // Stamps the time the run began, not the time it ended. If this write fails the run
            // counts as not completed, although its rows are already in the shop.
            SetParameter(Parameter::TargetUpdateTime, operations.runStartTime(), db);
        } catch (const SqlError& e) {
            operations.hidePanel(OperationState::TargetPanel);
            dialogs.showUnexpectedError(e.text());
            finish(false);
            return;
        }
    }
    operations.setCaption(OperationState::TargetPanel, kind.doneCaption());
    operations.hidePanel(OperationState::TargetPanel);
    finish(true);
}

void ShopWriteRun::endWithMessage(const QString& message) {
    // Callers may come here after the run has ended; without this check a second message would be
    // shown and panels of another operation could be hidden.
    if (!running)
        return;
    emit operations.stopTrayAnimation();
    // After a cancel the panels may belong to whatever the seller started since.
    if (!operation.cancelled())
        operations.hideBothPanels();
    dialogs.showError(kHintCaption, message);
    finish(false);
}

// For failures that arrive after the run ended: shows the message and touches neither panels nor
// state. False means the run is still going and the caller must handle the failure.
bool ShopWriteRun::lateFailure(const QString& message) {
    if (running)
        return false;
    dialogs.showError(kHintCaption, message);
    return true;
}

void ShopWriteRun::record(const ListRowKey& key, const std::function<void(int row)>& write) {
    if (!list)
        return;
    // While another operation holds the window (the refresh after a cancel) the list is being read
    // again: the row is written into the new list when that ends.
    if ((operation.cancelled() || !running) && operations.isBusy()) {
        // Held with the key rather than an index, because the row may stand elsewhere, or be gone,
        // once the list has been read again.
        heldWrites.append({key, write});
        return;
    }
    const int index = findRow(key);
    if (index >= 0)
        write(index);
}

void ShopWriteRun::listFollows(const RowWrite& row, const RowOutcome& outcome, bool skipped) {
    // The outcome is captured by value, since a held write can run long after the answer that
    // caused it has been handled.
    record(row.key, [this, outcome, skipped](int index) { kind.listFollows(*list, index, outcome, skipped); });
}

void ShopWriteRun::applyHeldRowWrites() {
    // Emptied before the writes run, so that a write held meanwhile goes into the fresh list and
    // does not disturb this loop. Rows no longer found are dropped.
    const QList<HeldWrite> writes = std::exchange(heldWrites, {});
    for (const HeldWrite& held : writes) {
        const int index = findRow(held.key);
        if (index >= 0)
            held.write(index);
    }
}

// Runs a step on the store and turns SqlError into the end of the run. After false the caller must
// return without scheduling anything, as finished() has already been emitted.
bool ShopWriteRun::storeStep(const std::function<void(const QSqlDatabase& db)>& step) {
    try {
        step(db);
        return true;
    } catch (const SqlError& e) {
        // Once cancelled or over, the panel may belong to another operation and is left alone.
        if (running && !operation.cancelled())
            operations.hidePanel(OperationState::TargetPanel);
        dialogs.showUnexpectedError(e.text());
        finish(false);
        return false;
    }
}

void ShopWriteRun::journalOutcome(const RowWrite& row, PushOutcome outcome, const QString& detail) {
    try {
        PushJournal::recordOutcome(db, row.key.journalEntry, outcome, detail);
    } catch (const SqlError& e) {
        // The failure itself is what the seller must see; the entry stays pending, which reads as
        // an unknown outcome.
        DebugLog::instance().append(QStringLiteral("push journal: ") + e.text());
    }
}

void ShopWriteRun::finish(bool completed) {
    // Several paths can report the end of the same run; the flag lets the first one through, so
    // finished() is emitted once for each run.
    if (!running)
        return;
    // Cleared before endSteps and the signal, so whoever reacts to them already sees the run as
    // over.
    running = false;
    if (endSteps)
        endSteps(completed);
    emit finished(completed);
}
