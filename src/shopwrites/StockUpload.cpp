#include "shopwrites/StockUpload.h"

#include "common/AppInfo.h"
#include "common/Dialogs.h"
#include "comparison/ComparisonModel.h"
#include "comparison/ComparisonOptions.h"
#include "comparison/ComparisonRefresh.h"
#include "downloads/DataCompleteness.h"
#include "shopwrites/MassChangeGuard.h"
#include "shopwrites/StockPushPreview.h"
#include "store/SqlRun.h"

StockUpload::StockUpload(TaobaoSession& session, OperationState& operations, QSqlDatabase db,
                         ComparisonModel& list, const ComparisonOptions& options, QObject* parent)
    : QObject(parent), session(session), list(list), options(options), db(db), kind(list, options) {
    run = new ShopWriteRun(kind, session, operations, std::move(db), &list, this);
    connect(run, &ShopWriteRun::finished, this, &StockUpload::finished);
    connect(run, &ShopWriteRun::progressShown, this, [this](const QString& caption) {
        emit trayHintChanged(QStringLiteral("同步计划状态:执行中...(") + this->session.accountName() +
                             QStringLiteral(")\r\n") + caption);
    });
    // Row numbers of the item index go stale with any change to the list's rows.
    connect(&list, &QAbstractItemModel::modelReset, this, [this] { kind.forgetItemRows(); });
    connect(&list, &QAbstractItemModel::layoutChanged, this, [this] { kind.forgetItemRows(); });
    connect(&list, &QAbstractItemModel::rowsRemoved, this, [this] { kind.forgetItemRows(); });
    connect(&list, &QAbstractItemModel::rowsInserted, this, [this] { kind.forgetItemRows(); });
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
    if (first < 0 || !run->canStart())
        return false;
    if (!run->beginOverList(QStringLiteral("店铺:") + list.text(first, ComparisonRow::kCaption) +
                                QStringLiteral("\r\n正在上传最新库存...(0%)"),
                            unattended ? PushStarter::Plan : PushStarter::Click))
        return false;
    emit started();
    return true;
}

QString StockUpload::massChangeReasons() const {
    const StockPushPreview preview =
        PreviewStockPush(list, options.incremental(), StockReserve(), options.stockByItem());
    MassChangeFigures figures;
    figures.changing = preview.calls.size();
    figures.goingToZero = preview.goingToZero;
    figures.sourceIncomplete = IsDataIncomplete(ItemTable::Source, db);
    // Every pair of the account, whatever the view shows.
    ComparisonSettings everyPair = options.settings(session.accountName(), {});
    everyPair.view = ViewMode::All;
    figures.paired = ComparisonRefresh::countRows(db, everyPair);
    return MassChangeReasons(figures, MassChangeLimits::fromSettings());
}
