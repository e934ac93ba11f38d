#pragma once
// "上传库存到目标店铺": pushes the source quantity of every checked row of the comparison list to
// the shop (StockWriteKind says how), on the target busy panel, through the one shop-write run.
// Before it starts: the mass-change check, then the question (a sync plan asks nothing and halts
// on the check instead).
//
// Errors: "isp." errors are retried after the countdown (at most 30), transport failures too (at
// most 5, counted together). In incremental mode a request that may have reached the shop before
// it failed is never repeated: the quantity would be added twice. The run then stops with a
// message naming the item, and the call's rows stay checked. Only a connection that was never made
// (refused, unknown host) is retried.
//
// A sync plan calls start(true): no question, and nothingToUpload() instead of the warning when no
// row is checked. Errors show their boxes either way and end with finished(false).
#include "common/Dialogs.h"
#include "journal/OpenDoubts.h"
#include "shopwrites/MassChangeGuard.h"
#include "shopwrites/ShopWriteRun.h"
#include "shopwrites/StockPushPreview.h"
#include "shopwrites/StockWriteKind.h"

#include <QObject>
#include <QSqlDatabase>

#include <optional>

class ComparisonModel;
class ComparisonOptions;

class StockUpload : public QObject {
    Q_OBJECT
public:
    // The run reads the committed stock-update mode from `options` when it starts.
    StockUpload(TaobaoSession& session, OperationState& operations, Dialogs& dialogs, QSqlDatabase db,
                ComparisonModel& list, const ComparisonOptions& options, QObject* parent = nullptr);

    // Starts a run. False when refused (busy panel shown, a run or its countdown still going) or
    // when nothing started (no checked row, the question answered No).
    bool start(bool unattended);
    // Every check an unattended start makes, with its signals and messages, and nothing sent: true
    // when a start would send now. What a dry run of the plan asks.
    bool unattendedChecksPass();
    // Before a sync plan starts: the mass-change check of `planned`, the push of the rows its first
    // upload pushes (PreviewStockPush of the list). Over a limit the seller is asked ("否" by default); a Yes lets the plan's next upload through the
    // check while it changes no more than was shown. False when the plan must not start.
    bool approvePlanStart(const StockPushPreview& planned);
    bool running() const { return run->active(); }
    // In incremental mode: unchecks and marks the list's rows whose SKU has an increment of unknown
    // outcome (OpenDoubts.h), so that no run sends them; the doubts of the account. Throws SqlError.
    QList<OpenDoubt> holdBackOpenDoubts();
    ApiRequestChain* requestChain() const { return run->requestChain(); }
    ShopWriteRun* rowRun() const { return run; }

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
    // A start left out SKUs whose last increment has an unknown outcome, one line each.
    void doubtsHeldBack(const QStringList& lines);

private:
    // The checks before a start sends (settings, open doubts, a checked row, the mass-change
    // check) and, attended, the questions. False when the start must not go on.
    bool checksPass(bool unattended);
    // What `preview` (of the rows about to be pushed) would change, for the mass-change check.
    // Throws SqlError.
    MassChangeFigures massChangeFigures(const StockPushPreview& preview) const;

    TaobaoSession& session;
    Dialogs& dialogs;
    ComparisonModel& list;
    const ComparisonOptions& options;
    QSqlDatabase db;
    StockWriteKind kind;
    ShopWriteRun* run = nullptr;
    // What the seller approved when starting the plan; taken by the next unattended start.
    std::optional<MassChangeFigures> planApproval;
};

inline const QString kNoCheckedRowWarning = QStringLiteral("目标店铺没有勾选要更新新库存的宝贝.");
inline const QString kStockPushFromPriceListWarning =
    QStringLiteral("当前显示的是自定义商品价格列表,不能上传库存.请切换到库存视图后再上传库存.");
inline const QString kOpenDoubtsText = QStringLiteral(
    "以下SKU上次的增量库存更新结果未知,可能已经累加.为避免重复累加,它们不会再上传,直到在\"同步记录\"中核对:\r\n");
inline const QString kStockUploadQuestion = QStringLiteral("是否要上传更新目标店铺的宝贝库存数量?");
inline const QString kMassChangeQuestion = QStringLiteral("\r\n是否仍要上传更新目标店铺的宝贝库存数量?");
inline const QString kPlanMassChangeQuestion = QStringLiteral(
    "\r\n同步计划第一次上传时, 只要修改不超过以上数量就不再暂停. 是否仍要执行同步计划?");
inline const QString kMassChangeHalt = QStringLiteral("同步计划已暂停上传:\r\n");
