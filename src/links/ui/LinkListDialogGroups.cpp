// The link window's groups: new, rename, delete, moving rows between groups, and the link intake.
#include "common/Dialogs.h"
#include "links/LinkGroups.h"
#include "links/ui/CheckedGroupBox.h"
#include "links/ui/LinkListView.h"
#include "links/ui/AddLinksDialog.h"
#include "links/ui/LinkListDialog.h"
#include "links/ui/MoveToGroupDialog.h"
#include "store/SqlRun.h"

namespace {
// Group commands work on the groups of currentMode through short-lived LinkGroups objects, and
// take their target from the names ticked in the drop-down. Names are checked before the database
// is touched: not blank, no comma, not yet in use. Commands that need a single group use the first
// ticked name, whereas deletion takes them all. The two helper dialogs are created on first use,
// prepared again before each showing, and lead to a reload of the list when accepted.
QString alreadyExists(const QString& name) {
    return u'"' + name + QStringLiteral("\"该组已存在,请重新输入组名.");
}

// The stored group filter joins names by ",", so a name may not hold one.
bool holdsComma(const QString& name) {
    // A group called "a,b" would read back from the joined filter as the two groups "a" and "b".
    return name.contains(u',');
}
} // namespace

void LinkListDialog::newGroupClicked() {
    const std::optional<QString> answer =
        Dialogs::instance().input(QStringLiteral("新建组"), QStringLiteral("请输入新组名:"), QString());
    // No value means the prompt was left without an answer, which ends the command silently; a
    // blank answer gets a warning instead.
    if (!answer)
        return;
    const QString name = *answer;
    if (name.trimmed().isEmpty()) {
        showWarning(QStringLiteral("新建失败,组名不能为空."));
        return;
    }
    if (holdsComma(name)) {
        showWarning(QStringLiteral("新建失败,组名不能包含\",\"."));
        return;
    }
    try {
        LinkGroups groups(db, currentMode);
        if (groups.exists(name)) {
            showWarning(alreadyExists(name));
            return;
        }
        groups.create(name);
    } catch (const SqlError& e) {
        showUnexpectedError(e.text());
        return;
    }
    showInfo(QStringLiteral("新建组完成,请确认."));
    // The ticks are read before the drop-down is refilled and set again afterwards, so adding a
    // group does not disturb the user's current choice.
    const QStringList checked = groupBox->checkedNames();
    groupBox->setGroups(groupBox->groups() << name.trimmed());
    groupBox->setCheckedNames(checked);
}

void LinkListDialog::renameGroupClicked() {
    const QStringList checked = checkedGroups();
    if (checked.isEmpty()) {
        showWarning(QStringLiteral("请选择组.(如果选择多组,将以第一个组为准)"));
        return;
    }
    const QString oldName = checked.first();
    const std::optional<QString> answer = Dialogs::instance().input(
        QStringLiteral("修改组名:\"") + oldName + u'"', QStringLiteral("请输入新组名:"), oldName);
    // An unchanged name has to stop here, because the old name is already stored and the exists
    // check below would report it as a duplicate.
    if (!answer || *answer == oldName)
        return;
    const QString newName = *answer;
    if (newName.trimmed().isEmpty()) {
        showWarning(QStringLiteral("修改失败,组名不能为空."));
        return;
    }
    if (holdsComma(newName)) {
        showWarning(QStringLiteral("修改失败,组名不能包含\",\"."));
        return;
    }
    try {
        LinkGroups groups(db, currentMode);
        if (groups.exists(newName)) {
            showWarning(alreadyExists(newName));
            return;
        }
        groups.rename(oldName, newName);
    } catch (const SqlError& e) {
        showUnexpectedError(e.text());
        return;
    }
    showInfo(QStringLiteral("修改组名完成,请确认."));
    // Refills the drop-down with the names and ticks now stored; the rows in the list are not read
    // again.
    reloadGroups();
}

void LinkListDialog::deleteGroupClicked() {
    const QStringList checked = checkedGroups();
    if (checked.isEmpty()) {
        showWarning(QStringLiteral("请选择组."));
        return;
    }
    // The question names all ticked groups and warns that their contents go with them, so the
    // removal below covers the whole set at once.
    if (!askYesNoSafe(QStringLiteral("是否要删除所选组:\"") + checked.join(u',') + u'"' +
                      QStringLiteral("\r\n\r\n") +
                      QStringLiteral("注意:删除组将会删除该组下所有人员,是否继续?"),
                  DialogIcon::Warning))
        return;
    try {
        LinkGroups(db, currentMode).remove(checked);
    } catch (const SqlError& e) {
        showUnexpectedError(e.text());
        return;
    }
    showInfo(QStringLiteral("删除组完成,请确认."));
    // Order matters: reloadList filters by the names ticked in the drop-down, so the drop-down
    // must have dropped the deleted groups before the rows are read.
    reloadGroups();
    reloadList();
}

void LinkListDialog::moveToGroupClicked() {
    const QList<qint64> ids = linkList->selectedIds();
    if (ids.isEmpty()) {
        showWarning(QStringLiteral("请选择要移动到组的项"));
        return;
    }
    // Built on first use and kept for later calls; the window is its parent and destroys it.
    // prepare must run before each exec, since mode and ids can differ every time.
    if (!moveDialog)
        moveDialog = new MoveToGroupDialog(db, this);
    moveDialog->prepare(currentMode, ids);
    if (moveDialog->exec() == QDialog::Accepted)
        reloadList();
}

void LinkListDialog::searchAddClicked() {
    if (busy())
        return;
    const QStringList checked = checkedGroups();
    if (checked.isEmpty()) {
        showWarning(
            QStringLiteral("使用搜索添加宝贝链接地址(URL)前,请先选择组.(如果选择多组,将以第一个组为准)"));
        return;
    }
    const QString name = checked.first();
    qint64 groupKey = 0;
    try {
        // The intake dialog works with the group's key, not its name. If the lookup throws, the
        // command ends before the dialog opens, so the initial 0 is never passed on.
        groupKey = LinkGroups(db, currentMode).keyOf(name);
    } catch (const SqlError& e) {
        showUnexpectedError(e.text());
        return;
    }
    if (!addDialog)
        addDialog = new AddLinksDialog(db, this);
    addDialog->prepare(currentMode, groupKey, QStringLiteral("搜索添加宝贝链接(URL)-") + name);
    if (addDialog->exec() == QDialog::Accepted)
        reloadList();
}
