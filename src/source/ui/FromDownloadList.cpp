// The link window's list: groups drop-down, reloading, totals, colours and check marks.
#include "app/Dialogs.h"
#include "source/LinkEdits.h"
#include "source/LinkGroups.h"
#include "source/LinkRows.h"
#include "source/ui/CheckedGroupBox.h"
#include "source/ui/LinkListView.h"
#include "source/ui/TfrmFromDownload.h"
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

QStringList TfrmFromDownload::checkedGroups() const {
    return _Groups->checkedNames();
}

// The names go in before the check marks, which refer to them. Both belong to the current mode, so
// a change of mode calls for loading them again.
void TfrmFromDownload::GetGroupList() {
    try {
        LinkGroups groups(db, currentMode);
        _Groups->setGroups(groups.names());
        _Groups->setCheckedNames(groups.storedFilter());
    } catch (const SqlError& e) {
        showUnexpectedError(e.text());
    }
}

void TfrmFromDownload::groupChecksChanged() {
    try {
        LinkGroups(db, currentMode).storeFilter(_Groups->checkedNames());
    } catch (const SqlError& e) {
        showUnexpectedError(e.text());
    }
}

void TfrmFromDownload::GetDataList() {
    if (busy())
        return;
    // A delayed fill that is still waiting would load the same list a second time.
    fillTimer->stop();
    enableMainArea(false);
    _List->clear();
    // A cancel left over from an earlier load would otherwise end this one at its first step.
    progress.CancelRequested = false;
    progress.showPanel(kPanel, QStringLiteral("读取数据中..."));

    LinkFilter filter;
    filter.mode = currentMode;
    filter.groups = checkedGroups();
    filter.keyword = _Keyword->text();
    filter.missingInOtherMode = chkObjectConfig->isChecked();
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
    // With 450 rows the steps start at 0, 200 and 400, the captions show 1, 201 and 401, and the
    // last step adds 50. An empty result skips the loop.
    for (int from = 0; from < count; from += kRowsPerStep) {
        progress.setCaption(kPanel, QStringLiteral("读取数据中...") + QString::number(from + 1) + u'/' +
                                        QString::number(count));
        // Lets the caption repaint and a click on cancel arrive. Other events run here as well,
        // which is why the main area is disabled during the fill.
        QCoreApplication::processEvents();
        if (progress.CancelRequested) {
            progress.CancelRequested = false;
            // Rows added so far stay in the list, and the totals and the signal below still
            // follow.
            break;
        }
        _List->addRows(rows.mid(from, kRowsPerStep));
    }
    GetTotal();
    progress.hidePanel(kPanel);
    enableMainArea(true);
    // Also sent after a cancelled fill, but not after a failed read, which returns earlier.
    emit dataListed();
}

void TfrmFromDownload::GetTotal() {
    int stored = 0;
    try {
        // This count takes the mode but not the filter, so it can exceed the number of rows shown.
        // If it fails, the old status text stays.
        stored = CountLinks(db, currentMode);
    } catch (const SqlError& e) {
        showUnexpectedError(e.text());
        return;
    }
    _StatusBar->setText(QStringLiteral(" 共 ") + QString::number(stored) +
                        QStringLiteral(" 项  ,  当前显示") + QString::number(_List->topLevelItemCount()) +
                        QStringLiteral(" 项"));
}

QColor TfrmFromDownload::SetFillColor(int index) const {
    return _List->rowColour(index);
}

void TfrmFromDownload::checkAllClicked(bool checked) {
    if (busy())
        return;
    for (QTreeWidgetItem* item : _List->allRows())
        item->setCheckState(0, checked ? Qt::Checked : Qt::Unchecked);
}

void TfrmFromDownload::checkSelected(bool checked) {
    for (QTreeWidgetItem* item : _List->selectedInListOrder())
        item->setCheckState(0, checked ? Qt::Checked : Qt::Unchecked);
}

void TfrmFromDownload::saveConfigClicked() {
    if (busy())
        return;
    QList<LinkCheck> checks;
    // Unchecked rows are passed too, so that a removed check mark is saved as well. Rows that the
    // filter kept out of the list are not part of it.
    for (const QTreeWidgetItem* item : _List->allRows())
        checks.append({LinkListView::uniqidOf(item), item->checkState(0) == Qt::Checked});
    try {
        SaveLinkChecks(db, checks);
    } catch (const SqlError& e) {
        showUnexpectedError(e.text());
        return;
    }
    showInfo(QStringLiteral("保存配置下载源完成,请确认"));
}
