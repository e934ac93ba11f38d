#pragma once
// Taking a journaled run back, as a kind of shop write over a queue of the run's requests, last
// first:
//   - stock: each request written back with the quantity the shop had before it, as a full update
//     (so an incremental run is undone exactly too); the SKUs a run sent in one call by item go back
//     in one call too (taobao.skus.quantity.update, at most 20), each confirmed by the answer;
//   - price: each request written back with the price before it, the item's own price following
//     the upload's rule (kept where other SKUs in stock share the price);
//   - listing / delisting: each item the run changed gets the opposite call (listing sends the
//     account's stock of the item, as a listing does).
// A confirmed request writes the value back into the store row it was written to (found by the
// account and the row, or by the account, item and SKU when the store was downloaded again since).
#include "shopwrites/ShopWriteKind.h"

// A request to take back, and the run's call that sent it (the journal entry of that call's first
// row): entries of one call of several SKUs are written back together.
struct UndoEntry {
    PushEntry entry;
    qint64 runCall = 0;
};

class UndoWriteKind final : public ShopWriteKind {
public:
    explicit UndoWriteKind(QSqlDatabase db);

    // What a run of `storedKind` is taken back with; false for a kind that cannot be undone.
    bool takeBack(const QString& storedKind);
    // The requests to send, in order: each entry's newValue is the value written back, its
    // oldValue the value the run left.
    void setQueue(const QString& account, QList<UndoEntry> entries);
    PushKind undoKind() const { return kind; }
    const QString& runAccount() const { return account; }

    PushKind journalKind() const override { return kind; }
    ApiFlowSettings flow() const override;
    QString progressPrefix() const override;
    QString doneCaption() const override;
    bool stampsUpdateTime() const override { return false; }
    ShopCall callAt(int position) override;
    AnswerReading readAnswer(const QString& answer, const ShopCall& call) override;
    void storeFollows(const QSqlDatabase& db, const RowWrite& row, const RowOutcome& outcome) const override;
    QString unknownOutcomeText(const ShopCall& call) const override;

private:
    // Stock: the queue positions from `position` on that go back in one call with it.
    int stockCallLength(int position) const;

    QSqlDatabase db;
    PushKind kind = PushKind::Stock; // of the undo: the opposite of a listing run's
    QString account;
    QList<UndoEntry> queue;
};

inline const QString kUndoFailureText = QStringLiteral("撤销同步失败.\r\n错误原因: ");
inline const QString kUndoUnconfirmedText = QStringLiteral(
    "撤销同步中断: 店铺的应答没有确认写回的值,结果未知.请先到店铺核对:\r\n");
inline const QString kUndoDoneCaption = QStringLiteral("完成撤销同步.");
