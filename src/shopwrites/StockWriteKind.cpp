#include "shopwrites/StockWriteKind.h"

#include "comparison/ComparisonModel.h"
#include "shopwrites/MassChangeGuard.h"
#include "shopwrites/StockPushPreview.h"
#include "shopwrites/WriteAnswer.h"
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
        // The list's source quantity is what is sent: the formula and the reserve are in it.
        row.entry.newValue = QString::number(r.sourceQuantity());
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

// Each row takes the quantity the answer gives for its item or SKU (WriteAnswer.h): in full mode
// the one sent, in incremental mode the shop's new total. A row the answer does not confirm stays
// checked with an unknown outcome, and the run ends: an increment may have been added all the same.
AnswerReading StockWriteKind::readAnswer(const QString& answer, const ShopCall& call) {
    const WriteAnswer read = ReadWriteAnswer(answer);
    AnswerReading reading;
    QStringList unknownSkus;
    QStringList lines;
    for (const RowWrite& row : call.rows) {
        const RowOutcome outcome = ConfirmQuantity(read, row.entry);
        reading.rows << outcome;
        if (outcome.verdict != RowVerdict::Confirmed) {
            unknownSkus << row.entry.skuId;
            lines << UnconfirmedLine(row.entry, outcome);
        }
    }
    if (unknownSkus.isEmpty())
        return reading;
    reading.stopMessage = call.delivery == Delivery::AtMostOnce
                              ? UnknownOutcomeText(call.rows.first().entry.numIid, unknownSkus)
                              : kStockUnconfirmedText + lines.join(QStringLiteral("\r\n"));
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
