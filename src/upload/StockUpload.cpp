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

const QString kItemAnswer = AnswerElementName(kQuantityUpdateMethod);
const QString kSkusAnswer = AnswerElementName(kSkusQuantityUpdateMethod);
} // namespace

QString UnknownOutcomeText(const QString& numIid, const QStringList& skuIds) {
    QString item = QStringLiteral("商品数字ID ") + numIid;
    if (skuIds.size() == 1 && !skuIds.first().isEmpty())
        item += QStringLiteral(", SKUID ") + skuIds.first();
    else if (skuIds.size() > 1)
        item += QStringLiteral(" 的 %1 个SKU(SKUID %2)").arg(skuIds.size()).arg(skuIds.join(u','));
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
    handlers.response = [this](const QString& answer, const QVariant& context) { callAnswered(answer, context); };
    // Only the call's own answer counts as accepted: a proxy's page or a broken body without
    // "<error_response>" must not mark a row as pushed.
    handlers.acceptsAnswer = [this](const QString& text) { return IsWellFormedAnswer(text, expectedAnswer); };
    handlers.platformError = [this](const QString& errorText, const QVariant& context) {
        for (const SentRow& row : context.value<SentCall>().rows)
            run->failed(row.key, errorText);
        return false;
    };
    handlers.transportError = [this](QNetworkReply::NetworkError error, const QVariant& context) {
        return callFailed(error, context);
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
    // Row numbers of the item index go stale with any change to the list's rows.
    connect(&list, &QAbstractItemModel::modelReset, this, [this] { rowsOfItems.reset(); });
    connect(&list, &QAbstractItemModel::layoutChanged, this, [this] { rowsOfItems.reset(); });
    connect(&list, &QAbstractItemModel::rowsRemoved, this, [this] { rowsOfItems.reset(); });
    connect(&list, &QAbstractItemModel::rowsInserted, this, [this] { rowsOfItems.reset(); });
}

const ItemRows& StockUpload::itemRows() {
    if (!rowsOfItems)
        rowsOfItems.emplace(list);
    return *rowsOfItems;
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
    sendCallFrom(run->currentRow());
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
    const StockPushPreview preview = PreviewStockPush(list, incremental, StockReserve(), options.stockByItem());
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

void StockUpload::sendCallFrom(int first) {
    SentCall call;
    for (int index : itemRows().callOf(first, options.stockByItem()))
        call.rows << rowToSend(index);
    call.bySkus = call.rows.size() > 1;
    QList<ListRowKey*> keys;
    QList<PushEntry> entries;
    for (SentRow& row : call.rows) {
        PushEntry entry = run->entryOf(row.key.row);
        entry.oldValue = QString::number(row.targetQuantity);
        entry.newValue = QString::number(row.sourceQuantity);
        entry.mode = row.mode;
        keys << &row.key;
        entries << entry;
    }
    if (!run->sendingCall(keys, entries))
        return;
    const SentRow& head = call.rows.first();
    const QString type = QStringLiteral("type=") + QString::number(head.mode + 1);
    QString method = kQuantityUpdateMethod;
    QStringList lines{QStringLiteral("num_iid=") + head.key.numIid};
    if (call.bySkus) {
        method = kSkusQuantityUpdateMethod;
        QStringList pairs;
        for (const SentRow& row : call.rows)
            pairs << row.skuId + u':' + QString::number(row.sourceQuantity);
        lines << QStringLiteral("skuid_quantities=") + pairs.join(u';') << type;
    } else {
        lines << QStringLiteral("quantity=") + QString::number(head.sourceQuantity) << type;
        // An item without SKUs is updated as a whole.
        if (!head.skuId.isEmpty())
            lines << QStringLiteral("sku_id=") + head.skuId;
    }
    expectedAnswer = AnswerElementName(method);
    // A full write sets the stock and may safely arrive twice; an increment must arrive at most once.
    chain->send(method, lines, QVariant::fromValue(call),
                call.incremental() ? Delivery::AtMostOnce : Delivery::Repeatable);
}

void StockUpload::sendNextRow() {
    const int row = run->rowForTick(kStockUploadDoneCaption);
    if (row < 0)
        return;
    const QString caption = run->showProgress(QStringLiteral("正在上传最新库存数量到目标店铺...("));
    emit trayHintChanged(QStringLiteral("同步计划状态:执行中...(") + app.currentUserName + QStringLiteral(")\r\n") +
                         caption);
    sendCallFrom(row);
}

void StockUpload::writeRow(int index, const QString& quantity) {
    list.uncheck(index);
    list.setTargetQuantity(index, quantity);
}

void StockUpload::callAnswered(const QString& answer, const QVariant& context) {
    const SentCall call = context.value<SentCall>();
    if (call.bySkus) {
        skusAnswered(answer, call);
        return;
    }
    const SentRow& sent = call.rows.first();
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

// Each row takes the quantity the answer gives for its SKU. In full mode that must be the quantity
// sent; in incremental mode it is the shop's new total. A row the answer leaves out, or contradicts,
// is not recorded as pushed: it stays checked and the run ends. An increment the answer leaves out
// may have been added all the same: the seller is told to check it before pushing again.
void StockUpload::skusAnswered(const QString& answer, const SentCall& call) {
    const QHash<QString, qint64> quantities = SkuQuantitiesOfAnswer(answer).value_or(QHash<QString, qint64>());
    QList<ListRowKey> accepted;
    QList<std::pair<qint64, qint64>> stored; // Uniqid, quantity
    QStringList disagreeing;
    QStringList unknownSkus;
    for (const SentRow& sent : call.rows) {
        const std::optional<qint64> answered =
            quantities.contains(sent.skuId) ? std::optional<qint64>(quantities.value(sent.skuId)) : std::nullopt;
        if (!answered && sent.mode == 1) {
            run->unknownOutcome(sent.key, QStringLiteral("店铺应答中没有该SKU的库存"));
            unknownSkus << sent.skuId;
            continue;
        }
        const bool agrees = answered && (sent.mode == 1 || *answered == sent.sourceQuantity);
        if (!agrees) {
            const QString got = answered ? QString::number(*answered) : QStringLiteral("无");
            run->failed(sent.key, QStringLiteral("店铺应答的库存为 ") + got);
            disagreeing << QStringLiteral("商品数字ID %1, SKUID %2: 发送 %3, 应答 %4")
                               .arg(sent.key.numIid, sent.skuId)
                               .arg(sent.sourceQuantity)
                               .arg(got);
            continue;
        }
        const QString text = QString::number(*answered);
        run->record(sent.key, [this, text](int row) { writeRow(row, text); });
        accepted << sent.key;
        stored.append({sent.key.uniqid, *answered});
    }
    const bool incremental = call.incremental();
    const bool saved = run->answeredRows(accepted, [&](const QSqlDatabase& db) {
        const QString sql = incremental ? QStringLiteral("update TB_Object set bCheck=0,num=? where Uniqid=?")
                                        : QStringLiteral("update TB_Object set num=? where Uniqid=?");
        for (const auto& [uniqid, quantity] : stored)
            runSql(db, sql, {quantity, uniqid});
    });
    if (!saved)
        return;
    if (!unknownSkus.isEmpty()) {
        endWithMessage(UnknownOutcomeText(call.rows.first().key.numIid, unknownSkus));
        return;
    }
    if (!disagreeing.isEmpty()) {
        endWithMessage(kStockDisagreementText + disagreeing.join(QStringLiteral("\r\n")));
        return;
    }
    if (run->goesOn(kStockUploadDoneCaption, int(call.rows.size())))
        chain->scheduleNextStep();
}

void StockUpload::endWithMessage(const QString& message) {
    if (!run->active())
        return;
    emit state.stopTrayAnimation();
    if (!run->wasInterrupted())
        run->hideOwnPanels(true);
    showError(kHintCaption, message);
    run->end();
}

bool StockUpload::callFailed(QNetworkReply::NetworkError error, const QVariant& context) {
    const SentCall call = context.value<SentCall>();
    for (const SentRow& row : call.rows)
        run->transportFailed(row.key, error);
    if (!run->active() || !call.incremental() || neverSent(error))
        return false;
    // The shop may have added the quantities before the answer was lost: sending them again could
    // add them twice, so the seller checks the stock first.
    emit state.stopTrayAnimation();
    // After a cancel the panels may belong to whatever the user started since.
    if (!run->wasInterrupted())
        run->hideOwnPanels(true);
    QStringList skuIds;
    for (const SentRow& row : call.rows)
        skuIds << row.skuId;
    showError(kHintCaption, UnknownOutcomeText(call.rows.first().key.numIid, skuIds));
    run->end();
    return true;
}
