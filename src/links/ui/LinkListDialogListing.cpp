// The link window's download of the shop's own listing (target links only).
#include "common/Dialogs.h"
#include "links/LinkGroups.h"
#include "links/ShopListingDownload.h"
#include "links/ui/LinkListDialog.h"
#include "store/SqlRun.h"

#include <QLineEdit>

// Checks that the window is idle and a group is ticked, asks for confirmation, then hands the
// download to ShopListingDownload with the first ticked group as its destination.
void LinkListDialog::downloadListingClicked(int kind) {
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
        // Looked up before the start, so a database error ends the command with no download begun.
        groupKey = LinkGroups(db, currentMode).keyOf(checked.first());
    } catch (const SqlError& e) {
        showUnexpectedError(e.text());
        return;
    }
    listing->start(kind, conditionEdit->text(), groupKey);
}
