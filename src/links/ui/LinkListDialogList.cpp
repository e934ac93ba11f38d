// The link window's list: groups drop-down, reloading, totals, colours and check marks.
#include "common/Dialogs.h"
#include "links/LinkEdits.h"
#include "links/LinkGroups.h"
#include "links/LinkRows.h"
#include "links/ui/CheckedGroupBox.h"
#include "links/ui/LinkListView.h"
#include "links/ui/LinkListDialog.h"
#include "store/SqlRun.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>

namespace {
// Rows added between two looks at the cancel button.
constexpr int kRowsPerStep = 200;
} // namespace

// The list shows the links of currentMode, narrowed by ticked groups, keyword and the other-mode
// box. reloadList reads all matching rows at once, then adds them in batches and handles events in
// between, so the window can repaint and be cancelled. While it runs, the progress panel makes
// busy() true, which keeps reloads, check-all and saving from starting in the middle. Ticks in the
// drop-down are stored as they change and restored by reloadGroups; row check marks are written by
// saveConfigClicked.
QStringList LinkListDialog::checkedGroups() const {
    return groupBox->checkedNames();
}

void LinkListDialog::reloadGroups() {
    try {
        LinkGroups groups(db, currentMode);
        // Names go in first, because the stored filter can only tick groups that the drop-down
        // already holds.
        groupBox->setGroups(groups.names());
        groupBox->setCheckedNames(groups.storedFilter());
    } catch (const SqlError& e) {
        showUnexpectedError(e.text());
    }
}

void LinkListDialog::groupChecksChanged() {
    try {
        LinkGroups(db, currentMode).storeFilter(groupBox->checkedNames());
    } catch (const SqlError& e) {
        showUnexpectedError(e.text());
    }
}

void LinkListDialog::reloadList() {
    if (busy())
        return;
    // Events are handled during the fill below, so a timer left running could fire in the middle
    // of it.
    fillTimer->stop();
    enableMainArea(false);
    linkList->clear();
    const CancelToken reading = progress.beginCancellable();
    progress.showPanel(kPanel, QStringLiteral("读取数据中..."));

    LinkFilter filter;
    filter.mode = currentMode;
    filter.groups = checkedGroups();
    filter.keyword = keywordEdit->text();
    filter.missingInOtherMode = otherModeMissingBox->isChecked();
    QList<LinkRow> rows;
    try {
        rows = ReadLinks(db, filter);
    } catch (const SqlError& e) {
        // The window must stay usable after a failed reload.
        progress.hidePanel(kPanel);
        enableMainArea(true);
        showUnexpectedError(e.text());
        return;
    }

    const int count = int(rows.size());
    // With 450 rows the captions read 1/450, 201/450 and 401/450, and the batches hold 200, 200
    // and 50 rows. With no rows the loop is skipped and the list stays empty.
    for (int from = 0; from < count; from += kRowsPerStep) {
        progress.setCaption(kPanel, QStringLiteral("读取数据中...") + QString::number(from + 1) + u'/' +
                                        QString::number(count));
        QCoreApplication::processEvents();
        // Looked at after the events are handled, since that is when a click on cancel arrives.
        // Batches already added stay in the list, and the code below still runs, so the total, the
        // panel and dataListed are handled as after a full load.
        if (reading.cancelled()) {
            progress.cancelHonoured(reading);
            break;
        }
        linkList->addRows(rows.mid(from, kRowsPerStep));
    }
    showTotal();
    progress.hidePanel(kPanel);
    enableMainArea(true);
    emit dataListed();
}

void LinkListDialog::showTotal() {
    int stored = 0;
    try {
        stored = CountLinks(db, currentMode);
    } catch (const SqlError& e) {
        showUnexpectedError(e.text());
        return;
    }
    // The first number counts the stored links of this mode, the second the rows in the list; they
    // differ when a filter applies or the fill was cancelled.
    statusLine->setText(QStringLiteral(" 共 ") + QString::number(stored) +
                        QStringLiteral(" 项  ,  当前显示") + QString::number(linkList->topLevelItemCount()) +
                        QStringLiteral(" 项"));
}

QColor LinkListDialog::rowColour(int index) const {
    return linkList->rowColour(index);
}

void LinkListDialog::checkAllClicked(bool checked) {
    if (busy())
        return;
    for (QTreeWidgetItem* item : linkList->allRows())
        item->setCheckState(0, checked ? Qt::Checked : Qt::Unchecked);
}

void LinkListDialog::checkSelected(bool checked) {
    for (QTreeWidgetItem* item : linkList->selectedInListOrder())
        item->setCheckState(0, checked ? Qt::Checked : Qt::Unchecked);
}

void LinkListDialog::saveConfigClicked() {
    if (busy())
        return;
    QList<LinkCheck> checks;
    // Takes the unticked rows too, so that removing a tick is saved as well. Links that the
    // current filter leaves out of the list are not part of the batch.
    for (const QTreeWidgetItem* item : linkList->allRows())
        checks.append({LinkListView::uniqidOf(item), item->checkState(0) == Qt::Checked});
    try {
        SaveLinkChecks(db, checks);
    } catch (const SqlError& e) {
        showUnexpectedError(e.text());
        return;
    }
    showInfo(QStringLiteral("保存配置下载源完成,请确认"));
}
