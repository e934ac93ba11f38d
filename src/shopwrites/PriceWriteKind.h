#pragma once
// The price upload as a kind of shop write: a checked row's source price set in the shop, one row a
// call (PriceRequest says which call and how the item's own price follows). A confirmed row takes the
// price sent as its target price in the store and the list; a skipped error only unchecks it.
// Setting a price twice is harmless, so a request whose answer was lost may be sent again later.
#include "shopwrites/ShopWriteKind.h"

class PriceWriteKind final : public ShopWriteKind {
public:
    // The in-stock counts of an item's SKUs are read from `db`.
    PriceWriteKind(ComparisonModel& list, QSqlDatabase db);
    void setSkipErrors(bool on) { skipErrors = on; }

    PushKind journalKind() const override { return PushKind::Price; }
    ApiFlowSettings flow() const override;
    QString progressPrefix() const override;
    QString doneCaption() const override;
    ShopCall callAt(int position) override;
    AnswerReading readAnswer(const QString& answer, const ShopCall& call) override;
    void storeFollows(const QSqlDatabase& db, const RowWrite& row, const RowOutcome& outcome) const override;
    void listFollows(ComparisonModel& list, int row, const RowOutcome& outcome, bool skipped) const override;
    std::optional<QString> endingError(const QString& errorText) const override;
    QString unknownOutcomeText(const ShopCall& call) const override;
    bool skipsErrors() const override { return skipErrors; }

private:
    ComparisonModel& list;
    QSqlDatabase db;
    bool skipErrors = false;
};

inline const QString kPriceUploadDoneCaption = QStringLiteral("完成执行商品更新价格.");
inline const QString kPriceUploadFailureText = QStringLiteral("商品更新价格失败.\r\n错误原因: ");
inline const QString kPriceUnconfirmedText = QStringLiteral(
    "商品更新价格中断: 店铺的应答没有确认写入的价格,结果未知,该宝贝仍保持勾选.请先到店铺核对价格:\r\n");
inline const QString kPriceNeedsShortAuthorizationText =
    QStringLiteral("商品更新价格失败,更改价格需要淘宝进行短授权，请重新获取短授权.\r\n错误原因: ");
