#pragma once
// "上传库存到目标店铺": pushes the source quantity of every checked row of the comparison list to
// the shop, one call at a time, on the target busy panel: a row with taobao.item.quantity.update,
// or by item ("按商品批量上传库存") up to 20 SKU rows of one item with taobao.skus.quantity.update
// (StockCalls.h). Each row of a call is recorded from the call's answer: by item, the quantity the
// answer gives for its SKU, which in full mode must be the one sent (else the row failed and the
// run ends).
//
// Each accepted row is unchecked, its new target quantity written into the list and into
// TB_Object (full mode: the source quantity; incremental mode: target + source, and the row is
// marked as pushed with bCheck 0). The rows still checked are the rows still to send, so a later
// run continues where an ended one stopped.
//
// Errors: "isp." errors are retried after the countdown (at most 30), transport failures too (at
// most 5, counted together). In incremental mode a request that may have reached the shop before
// it failed is never repeated: the quantity would be added twice. The run then stops with a
// message naming the item, and the call's rows stay checked. Only a connection that was never made
// (refused, unknown host) is retried.
//
// Cancel: the run stops before the next row. An answer already on its way is still recorded, on
// the row it was sent for (found again by Uniqid and item id, whatever the list shows by then).
//
// A sync plan calls start(true): no question, and nothingToUpload() instead of the warning when no
// row is checked. Errors show their boxes either way and end with finished(false).
#include "taobao/ApiRequestChain.h"
#include "upload/CheckedRowRun.h"
#include "upload/StockCalls.h"

#include <QList>
#include <QObject>
#include <QSqlDatabase>
#include <functional>
#include <optional>

class ComparisonModel;
class ComparisonOptions;

// One row of a request.
struct SentRow {
    ListRowKey key;
    QString skuId;
    qint64 targetQuantity = 0; // position 4 when sent
    qint64 sourceQuantity = 0; // position 5 when sent: the quantity sent
    int mode = 0;              // StockUpdateMode: 0 full, 1 incremental
};

// What one request was sent for (a row, or SKU rows of one item); it travels with the request and
// comes back with its answer.
struct SentCall {
    QList<SentRow> rows;
    bool bySkus = false; // taobao.skus.quantity.update
    bool incremental() const { return !rows.isEmpty() && rows.first().mode == 1; }
};
Q_DECLARE_METATYPE(SentCall)

class StockUpload : public QObject {
    Q_OBJECT
public:
    // The run reads the committed stock-update mode from `options` when it starts a row.
    StockUpload(TaobaoSession& app, OperationState& state, QSqlDatabase db, ComparisonModel& list,
                const ComparisonOptions& options, QObject* parent = nullptr);

    // Starts a run. False when refused (busy panel shown, a run or its countdown still going) or
    // when nothing started (no checked row, the question answered No).
    bool start(bool unattended);
    bool running() const { return run->active(); }
    ApiRequestChain* requestChain() const { return chain; }
    // The run over the checked rows; at the end of a comparison refresh its held answers are
    // written into the new rows.
    CheckedRowRun* rowRun() const { return run; }

signals:
    void started();
    // True only when every checked row was sent ("上传完成."); false after an error, a cancel or
    // the retry limit.
    void finished(bool completed);
    // An unattended start found no checked row.
    void nothingToUpload();
    // An unattended start was refused by the mass-change check, for these reasons.
    void refusedByGuard(const QString& reasons);
    void trayHintChanged(const QString& hint);

private:
    // sendNextRow: the pacing timer (or the end of a countdown) sends the next row.
    void sendNextRow();
    void resumeAfterCountdown();
    // Journals the call that begins at list row `first`, then sends it.
    void sendCallFrom(int first);
    // callAnswered: an answer without "<error_response>".
    void callAnswered(const QString& answer, const QVariant& context);
    void skusAnswered(const QString& answer, const SentCall& call);
    // callFailed: true when the failure ended the run here (incremental, outcome unknown).
    bool callFailed(QNetworkReply::NetworkError error, const QVariant& context);
    // Ends the run with `message`: rows of a call whose answer did not confirm what was sent.
    void endWithMessage(const QString& message);

    SentRow rowToSend(int index) const;
    const ItemRows& itemRows();
    // The mass-change check of the rows about to be pushed; empty when nothing is over a limit.
    // Throws SqlError.
    QString massChangeReasons() const;
    void writeRow(int index, const QString& quantity);

    TaobaoSession& app;
    OperationState& state;
    ComparisonModel& list;
    const ComparisonOptions& options;
    QSqlDatabase db;
    CheckedRowRun* run = nullptr;
    ApiRequestChain* chain = nullptr;
    std::optional<ItemRows> rowsOfItems; // rebuilt when the list changes
    QString expectedAnswer;              // the document element of the answer awaited
};

inline const QString kQuantityUpdateMethod = QStringLiteral("taobao.item.quantity.update");
inline const QString kNoCheckedRowWarning = QStringLiteral("目标店铺没有勾选要更新新库存的宝贝.");
inline const QString kStockUploadQuestion = QStringLiteral("是否要上传更新目标店铺的宝贝库存数量?");
inline const QString kStockUploadDoneCaption = QStringLiteral("上传完成.");
inline const QString kMassChangeQuestion = QStringLiteral("\r\n是否仍要上传更新目标店铺的宝贝库存数量?");
inline const QString kMassChangeHalt = QStringLiteral("同步计划已暂停上传:\r\n");
// The incremental request whose answer was lost: the shop may have added the quantities already.
QString UnknownOutcomeText(const QString& numIid, const QStringList& skuIds);
inline const QString kStockDisagreementText = QStringLiteral("上传库存失败: 店铺应答的库存与发送的不同,这些SKU仍保持勾选:\r\n");
