/*
 * Starts a listing or delisting run over the checked rows and leaves the work to ShopWriteRun,
 * which gets its texts, calls and follow-up actions from the ListingWriteKind held here. start()
 * does the checks and questions that come before a run.
 */
#include "shopwrites/ListingRun.h"

#include "common/Dialogs.h"
#include "comparison/ComparisonModel.h"

ListingRun::ListingRun(ListingKind which, TaobaoSession& session, OperationState& operations,
                       Dialogs& dialogs, QSqlDatabase db, ComparisonModel& list, QObject* parent)
    : QObject(parent), dialogs(dialogs), list(list), kind(which, list, db) {
    // The initializer list has already given kind its own copy of db, so the parameter can be
    // moved away here.
    run = new ShopWriteRun(kind, session, operations, dialogs, std::move(db), &list, this);
    connect(run, &ShopWriteRun::finished, this, &ListingRun::finished);
}

bool ListingRun::start(bool planRunning) {
    if (!run->canStart())
        return false;
    const ListingTexts& text = kind.texts();
    if (list.firstCheckedRow() < 0) {
        if (!planRunning)
            dialogs.showWarning(text.nothingChecked);
        return false;
    }
    if (!planRunning && !dialogs.askYesNo(text.question))
        return false;
    // The question's own event loop may have let the list change.
    const int first = list.firstCheckedRow();
    // The sign of first is tested before list.text() uses it, since no row may be checked any
    // more.
    if (first < 0 || !run->beginOverList(QStringLiteral("店铺:") + list.text(first, ComparisonRow::kCaption) +
                                             QStringLiteral("\r\n") + text.firstCaption,
                                         PushStarter::Click))
        return false;
    emit started();
    return true;
}
