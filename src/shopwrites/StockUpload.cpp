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

#include <QSet>

StockUpload::StockUpload(TaobaoSession& session, OperationState& operations, Dialogs& dialogs,
                         QSqlDatabase db, ComparisonModel& list, const ComparisonOptions& options,
                         QObject* parent)
    : QObject(parent), session(session), dialogs(dialogs), list(list), options(options), db(db),
      kind(list, options) {
    run = new ShopWriteRun(kind, session, operations, dialogs, std::move(db), &list, this);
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
    if (!checksPass(unattended))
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

bool StockUpload::unattendedChecksPass() {
    return checksPass(true);
}

bool StockUpload::checksPass(bool unattended) {
    if (!run->canStart())
        return false;
    // An approval given at the plan's start holds for its next upload only, whatever that finds.
    const std::optional<MassChangeFigures> approved =
        unattended ? std::exchange(planApproval, std::nullopt) : std::nullopt;
    // A reserve or limit the settings file holds but that cannot be read is never guessed at.
    if (const QString unreadable = ReadGuardSettings().error; !unreadable.isEmpty()) {
        dialogs.showError(unattended ? kHintCaption : kErrorCaption,
                          QStringLiteral("库存上传没有开始.\r\n") + unreadable);
        return false;
    }
    // The price list has no stock of its own: its rows would push the shop's stock back through
    // the quantity formula. (A plan reads its own stock view.)
    if (!unattended && options.view.mode == ViewMode::PriceList) {
        dialogs.showWarning(kStockPushFromPriceListWarning);
        return false;
    }
    QList<OpenDoubt> held;
    try {
        held = holdBackOpenDoubts();
    } catch (const SqlError& e) {
        dialogs.showUnexpectedError(e.text());
        return false;
    }
    if (!held.isEmpty()) {
        QStringList lines;
        for (const OpenDoubt& doubt : held)
            lines << DoubtLine(doubt);
        emit doubtsHeldBack(lines);
        if (!unattended)
            dialogs.showWarning(kOpenDoubtsText + lines.join(QStringLiteral("\r\n")));
    }
    if (list.firstCheckedRow() < 0) {
        if (unattended)
            emit nothingToUpload();
        else if (!held.isEmpty())
            return false;
        else
            dialogs.showWarning(kNoCheckedRowWarning);
        return false;
    }
    QString reasons;
    try {
        const MassChangeFigures figures =
            massChangeFigures(PreviewStockPush(list, options.incremental(), options.stockByItem()));
        if (!approved || !MassChangeWithin(figures, *approved))
            reasons = MassChangeReasons(figures, MassChangeLimits::fromSettings());
    } catch (const SqlError& e) {
        dialogs.showUnexpectedError(e.text());
        return false;
    }
    if (!reasons.isEmpty() && unattended) {
        emit refusedByGuard(reasons);
        dialogs.showError(kHintCaption, kMassChangeHalt + reasons);
        return false;
    }
    if (!reasons.isEmpty() && !dialogs.askYesNoSafe(reasons + kMassChangeQuestion, DialogIcon::Warning))
        return false;
    return reasons.isEmpty() && !unattended ? dialogs.askYesNo(kStockUploadQuestion) : true;
}

QList<OpenDoubt> StockUpload::holdBackOpenDoubts() {
    if (!options.incremental())
        return {};
    const QList<OpenDoubt> doubts = ReadOpenDoubts(db, session.accountName());
    if (doubts.isEmpty())
        return doubts;
    QSet<QString> keys;
    for (const OpenDoubt& doubt : doubts)
        keys.insert(DoubtKey(doubt.numIid, doubt.skuId));
    for (int row = 0; row < list.rowCount(); ++row) {
        if (keys.contains(DoubtKey(list.text(row, ComparisonRow::NumIid), list.text(row, ComparisonRow::SkuId)))) {
            list.uncheck(row);
            // The title carries the mark: the row is read again from the store at the next refresh.
            const QString title = list.text(row, ComparisonRow::Title);
            if (!title.startsWith(kUnknownOutcomeTitleMark))
                list.setText(row, ComparisonRow::Title, kUnknownOutcomeTitleMark + title);
        }
    }
    return doubts;
}

bool StockUpload::approvePlanStart(const StockPushPreview& planned) {
    planApproval.reset();
    MassChangeFigures figures;
    try {
        figures = massChangeFigures(planned);
    } catch (const SqlError& e) {
        dialogs.showUnexpectedError(e.text());
        return false;
    }
    const QString reasons = MassChangeReasons(figures, MassChangeLimits::fromSettings());
    if (reasons.isEmpty())
        return true;
    if (!dialogs.askYesNoSafe(reasons + kPlanMassChangeQuestion, DialogIcon::Warning))
        return false;
    planApproval = figures;
    return true;
}

MassChangeFigures StockUpload::massChangeFigures(const StockPushPreview& preview) const {
    MassChangeFigures figures;
    figures.changing = preview.changing;
    figures.goingToZero = preview.goingToZero;
    figures.sourceIncomplete = IsDataIncomplete(ItemTable::Source, db);
    // Every pair of the account with the source being pushed (the supplier's shop, or the stock
    // list), whatever the view filters out.
    ComparisonSettings everyPair = options.settings(session.accountName(), {});
    if (everyPair.view == ViewMode::StockList)
        everyPair.showDigit = 0;
    else
        everyPair.view = ViewMode::All;
    figures.paired = ComparisonRefresh::countRows(db, everyPair);
    return figures;
}
