/*
 * Drives a run over the checked rows while its owner sends the requests. begin() opens the run and
 * its journal entry, each request is journalled before it goes out, and its answer is written to
 * the list row and to the store. goesOn() and rowForTick() then pick the next row from the check
 * marks as they stand, so a handled row must be unchecked or it is picked again. Store failures,
 * cancels and completion all lead to finish(), which emits the end once per run. Answers may still
 * arrive after that, so rows are found by key and not by position.
 */
#include "upload/CheckedRowRun.h"

#include "common/AppInfo.h"
#include "common/DebugLog.h"
#include "common/Dialogs.h"
#include "comparison/ComparisonModel.h"
#include "store/ParameterStore.h"
#include "store/SqlRun.h"
#include "taobao/OperationState.h"

#include <QMetaEnum>
#include <utility>

CheckedRowRun::CheckedRowRun(PushKind kind, OperationState& state, ComparisonModel& list, QSqlDatabase db,
                             QObject* parent)
    : QObject(parent), kind(kind), state(state), list(list), db(std::move(db)) {
    // A cancel hides the panel: from then on no row is sent, whoever takes or clears the cancel.
    connect(&state, &OperationState::panelHidden, this, [this](int panel) {
        // hideOwnPanels() raises `hidingOwnPanel` around its own hides. Without that test the run
        // would take its own closing of the panel for a cancel.
        if (running && panel == OperationState::TargetPanel && !hidingOwnPanel)
            interrupted = true;
    });
}

bool CheckedRowRun::canStart() const {
    return !state.isBusy() && !running && !state.isCountingDown();
}

bool CheckedRowRun::begin(const QString& caption, bool byPlan) {
    current = list.firstCheckedRow();
    if (current < 0 || !canStart())
        return false;
    // Fixed for the whole run: rows checked later do not change the total that the percentage is
    // based on.
    rowsTotal = int(list.checkedRows().size());
    rowsDone = 0;
    running = true;
    interrupted = false;
    heldWrites.clear();
    state.beginOperation(OperationState::TargetPanel, caption);
    // If this write fails, storeStep() has already hidden the panel, shown the message and emitted
    // finished(false) by the time begin() returns false.
    return storeStep([&](const QSqlDatabase& store) {
        journalRun = PushJournal::beginRun(store, kind, list.text(current, ComparisonRow::kCaption),
                                           byPlan ? PushStarter::Plan : PushStarter::Click, state.runStartTime());
    });
}

bool CheckedRowRun::sending(ListRowKey& key, const PushEntry& entry) {
    return storeStep([&](const QSqlDatabase& store) {
        key.journalEntry = PushJournal::recordSending(store, journalRun, entry);
    });
}

// `keys` and `entries` run in parallel and must have the same length. The first entry keeps callOf
// 0, and the later ones get its journal id: with three rows whose first entry is 41, the second
// and third carry callOf 41. A single row stays at 0.
bool CheckedRowRun::sendingCall(QList<ListRowKey*> keys, QList<PushEntry> entries) {
    return storeStep([&](const QSqlDatabase& store) {
        Transaction transaction(store);
        qint64 callOf = 0;
        for (qsizetype i = 0; i < keys.size(); ++i) {
            entries[i].callOf = callOf;
            keys[i]->journalEntry = PushJournal::recordSending(store, journalRun, entries[i]);
            if (i == 0 && keys.size() > 1)
                callOf = keys[i]->journalEntry;
        }
        // A SqlError in any row leaves before this commit, and storeStep() then returns false, so
        // the caller must not send the call.
        transaction.commit();
    });
}

bool CheckedRowRun::answeredRows(const QList<ListRowKey>& keys,
                                 const std::function<void(const QSqlDatabase& db)>& storeUpdate) {
    return storeStep([&](const QSqlDatabase& store) {
        Transaction transaction(store);
        storeUpdate(store);
        for (const ListRowKey& key : keys)
            PushJournal::recordOutcome(store, key.journalEntry, PushOutcome::Ok, QString());
        transaction.commit();
    });
}

bool CheckedRowRun::answered(const ListRowKey& key, const std::function<void(const QSqlDatabase& db)>& storeUpdate) {
    // This also works for an answer that comes after a cancel, since storeStep() does not ask
    // whether the run is going. True therefore means "stored", not "send the next row"; goesOn()
    // decides that.
    return storeStep([&](const QSqlDatabase& store) {
        Transaction transaction(store);
        storeUpdate(store);
        PushJournal::recordOutcome(store, key.journalEntry, PushOutcome::Ok, QString());
        transaction.commit();
    });
}

void CheckedRowRun::failed(const ListRowKey& key, const QString& errorText) {
    journalOutcome(key, PushOutcome::Error, errorText);
}

void CheckedRowRun::unknownOutcome(const ListRowKey& key, const QString& detail) {
    journalOutcome(key, PushOutcome::Unknown, detail);
}

void CheckedRowRun::transportFailed(const ListRowKey& key, QNetworkReply::NetworkError error) {
    // With a refused connection or an unknown host no request was delivered, so the row is a plain
    // error. Other network errors, a timeout for example, may strike after the shop has acted, so
    // they are journalled as unknown.
    const bool neverSent = error == QNetworkReply::ConnectionRefusedError || error == QNetworkReply::HostNotFoundError;
    const QString detail = QStringLiteral("网络错误 ") +
                           QString::fromLatin1(QMetaEnum::fromType<QNetworkReply::NetworkError>().valueToKey(error));
    journalOutcome(key, neverSent ? PushOutcome::Error : PushOutcome::Unknown, detail);
}

// Unlike storeStep(), a journal failure here neither shows a message nor ends the run.
void CheckedRowRun::journalOutcome(const ListRowKey& key, PushOutcome outcome, const QString& detail) {
    try {
        PushJournal::recordOutcome(db, key.journalEntry, outcome, detail);
    } catch (const SqlError& e) {
        // The failure itself is what the seller must see; the entry stays pending, which reads as
        // an unknown outcome.
        DebugLog::instance().append(QStringLiteral("push journal: ") + e.text());
    }
}

PushEntry CheckedRowRun::entryOf(int row) const {
    PushEntry entry;
    entry.numIid = list.text(row, ComparisonRow::NumIid);
    entry.skuId = list.text(row, ComparisonRow::SkuId);
    entry.properties = list.text(row, ComparisonRow::SkuProperties);
    const QString skuCode = list.text(row, ComparisonRow::OuterIdSku);
    // The SKU's own merchant code wins; the item's code stands in when the SKU has none.
    entry.outerId = skuCode.isEmpty() ? list.text(row, ComparisonRow::OuterId) : skuCode;
    return entry;
}

int CheckedRowRun::percentDone() const {
    return ProgressPercent(rowsDone, rowsTotal);
}

ListRowKey CheckedRowRun::keyOf(int row) const {
    return {list.row(row).uniqid(), list.text(row, ComparisonRow::NumIid), row};
}

int CheckedRowRun::findRow(const ListRowKey& key) const {
    auto matches = [&](int i) {
        return list.row(i).uniqid() == key.uniqid && list.text(i, ComparisonRow::NumIid) == key.numIid;
    };
    // The remembered position is only a first guess. It must be in range and match both ids,
    // because a list read again may hold another row there; otherwise the whole list is searched.
    if (key.row >= 0 && key.row < list.rowCount() && matches(key.row))
        return key.row;
    for (int i = 0; i < list.rowCount(); ++i) {
        if (matches(i))
            return i;
    }
    return -1;
}

void CheckedRowRun::record(const ListRowKey& key, const std::function<void(int row)>& write) {
    // While another operation holds the window (the refresh after a cancel) the list is being read
    // again: the row is written into the new list when that ends.
    if ((interrupted || !running) && state.isBusy()) {
        heldWrites.append({key, write});
        return;
    }
    const int index = findRow(key);
    if (index >= 0)
        write(index);
}

void CheckedRowRun::applyHeldRowWrites() {
    // The member is emptied before the writes run, so nothing is applied twice. Each row is looked
    // up now, in the new list, and a write whose row is gone is dropped.
    const QList<HeldWrite> writes = std::exchange(heldWrites, {});
    for (const HeldWrite& held : writes) {
        const int index = findRow(held.key);
        if (index >= 0)
            held.write(index);
    }
}

bool CheckedRowRun::storeStep(const std::function<void(const QSqlDatabase& db)>& step) {
    try {
        step(db);
        return true;
    } catch (const SqlError& e) {
        // After a cancel or the end of the run the panel may belong to another operation, so it is
        // left alone. The message and end() follow in either case; end() does nothing when no run
        // is going.
        if (running && !interrupted)
            hideOwnPanels();
        showUnexpectedError(e.text());
        end();
        return false;
    }
}

bool CheckedRowRun::lateFailure(const QString& message) {
    if (running)
        return false;
    showError(kHintCaption, message);
    return true;
}

QString CheckedRowRun::showProgress(const QString& prefix) {
    const QString caption = prefix + QString::number(percentDone()) + QStringLiteral("%)");
    state.setCaption(OperationState::TargetPanel, caption);
    return caption;
}

bool CheckedRowRun::goesOn(const QString& doneCaption, int rowsAnswered) {
    if (!running)
        return false;
    if (interrupted) {
        // What the pacing tick would have done with the cancel, unless another operation owns it now.
        if (!state.isBusy())
            state.takeCancel();
        end();
        return false;
    }
    current = list.firstCheckedRow();
    if (current < 0) {
        complete(doneCaption);
        return false;
    }
    // Counted only when the run continues. With 4 rows at the start, the first answer makes it 1
    // of 4, and the next caption shows 25%.
    rowsDone += rowsAnswered;
    return true;
}

int CheckedRowRun::rowForTick(const QString& doneCaption) {
    if (!running)
        return -1;
    // A new operation cleared the pending cancel before this tick: the cancel still counts.
    if (interrupted) {
        end();
        return -1;
    }
    // Rows checked or unchecked by hand meanwhile count as they stand now.
    if (current < 0 || current >= list.rowCount() || !list.isChecked(current))
        current = list.firstCheckedRow();
    if (current < 0) {
        complete(doneCaption);
        return -1;
    }
    return current;
}

void CheckedRowRun::complete(const QString& caption) {
    try {
        // Written before the run is reported as completed: if it fails, the run ends as not
        // completed although no checked row is left.
        SetParameter(Parameter::TargetUpdateTime, state.runStartTime(), db);
    } catch (const SqlError& e) {
        hideOwnPanels();
        showUnexpectedError(e.text());
        finish(false);
        return;
    }
    state.setCaption(OperationState::TargetPanel, caption);
    hideOwnPanels();
    finish(true);
}

void CheckedRowRun::hideOwnPanels(bool both) {
    // The flag covers just the hide call, so the handler connected in the constructor has to run
    // within it, as a direct connection does.
    hidingOwnPanel = true;
    if (both)
        state.hideBothPanels();
    else
        state.hidePanel(OperationState::TargetPanel);
    hidingOwnPanel = false;
}

void CheckedRowRun::end() {
    finish(false);
}

void CheckedRowRun::finish(bool completed) {
    if (!running)
        return;
    // Cleared before the signal, so a slot that asks canStart() no longer finds this run in the
    // way, and a second finish() does nothing.
    running = false;
    interrupted = false;
    emit finished(completed);
}
