#pragma once
// The stock push as a kind of shop write: a checked row with taobao.item.quantity.update, or by item
// ("按商品批量上传库存") up to 20 SKU rows of one item with taobao.skus.quantity.update (StockCalls.h).
// The mode (full or incremental) and the call grouping are fixed when a run begins.
//
// A confirmed row takes its new quantity in the store and the list (incremental: target + source,
// and the row is marked as pushed with bCheck 0). By item, each row is read from the answer: the
// quantity the answer gives for its SKU, which in full mode must be the one sent. An increment is
// sent at most once: a lost answer is an unknown outcome, never a reason to send it again.
#include "comparison/ComparisonOptions.h"
#include "shopwrites/ShopWriteKind.h"
#include "shopwrites/StockCalls.h"

#include <optional>

class StockWriteKind final : public ShopWriteKind {
public:
    StockWriteKind(ComparisonModel& list, const ComparisonOptions& options);

    PushKind journalKind() const override { return PushKind::Stock; }
    ApiFlowSettings flow() const override;
    QString progressPrefix() const override;
    QString doneCaption() const override;
    void runBegins() override;
    ShopCall callAt(int position) override;
    AnswerReading readAnswer(const QString& answer, const ShopCall& call) override;
    void storeFollows(const QSqlDatabase& db, const RowWrite& row, const RowOutcome& outcome) const override;
    void listFollows(ComparisonModel& list, int row, const RowOutcome& outcome, bool skipped) const override;
    QString unknownOutcomeText(const ShopCall& call) const override;

    // Row numbers of the item index go stale with any change to the list's rows.
    void forgetItemRows() { rowsOfItems.reset(); }

private:
    const ItemRows& itemRows();

    ComparisonModel& list;
    const ComparisonOptions& options;
    StockMode mode = StockMode::Full;
    bool byItem = false;
    std::optional<ItemRows> rowsOfItems;
};

inline const QString kQuantityUpdateMethod = QStringLiteral("taobao.item.quantity.update");
inline const QString kStockUploadDoneCaption = QStringLiteral("上传完成.");
// The incremental request whose answer was lost: the shop may have added the quantities already.
QString UnknownOutcomeText(const QString& numIid, const QStringList& skuIds);
// A full write whose answer did not confirm the quantity sent (another item, another quantity,
// nothing inside): nobody knows what the shop holds.
inline const QString kStockUnconfirmedText = QStringLiteral(
    "上传库存中断: 店铺的应答没有确认以下SKU的库存,结果未知,这些SKU仍保持勾选.请先到店铺核对库存,再重新上传:\r\n");
