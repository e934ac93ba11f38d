// The link window's download of the shop's own listing (target links only).
#include "app/Dialogs.h"
#include "source/LinkGroups.h"
#include "source/ShopListingDownload.h"
#include "source/ui/TfrmFromDownload.h"
#include "store/SqlRun.h"

#include <QLineEdit>

// Stops at the first unmet condition: the window is busy, no group is checked, or the user says
// no. Nothing is read from the database before that.
void TfrmFromDownload::downloadListingClicked(int kind) {
    if (busy())
        return;
    const QString word = ShopListingDownload::kindWord(kind);
    const QStringList checked = checkedGroups();
    if (checked.isEmpty()) {
        showWarning(QStringLiteral("使用下载当前店铺") + word +
                    QStringLiteral("列表前,请先选择组.(如果选择多组,将以第一个组为准)"));
        return;
    }
    if (!askYesNo(QStringLiteral("是否下载当前店铺") + word + QStringLiteral("列表?")))
        return;
    qint64 groupKey = 0;
    try {
        // Of several checked groups only the first has its key looked up, as the warning above
        // tells the user. A database error ends the click before any download starts.
        groupKey = LinkGroups(db, currentMode).keyOf(checked.first());
    } catch (const SqlError& e) {
        showUnexpectedError(e.text());
        return;
    }
    // Returns without refilling the list; the constructor connects the listing's completed signal
    // to GetDataList for that.
    listing->start(kind, _Condition->text(), groupKey);
}
