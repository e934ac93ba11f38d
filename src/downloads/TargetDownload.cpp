/*
 * Runs the download that refills one shop account's rows in TB_Object from the checked target
 * links. start() needs a chosen account, checked links and the user's consent before it hands the
 * batches to run(). It keeps the account and options in members, from which oldRowsRemoval and
 * completionWrites copy what they need. Rows of other accounts are left alone throughout.
 */
#include "downloads/TargetDownload.h"

#include "common/Dialogs.h"
#include "downloads/DataCompleteness.h"
#include "downloads/DownloadLinks.h"
#include "store/ParameterStore.h"
#include "store/SqlRun.h"
#include "taobao/ApiTexts.h"


namespace {
// Retries platform and transport errors as the source flow does, but differs in its session rule
// and pacing.
ApiFlowSettings targetFlow() {
    ApiFlowSettings settings;
    settings.panel = OperationState::TargetPanel;
    settings.retryFlow = OperationState::TargetDownloadFlow;
    settings.failureText = kDownloadFailureText;
    settings.platformErrors = PlatformErrorPolicy::Retry;
    settings.transportErrors = TransportErrorPolicy::Retry;
    settings.session = SessionRule::WhenKnown;
    settings.pacing = Pacing::Target;
    settings.debugShowsAddress = true;
    return settings;
}
} // namespace

TargetDownload::TargetDownload(TaobaoSession& session, OperationState& operations, Dialogs& dialogs,
                               QSqlDatabase db, QObject* parent)
    : ItemDownload(session, operations, dialogs, std::move(db), targetFlow(), parent) {}

bool TargetDownload::start(const TargetDownloadOptions& runOptions) {
    if (operations.isBusy() || running() || operations.isCountingDown())
        return false;
    const QString user = session.accountName();
    // Trimming serves only this test; the name is used below exactly as the session gives it.
    if (user.trimmed().isEmpty()) {
        dialogs.showWarning(QStringLiteral("请选择登录帐号."));
        return false;
    }
    try {
        const QStringList ids = CheckedLinkIds(db, kTargetLinkTag);
        if (ids.isEmpty()) {
            dialogs.showWarning(
                QStringLiteral("没有配置目标店铺下载源,请进入<配置目标店铺下载源>进行配置勾选"));
            return false;
        }
        // Asked after the links are read, so the user is not asked about a run that has nothing to
        // download.
        if (!dialogs.askYesNo(QStringLiteral("是否 “使用[目标店铺配置]下载目标店铺宝贝列表”?")))
            return false;
        const QStringList batches = IdBatches(ids, kBatchSize);
        // Both members must be set before run(), as the functions made for the run copy them.
        // `user` was read once, so the caption, the seller check and the row deletion all use the
        // same account.
        options = runOptions;
        account = user;
        operations.beginOperation(panel,
                                  QStringLiteral("店铺:") + user + QStringLiteral("\r\n正在下载中...(0%)"));
        run(batches, {ItemTable::Target, user, runOptions.noMainOuterId, {}}, runOptions.simpleSku);
        return true;
    } catch (const SqlError& e) {
        dialogs.showUnexpectedError(e.text());
        return false;
    }
}

std::function<void(const QSqlDatabase&)> TargetDownload::oldRowsRemoval() const {
    // Captures a copy of the account, not the object, so the function keeps the name it was made
    // with.
    return [account = account](const QSqlDatabase& store) { RemoveOldTargetRows(store, account); };
}

QString TargetDownload::progressCaption(int percent) const {
    return QStringLiteral("正在下载目标店铺宝贝数据...(") + QString::number(percent) + QStringLiteral("%)");
}

// Custom codes go to the rows of the account the run downloaded for: every stored item passed the
// account check, so these are exactly the rows of this run.
std::function<void(const QSqlDatabase&)> TargetDownload::completionWrites(bool everyItemAnswered) const {
    return [runTime = operations.runStartTime(), account = account, noMainOuterId = options.noMainOuterId,
            everyItemAnswered](const QSqlDatabase& store) {
        SetParameter(Parameter::TargetUpdateTime, runTime, store);
        SetDataIncomplete(ItemTable::Target, !everyItemAnswered, store);
        // Blanking comes before ApplyCustomCodes, so that the custom codes are applied to rows
        // already blanked and are not wiped afterwards.
        if (noMainOuterId)
            runSql(store, QStringLiteral("update TB_Object set outer_id='' where UserID=?"), {account});
        ApplyCustomCodes(store, kTargetLinkTag, account);
    };
}

void TargetDownload::completeRun() {
    operations.hidePanel(panel);
    endRun(true);
    dialogs.showInfo(QStringLiteral("完成\"使用目标店铺配置下载目标店铺宝贝列表\",请确认."));
}

// Removes the rows without touching the incomplete mark; RemoveOldTargetRows does both.
void ClearTargetAccountRows(const QSqlDatabase& db, const QString& account) {
    runSql(db, QStringLiteral("delete from TB_Object where UserID=?"), {account});
}

// Marks the target data incomplete along with the deletion, so a run that stops halfway does not
// pass for a full one. Both steps use the given connection, and a transaction open on it covers
// them together.
void RemoveOldTargetRows(const QSqlDatabase& db, const QString& account) {
    ClearTargetAccountRows(db, account);
    SetDataIncomplete(ItemTable::Target, true, db);
}
