/*
 * Starts the upload of source prices over the checked rows of the comparison list and passes the
 * run's end on as its own signal. start() checks and asks; the run then takes each call from the
 * price kind, which shares the same list.
 */
#include "shopwrites/PriceUpload.h"

#include "common/Dialogs.h"
#include "comparison/ComparisonModel.h"

PriceUpload::PriceUpload(TaobaoSession& session, OperationState& operations, Dialogs& dialogs,
                         QSqlDatabase db, ComparisonModel& list, QObject* parent)
    : QObject(parent), dialogs(dialogs), list(list), kind(list, db) {
    run = new ShopWriteRun(kind, session, operations, dialogs, std::move(db), &list, this);
    connect(run, &ShopWriteRun::finished, this, &PriceUpload::finished);
}

bool PriceUpload::start(bool planRunning) {
    if (!run->canStart())
        return false;
    if (list.firstCheckedRow() < 0) {
        if (!planRunning)
            dialogs.showWarning(kNoCheckedPriceRowWarning);
        return false;
    }
    if (!dialogs.askYesNo(kPriceUploadQuestion))
        return false;
    // The question's own event loop may have let the list change.
    const int first = list.firstCheckedRow();
    if (first < 0 || !run->beginOverList(QStringLiteral("店铺:") + list.text(first, ComparisonRow::kCaption) +
                                             QStringLiteral("\r\n正在执行商品更新价格...(0%)"),
                                         PushStarter::Click))
        return false;
    // The first row's call has already been journaled here, so a run that failed on it returned
    // false above and is not announced.
    emit started();
    return true;
}
