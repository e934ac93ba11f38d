#include "upload/StockUpload.h"

#include "common/AppInfo.h"
#include "common/Dialogs.h"
#include "comparison/ComparisonModel.h"
#include "comparison/ComparisonOptions.h"
#include "comparison/ComparisonRefresh.h"
#include "downloads/DataCompleteness.h"
#include "store/SqlRun.h"
#include "taobao/ApiTexts.h"
#include "taobao/ResponseParsing.h"
#include "upload/MassChangeGuard.h"
#include "upload/StockPushPreview.h"

#include <QPointer>
#include <utility>

namespace {

ApiFlowSettings uploadFlow() {
    ApiFlowSettings settings =
        ShopWriteFlow(kStockUploadFailureText, PlatformErrorPolicy::Retry, TransportErrorPolicy::Retry);
    settings.retryFlow = OperationState::StockUploadFlow;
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
    : QObject(parent), app(app), state(state), list(list), options(options), db(db) {
    run = new CheckedRowRun(PushKind::Stock, state, list, std::move(db), this);
    connect(run, &CheckedRowRun::finished, this, &StockUpload::finished);
    chain = new ApiRequestChain(app, state, uploadFlow(), this);
    ApiFlowHandlers handlers;
    handlers.response = [this](const QString&, const QVariant& context) { rowAnswered(context); };
    handlers.acceptsAnswer = isQuantityAnswer;
    handlers.platformError = [this](const QString& errorText, const QVariant& context) {
        run->failed(context.value<SentRow>().key, errorText);
        return false;
    };
    handlers.transportError = [this](QNetworkReply::NetworkError error, const QVariant& context) {
        return rowFailed(error, context);
    };
    handlers.step = [this] { sendNextRow(); };
    handlers.ended = [this](ChainEnd) { run->end(); };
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
                                                                  self->run->end();
                                                          }});
}

void StockUpload::resumeAfterCountdown() {
    if (!run->active())
        return;
    if (run->wasInterrupted()) {
        // The countdown has just shown the panel again.
        run->hideOwnPanels();
        run->end();
        return;
    }
    chain->scheduleNextStep();
}

bool StockUpload::start(bool unattended) {
    if (!run->canStart())
        return false;
    if (list.firstCheckedRow() < 0) {
        if (unattended)
            emit nothingToUpload();
        else
            showWarning(kNoCheckedRowWarning);
        return false;
    }
    QString reasons;
    try {
        reasons = massChangeReasons();
    } catch (const SqlError& e) {
        showUnexpectedError(e.text());
        return false;
    }
    if (!reasons.isEmpty() && unattended) {
        emit refusedByGuard(reasons);
        showError(kHintCaption, kMassChangeHalt + reasons);
        return false;
    }
    if (!reasons.isEmpty() && !askYesNo(reasons + kMassChangeQuestion, DialogIcon::Warning))
        return false;
    if (reasons.isEmpty() && !unattended && !askYesNo(kStockUploadQuestion))
        return false;
    // The question's own event loop may have let the list change.
    const int first = list.firstCheckedRow();
    if (first < 0 || !run->begin(QStringLiteral("店铺:") + list.text(first, ComparisonRow::kCaption) +
                                 QStringLiteral("\r\n正在上传最新库存...(0%)"),
                                 unattended))
        return false;
    emit started();
    sendQuantity(rowToSend(run->currentRow()));
    return true;
}

SentRow StockUpload::rowToSend(int index) const {
    const ComparisonRow& r = list.row(index);
    SentRow sent;
    sent.key = run->keyOf(index);
    sent.skuId = r.text(ComparisonRow::SkuId);
    sent.targetQuantity = r.targetQuantity();
    sent.mode = options.stockMode();
    sent.sourceQuantity = QuantityToSend(r.sourceQuantity(), sent.mode == 1, StockReserve());
    return sent;
}

QString StockUpload::massChangeReasons() const {
    const bool incremental = options.stockMode() == 1;
    const StockPushPreview preview = PreviewStockPush(list, incremental, StockReserve());
    MassChangeFigures figures;
    figures.changing = preview.calls.size();
    figures.goingToZero = preview.goingToZero;
    figures.sourceIncomplete = IsDataIncomplete(ItemTable::Source, db);
    // Every pair of the account, whatever the view shows.
    ComparisonSettings everyPair = options.settings(app.currentUserName, {});
    everyPair.view = ViewMode::All;
    figures.paired = ComparisonRefresh::countRows(db, everyPair);
    return MassChangeReasons(figures, MassChangeLimits::fromSettings());
}

void StockUpload::sendQuantity(SentRow row) {
    PushEntry entry = run->entryOf(row.key.row);
    entry.oldValue = QString::number(row.targetQuantity);
    entry.newValue = QString::number(row.sourceQuantity);
    entry.mode = row.mode;
    if (!run->sending(row.key, entry))
        return;
    QStringList lines{QStringLiteral("num_iid=") + row.key.numIid,
                      QStringLiteral("quantity=") + QString::number(row.sourceQuantity),
                      QStringLiteral("type=") + QString::number(row.mode + 1)};
    // An item without SKUs is updated as a whole.
    if (!row.skuId.isEmpty())
        lines << QStringLiteral("sku_id=") + row.skuId;
    // A full write sets the stock and may safely arrive twice; an increment must arrive at most once.
    chain->send(kQuantityUpdateMethod, lines, QVariant::fromValue(row),
                row.mode == 1 ? Delivery::AtMostOnce : Delivery::Repeatable);
}

void StockUpload::sendNextRow() {
    const int row = run->rowForTick(kStockUploadDoneCaption);
    if (row < 0)
        return;
    const QString caption = run->showProgress(QStringLiteral("正在上传最新库存数量到目标店铺...("));
    emit trayHintChanged(QStringLiteral("同步计划状态:执行中...(") + app.currentUserName + QStringLiteral(")\r\n") +
                         caption);
    sendQuantity(rowToSend(row));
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
    run->record(sent.key, [this, quantityText](int row) { writeRow(row, quantityText); });
    const bool stored = run->answered(sent.key, [&](const QSqlDatabase& db) {
        if (incremental)
            runSql(db, QStringLiteral("update TB_Object set bCheck=0,num=? where Uniqid=?"), {quantity, sent.key.uniqid});
        else
            runSql(db, QStringLiteral("update TB_Object set num=? where Uniqid=?"), {quantity, sent.key.uniqid});
    });
    if (stored && run->goesOn(kStockUploadDoneCaption))
        chain->scheduleNextStep();
}

bool StockUpload::rowFailed(QNetworkReply::NetworkError error, const QVariant& context) {
    const SentRow sent = context.value<SentRow>();
    run->transportFailed(sent.key, error);
    if (!run->active() || sent.mode != 1 || neverSent(error))
        return false;
    // The shop may have added the quantity before the answer was lost: sending it again could add
    // it twice, so the seller checks the stock first.
    emit state.stopTrayAnimation();
    // After a cancel the panels may belong to whatever the user started since.
    if (!run->wasInterrupted())
        run->hideOwnPanels(true);
    showError(kHintCaption, UnknownOutcomeText(sent.key.numIid, sent.skuId));
    run->end();
    return true;
}
