/*
 * Runs the download that refills TB_Source from the checked source links. start() checks that
 * nothing else is running, splits the link ids into batches and hands them to run() of
 * ItemDownload; the overrides supply what is particular to this download. The old-rows and
 * completion steps are returned as functions that work on the connection passed to them.
 */
#include "downloads/SourceDownload.h"

#include "common/Dialogs.h"
#include "downloads/DataCompleteness.h"
#include "downloads/DownloadLinks.h"
#include "store/ParameterStore.h"
#include "store/SqlRun.h"
#include "taobao/ApiTexts.h"


namespace {
ApiFlowSettings sourceFlow() {
    ApiFlowSettings settings;
    settings.panel = OperationState::SourcePanel;
    settings.retryFlow = OperationState::SourceDownloadFlow;
    settings.failureText = kDownloadFailureText;
    settings.platformErrors = PlatformErrorPolicy::Retry;
    settings.transportErrors = TransportErrorPolicy::Retry;
    settings.session = SessionRule::Never;
    settings.pacing = Pacing::Source;
    return settings;
}
} // namespace

SourceDownload::SourceDownload(TaobaoSession& session, OperationState& operations, Dialogs& dialogs,
                               QSqlDatabase db, QObject* parent)
    : ItemDownload(session, operations, dialogs, std::move(db), sourceFlow(), parent) {}

bool SourceDownload::start(bool simpleSku, bool unattendedRun) {
    if (operations.isBusy() || running() || operations.isCountingDown())
        return false;
    try {
        const QStringList ids = CheckedLinkIds(db, kSourceLinkTag);
        if (ids.isEmpty()) {
            dialogs.showWarning(QStringLiteral("没有配置源下载源,请进入<配置源下载源>进行配置勾选"));
            return false;
        }
        const QStringList batches = IdBatches(ids, kBatchSize);
        // Set only once the run is certain, so a refused start leaves the flag as it was.
        unattended = unattendedRun;
        operations.beginOperation(panel, progressCaption(0));
        // No account is given: the store compares sellers only for the target table.
        run(batches, {ItemTable::Source, QString(), false, {}}, simpleSku);
        return true;
    } catch (const SqlError& e) {
        dialogs.showUnexpectedError(e.text());
        return false;
    }
}

// The whole table is emptied and marked incomplete in one step. The mark remains if the run stops
// halfway; completionWrites lifts it only when every item was answered.
std::function<void(const QSqlDatabase&)> SourceDownload::oldRowsRemoval() const {
    return [](const QSqlDatabase& store) {
        runSql(store, QStringLiteral("delete from TB_Source"));
        SetDataIncomplete(ItemTable::Source, true, store);
    };
}

QString SourceDownload::progressCaption(int percent) const {
    return QStringLiteral("正在下载源宝贝库存数据...(") + QString::number(percent) + QStringLiteral("%)");
}

void SourceDownload::progressShown(const QString& caption) {
    emit trayHintChanged(QStringLiteral("同步计划状态: 执行中...(") + session.accountName() +
                         QStringLiteral(")\r\n") + caption);
}

std::function<void(const QSqlDatabase&)> SourceDownload::completionWrites(bool everyItemAnswered) const {
    // The start time is copied when the function is made, so the function needs nothing from this
    // object when it runs.
    return [runTime = operations.runStartTime(), everyItemAnswered](const QSqlDatabase& store) {
        SetParameter(Parameter::SourceDownloadTime, runTime, store);
        SetDataIncomplete(ItemTable::Source, !everyItemAnswered, store);
        ApplyCustomCodes(store, kSourceLinkTag);
    };
}

void SourceDownload::completeRun() {
    operations.hidePanel(panel);
    endRun(true);
    // Read at the end, so a setUnattended() call made during the run still decides whether the
    // message appears.
    if (!unattended)
        dialogs.showInfo(QStringLiteral("完成\"下载源宝贝库存数据\",请确认."));
}
