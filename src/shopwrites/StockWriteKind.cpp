#include "shopwrites/StockWriteKind.h"

#include "comparison/ComparisonModel.h"
#include "shopwrites/MassChangeGuard.h"
#include "shopwrites/StockPushPreview.h"
#include "store/SqlRun.h"
#include "taobao/ApiTexts.h"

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

StockWriteKind::StockWriteKind(ComparisonModel& list, const ComparisonOptions& options)
    : list(list), options(options) {}

ApiFlowSettings StockWriteKind::flow() const {
    ApiFlowSettings settings =
        ShopWriteFlow(kStockUploadFailureText, PlatformErrorPolicy::Retry, TransportErrorPolicy::Retry);
    settings.retryFlow = OperationState::StockUploadFlow;
    return settings;
}

QString StockWriteKind::progressPrefix() const {
    return QStringLiteral("正在上传最新库存数量到目标店铺...(");
}

QString StockWriteKind::doneCaption() const {
    return kStockUploadDoneCaption;
}

void StockWriteKind::runBegins() {
    mode = options.stockMode();
    byItem = options.stockByItem();
    reserve = StockReserve();
}

const ItemRows& StockWriteKind::itemRows() {
    if (!rowsOfItems)
        rowsOfItems.emplace(list);
    return *rowsOfItems;
}

ShopCall StockWriteKind::callAt(int first) {
    ShopCall call;
    for (int index : itemRows().callOf(first, byItem)) {
        RowWrite row = ListRowWrite(list, index);
        const ComparisonRow& r = list.row(index);
        row.entry.oldValue = QString::number(r.targetQuantity());
        row.entry.newValue =
            QString::number(QuantityToSend(r.sourceQuantity(), mode == StockMode::Incremental, reserve));
        row.entry.mode = mode;
        call.rows << row;
    }
    const PushEntry& head = call.rows.first().entry;
    const QString type = QStringLiteral("type=") + (mode == StockMode::Incremental ? u'2' : u'1');
    call.lines = QStringList{QStringLiteral("num_iid=") + head.numIid};
    if (call.rows.size() > 1) {
        call.method = kSkusQuantityUpdateMethod;
        QStringList pairs;
        for (const RowWrite& row : call.rows)
            pairs << row.entry.skuId + u':' + row.entry.newValue;
        call.lines << QStringLiteral("skuid_quantities=") + pairs.join(u';') << type;
    } else {
        call.method = kQuantityUpdateMethod;
        call.lines << QStringLiteral("quantity=") + head.newValue << type;
        // An item without SKUs is updated as a whole.
        if (!head.skuId.isEmpty())
            call.lines << QStringLiteral("sku_id=") + head.skuId;
    }
    // A full write sets the stock and may safely arrive twice; an increment must arrive at most once.
    call.delivery = mode == StockMode::Incremental ? Delivery::AtMostOnce : Delivery::Repeatable;
    return call;
}

AnswerReading StockWriteKind::readAnswer(const QString& answer, const ShopCall& call) {
    if (call.method == kSkusQuantityUpdateMethod)
        return readSkusAnswer(answer, call);
    const PushEntry& sent = call.rows.first().entry;
    const qint64 quantity = sent.mode == StockMode::Incremental
                                ? sent.oldValue.toLongLong() + sent.newValue.toLongLong()
                                : sent.newValue.toLongLong();
    return {{RowOutcome{RowVerdict::Confirmed, QString::number(quantity), {}}}, {}};
}

// Each row takes the quantity the answer gives for its SKU. In full mode that must be the quantity
// sent; in incremental mode it is the shop's new total. A row the answer leaves out, or contradicts,
// is not recorded as pushed: it stays checked and the run ends. An increment the answer leaves out
// may have been added all the same: the seller is told to check it before pushing again.
AnswerReading StockWriteKind::readSkusAnswer(const QString& answer, const ShopCall& call) const {
    const QHash<QString, qint64> quantities = SkuQuantitiesOfAnswer(answer).value_or(QHash<QString, qint64>());
    AnswerReading reading;
    QStringList disagreeing;
    QStringList unknownSkus;
    for (const RowWrite& row : call.rows) {
        const PushEntry& sent = row.entry;
        const bool incremental = sent.mode == StockMode::Incremental;
        const std::optional<qint64> answered =
            quantities.contains(sent.skuId) ? std::optional<qint64>(quantities.value(sent.skuId)) : std::nullopt;
        if (!answered && incremental) {
            reading.rows << RowOutcome{RowVerdict::Unknown, {}, QStringLiteral("店铺应答中没有该SKU的库存")};
            unknownSkus << sent.skuId;
            continue;
        }
        if (!answered || (!incremental && QString::number(*answered) != sent.newValue)) {
            const QString got = answered ? QString::number(*answered) : QStringLiteral("无");
            reading.rows << RowOutcome{RowVerdict::Failed, {}, QStringLiteral("店铺应答的库存为 ") + got};
            disagreeing << QStringLiteral("商品数字ID %1, SKUID %2: 发送 %3, 应答 %4")
                               .arg(sent.numIid, sent.skuId, sent.newValue, got);
            continue;
        }
        reading.rows << RowOutcome{RowVerdict::Confirmed, QString::number(*answered), {}};
    }
    if (!unknownSkus.isEmpty())
        reading.stopMessage = UnknownOutcomeText(call.rows.first().entry.numIid, unknownSkus);
    else if (!disagreeing.isEmpty())
        reading.stopMessage = kStockDisagreementText + disagreeing.join(QStringLiteral("\r\n"));
    return reading;
}

void StockWriteKind::storeFollows(const QSqlDatabase& db, const RowWrite& row, const RowOutcome& outcome) const {
    // An incremental row is marked as pushed: its source quantity has been added.
    const QString sql = row.entry.mode == StockMode::Incremental
                            ? QStringLiteral("update TB_Object set bCheck=0,num=? where Uniqid=? and UserID=?")
                            : QStringLiteral("update TB_Object set num=? where Uniqid=? and UserID=?");
    runSql(db, sql, {outcome.value.toLongLong(), row.key.uniqid, row.account});
}

void StockWriteKind::listFollows(ComparisonModel& rows, int row, const RowOutcome& outcome, bool skipped) const {
    rows.uncheck(row);
    if (!skipped)
        rows.setTargetQuantity(row, outcome.value);
}

QString StockWriteKind::unknownOutcomeText(const ShopCall& call) const {
    QStringList skuIds;
    for (const RowWrite& row : call.rows)
        skuIds << row.entry.skuId;
    return UnknownOutcomeText(call.rows.first().entry.numIid, skuIds);
}
