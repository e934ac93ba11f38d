#include "upload/StockUpload.h"

#include "common/AppInfo.h"
#include "common/Dialogs.h"
#include "comparison/ComparisonModel.h"
#include "comparison/ComparisonOptions.h"
#include "store/ParameterStore.h"
#include "store/SqlRun.h"
#include "taobao/ApiTexts.h"
#include "taobao/ResponseParsing.h"

#include <QPointer>
#include <utility>

namespace {
const QString kQuantityMethod = QStringLiteral("taobao.item.quantity.update");

ApiFlowSettings uploadFlow() {
    ApiFlowSettings settings;
    settings.panel = OperationState::TargetPanel;
    settings.retryFlow = OperationState::StockUploadFlow;
    settings.failureText = kStockUploadFailureText;
    settings.platformErrors = PlatformErrorPolicy::Retry;
    settings.transportErrors = TransportErrorPolicy::Retry;
    settings.session = SessionRule::Always;
    settings.order = ParameterOrder::Sorted;
    settings.pacing = Pacing::Source;
    return settings;
}

// The connection was never made, so the request cannot have reached the shop.
bool neverSent(QNetworkReply::NetworkError error) {
    return error == QNetworkReply::ConnectionRefusedError || error == QNetworkReply::HostNotFoundError;
}

// Only the call's own answer counts as accepted: a proxy's page or a broken body without
// "<error_response>" must not mark a row as pushed.
bool isQuantityAnswer(const QString& text) {
    return FlattenXml(text).value(0).startsWith(QLatin1String("<item_quantity_update_response>="));
}
} // namespace

QString UnknownOutcomeText(const QString& numIid, const QString& skuId) {
    QString item = QStringLiteral("商品数字ID ") + numIid;
    if (!skuId.isEmpty())
        item += QStringLiteral(", SKUID ") + skuId;
    return QStringLiteral("上传库存中断:") + item +
           QStringLiteral(
               " 的增量库存更新已发出,但没有收到淘宝的应答,库存可能已经累加.\r\n"
               "为避免重复累加,上传已停止,该宝贝仍保持勾选.请先到店铺核对该宝贝的库存,再重新上传.");
}

StockUpload::StockUpload(TaobaoSession& app, OperationState& state, QSqlDatabase db, ComparisonModel& list,
                         const ComparisonOptions& options, QObject* parent)
    : QObject(parent), app(app), state(state), db(std::move(db)), list(list), options(options) {
    chain = new ApiRequestChain(app, state, uploadFlow(), this);
    ApiFlowHandlers handlers;
    handlers.response = [this](const QString&, const QVariant& context) { rowAnswered(context); };
    handlers.acceptsAnswer = isQuantityAnswer;
    handlers.transportError = [this](QNetworkReply::NetworkError error, const QVariant& context) {
        return rowFailed(error, context);
    };
    handlers.step = [this] { sendNextRow(); };
    handlers.ended = [this](ChainEnd) { endRun(false); };
    chain->setHandlers(std::move(handlers));

    // The countdown resumes the run through here rather than straight through the chain: a run
    // cancelled during its countdown must not come back, even when its pending cancel was cleared
    // meanwhile (the refresh the user starts after a cancel begins a new operation, which clears it).
    QPointer<StockUpload> self(this);
    state.setFlowResume(OperationState::StockUploadFlow, {[self] {
                                                              if (self)
                                                                  self->resumeAfterCountdown();
                                                          },
                                                          [self] {
                                                              if (self)
                                                                  self->endRun(false);
                                                          }});

    // A cancel hides the panel: from then on no row is sent, whoever takes or clears the cancel.
    connect(&state, &OperationState::panelHidden, this, [this](int panel) {
        if (active && panel == OperationState::TargetPanel && !hidingOwnPanel)
            interrupted = true;
    });
}

void StockUpload::resumeAfterCountdown() {
    if (!active)
        return;
    if (interrupted) {
        // The countdown has just shown the panel again.
        hideOwnPanels(false);
        endRun(false);
        return;
    }
    chain->scheduleNextStep();
}

int StockUpload::firstCheckedRow() const {
    return list.firstCheckedRow();
}

bool StockUpload::start(bool unattended) {
    if (state.isBusy() || active || state.isCountingDown())
        return false;
    const int first = firstCheckedRow();
    if (first < 0) {
        if (unattended)
            emit nothingToUpload();
        else
            showWarning(kNoCheckedRowWarning);
        return false;
    }
    if (!unattended && !askYesNo(kStockUploadQuestion))
        return false;
    // The question's own event loop may have let the list change.
    currentRow = firstCheckedRow();
    if (currentRow < 0 || state.isBusy())
        return false;
    rowsTotal = int(list.checkedRows().size());
    rowsDone = 0;
    active = true;
    interrupted = false;
    heldWrites.clear();
    state.beginOperation(OperationState::TargetPanel, QStringLiteral("店铺:") +
                                                          list.text(currentRow, ComparisonRow::kCaption) +
                                                          QStringLiteral("\r\n正在上传最新库存...(0%)"));
    emit started();
    sendQuantity(rowToSend(currentRow));
    return true;
}

SentRow StockUpload::rowToSend(int index) const {
    const ComparisonRow& r = list.row(index);
    SentRow sent;
    sent.uniqid = r.uniqid();
    sent.numIid = r.text(ComparisonRow::NumIid);
    sent.skuId = r.text(ComparisonRow::SkuId);
    sent.targetQuantity = r.targetQuantity();
    sent.sourceQuantity = r.sourceQuantity();
    sent.mode = options.stockMode();
    sent.row = index;
    return sent;
}

void StockUpload::sendQuantity(const SentRow& row) {
    QStringList lines{QStringLiteral("num_iid=") + row.numIid,
                      QStringLiteral("quantity=") + QString::number(row.sourceQuantity),
                      QStringLiteral("type=") + QString::number(row.mode + 1)};
    // An item without SKUs is updated as a whole.
    if (!row.skuId.isEmpty())
        lines << QStringLiteral("sku_id=") + row.skuId;
    // A full write sets the stock and may safely arrive twice; an increment must arrive at most once.
    chain->send(kQuantityMethod, lines, QVariant::fromValue(row),
                row.mode == 1 ? Delivery::AtMostOnce : Delivery::Repeatable);
}

QString StockUpload::progressCaption() const {
    return QStringLiteral("正在上传最新库存数量到目标店铺...(") +
           QString::number(ProgressPercent(rowsDone, rowsTotal)) + QStringLiteral("%)");
}

void StockUpload::sendNextRow() {
    if (!active)
        return;
    // A new operation cleared the pending cancel before this tick: the cancel still counts.
    if (interrupted) {
        endRun(false);
        return;
    }
    // Rows checked or unchecked by hand meanwhile count as they stand now.
    if (currentRow < 0 || currentRow >= list.rowCount() || !list.isChecked(currentRow))
        currentRow = firstCheckedRow();
    if (currentRow < 0) {
        completeRun();
        return;
    }
    const QString caption = progressCaption();
    state.setCaption(OperationState::TargetPanel, caption);
    const QString account = app.currentUserName;
    emit trayHintChanged(QStringLiteral("同步计划状态:执行中...(") + account + QStringLiteral(")\r\n") +
                         caption);
    sendQuantity(rowToSend(currentRow));
}

int StockUpload::findRow(const SentRow& sent) const {
    auto matches = [&](int i) {
        return list.row(i).uniqid() == sent.uniqid && list.text(i, ComparisonRow::NumIid) == sent.numIid;
    };
    if (sent.row >= 0 && sent.row < list.rowCount() && matches(sent.row))
        return sent.row;
    for (int i = 0; i < list.rowCount(); ++i) {
        if (matches(i))
            return i;
    }
    return -1;
}

void StockUpload::writeRow(int index, const QString& quantity) {
    list.uncheck(index);
    list.setTargetQuantity(index, quantity);
}

void StockUpload::rowAnswered(const QVariant& context) {
    const SentRow sent = context.value<SentRow>();
    const bool incremental = sent.mode == 1;
    const qint64 quantity = incremental ? sent.targetQuantity + sent.sourceQuantity : sent.sourceQuantity;
    const QString quantityText = QString::number(quantity);

    // While another operation holds the window (the refresh after a cancel) the list is being
    // read again: the row is written into the new list when that ends.
    if ((interrupted || !active) && state.isBusy()) {
        heldWrites.append({sent, quantityText});
    } else {
        const int index = findRow(sent);
        if (index >= 0)
            writeRow(index, quantityText);
    }
    try {
        if (incremental)
            runSql(db, QStringLiteral("update TB_Object set bCheck=0,num=? where Uniqid=?"),
                   {quantity, sent.uniqid});
        else
            runSql(db, QStringLiteral("update TB_Object set num=? where Uniqid=?"), {quantity, sent.uniqid});
    } catch (const SqlError& e) {
        if (active && !interrupted)
            hideOwnPanels(false);
        showUnexpectedError(e.text());
        endRun(false);
        return;
    }

    if (!active)
        return;
    if (interrupted) {
        // What the pacing tick would have done with the cancel, unless another operation owns it now.
        if (!state.isBusy())
            state.takeCancel();
        endRun(false);
        return;
    }
    currentRow = firstCheckedRow();
    if (currentRow < 0) {
        completeRun();
        return;
    }
    ++rowsDone;
    chain->scheduleNextStep();
}

bool StockUpload::rowFailed(QNetworkReply::NetworkError error, const QVariant& context) {
    const SentRow sent = context.value<SentRow>();
    if (!active || sent.mode != 1 || neverSent(error))
        return false;
    // The shop may have added the quantity before the answer was lost: sending it again could add
    // it twice, so the seller checks the stock first.
    emit state.stopTrayAnimation();
    // After a cancel the panels may belong to whatever the user started since.
    if (!interrupted)
        hideOwnPanels(true);
    showError(kHintCaption, UnknownOutcomeText(sent.numIid, sent.skuId));
    endRun(false);
    return true;
}

void StockUpload::completeRun() {
    try {
        SetParameter(Parameter::TargetUpdateTime, state.runStartTime(), db);
    } catch (const SqlError& e) {
        hideOwnPanels(false);
        showUnexpectedError(e.text());
        endRun(false);
        return;
    }
    state.setCaption(OperationState::TargetPanel, kStockUploadDoneCaption);
    hideOwnPanels(false);
    endRun(true);
}

void StockUpload::hideOwnPanels(bool both) {
    hidingOwnPanel = true;
    if (both)
        state.hideBothPanels();
    else
        state.hidePanel(OperationState::TargetPanel);
    hidingOwnPanel = false;
}

void StockUpload::endRun(bool completed) {
    if (!active)
        return;
    active = false;
    interrupted = false;
    emit finished(completed);
}

void StockUpload::applyHeldRowWrites() {
    const QList<HeldWrite> writes = std::exchange(heldWrites, {});
    for (const HeldWrite& w : writes) {
        const int index = findRow(w.row);
        if (index >= 0)
            writeRow(index, w.quantity);
    }
}
