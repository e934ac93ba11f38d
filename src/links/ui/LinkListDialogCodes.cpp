// The link window's merchant-code tools.
#include "common/Dialogs.h"
#include "links/MerchantCodeTools.h"
#include "links/ui/LinkListView.h"
#include "links/ui/LinkListDialog.h"
#include "store/SqlRun.h"

// The commands here act on the highlighted rows, ask the user for confirmation or for a code,
// write to the database, and touch the list only after the write has returned. An SqlError is
// shown in a message and ends the command with the list as it was. Codes taken from the row's own
// title, typed by hand or blanked are put straight into the cells; the other commands call
// reloadList to read the rows again. Batch commands warn through warnWhenNothingSelected when no
// row is highlighted, while customCodeClicked then returns silently.
void LinkListDialog::codesFromTitlesClicked() {
    if (warnWhenNothingSelected(QStringLiteral("请选择要处理的项")))
        return;
    if (!askYesNo(QStringLiteral(
            "是否要 选中项自动截取标题中商家编码 ?\r\n(软件处理逻辑：自动根据标题从右到左进行识别是否为"
            "字母、数字及- _ / 空格，如遇到非以上内容即结束)")))
        return;
    const QList<QTreeWidgetItem*> rows = linkList->selectedInListOrder();
    QList<CustomCodeUpdate> updates;
    for (const QTreeWidgetItem* item : rows)
        updates.append(
            {LinkListView::uniqidOf(item), MerchantCodeFromTitle(item->text(TitleColumn).trimmed())});
    try {
        StoreCustomCodes(db, updates);
    } catch (const SqlError& e) {
        showUnexpectedError(e.text());
        return;
    }
    // updates was filled by walking rows from first to last, so updates[i] belongs to rows[i];
    // both must keep the same length and order.
    for (qsizetype i = 0; i < rows.size(); ++i)
        rows[i]->setText(MainCodeColumn, updates[i].code);
}

void LinkListDialog::customCodeClicked() {
    const QList<QTreeWidgetItem*> rows = linkList->selectedInListOrder();
    if (rows.isEmpty())
        return;
    // With several rows highlighted, the topmost one gets the code and the rest are left alone.
    QTreeWidgetItem* row = rows.first();
    const qint64 key = LinkListView::uniqidOf(row);
    const std::optional<QString> answer =
        Dialogs::instance().input(QStringLiteral("自定义商家编码 URL:") + row->text(UrlColumn),
                                  QStringLiteral("请输入商家编码:"), row->text(MainCodeColumn));
    // No value ends the command silently. An answer made only of blanks is a value that trims to
    // empty and gets the warning below, and " A-1 " is checked and stored as "A-1".
    if (!answer)
        return;
    const QString code = answer->trimmed();
    if (code.isEmpty()) {
        showWarning(QStringLiteral("自定义商家编码不能为空,请重新输入."));
        return;
    }
    try {
        // Checked before the store, so that a code already in use leaves both the database and the
        // row untouched.
        if (CustomCodeTaken(db, currentMode, key, code)) {
            showWarning(QStringLiteral("自定义商家编码失败,原因:\"") + code +
                        QStringLiteral("\"商家编码已存在."));
            return;
        }
        StoreCustomCode(db, key, code);
    } catch (const SqlError& e) {
        showUnexpectedError(e.text());
        return;
    }
    row->setText(MainCodeColumn, code);
}

void LinkListDialog::clearCodesClicked() {
    if (warnWhenNothingSelected(QStringLiteral("请选择要清除的项")))
        return;
    const QList<QTreeWidgetItem*> rows = linkList->selectedInListOrder();
    const QString question = rows.size() == 1
                                 ? QStringLiteral("是否要对: ") + rows.first()->text(UrlColumn) +
                                       QStringLiteral(" 进行 \"清除商家编码\" 操作?")
                                 : QStringLiteral("是否要对选中的 ") + QString::number(rows.size()) +
                                       QStringLiteral(" 个项进行 \"清除商家编码\" 操作?");
    if (!askYesNo(question))
        return;
    try {
        ClearMerchantCodes(db, linkList->selectedIds());
    } catch (const SqlError& e) {
        showUnexpectedError(e.text());
        return;
    }
    // The cells are not patched here, so the rows are read again; this empties the list first, and
    // the highlighting goes with it.
    reloadList();
}

void LinkListDialog::blankCodesClicked() {
    if (warnWhenNothingSelected(QStringLiteral("请选择项")))
        return;
    const QList<QTreeWidgetItem*> rows = linkList->selectedInListOrder();
    if (!askYesNo(QStringLiteral("是否要将选中的 ") + QString::number(rows.size()) +
                  QStringLiteral(" 个项主商家编码设为空?")))
        return;
    try {
        BlankMerchantCodes(db, linkList->selectedIds());
    } catch (const SqlError& e) {
        showUnexpectedError(e.text());
        return;
    }
    // Setting the cells in place keeps the highlighting and the current sort order, which a reload
    // would lose.
    for (QTreeWidgetItem* row : rows)
        row->setText(MainCodeColumn, QString());
}

void LinkListDialog::generateCodesClicked() {
    if (warnWhenNothingSelected(QStringLiteral("请选择项")))
        return;
    const QList<qint64> ids = linkList->selectedIds();
    if (!askYesNo(QStringLiteral("是否要将选中的 ") + QString::number(ids.size()) +
                  QStringLiteral(" 个项批量生成主商家编码?")))
        return;
    try {
        GenerateMerchantCodes(db, ids);
    } catch (const SqlError& e) {
        showUnexpectedError(e.text());
        return;
    }
    reloadList();
}

void LinkListDialog::codesFromSourceTitlesClicked() {
    if (warnWhenNothingSelected(QStringLiteral("请选择项")))
        return;
    const QList<QTreeWidgetItem*> rows = linkList->selectedInListOrder();
    if (!askYesNo(QStringLiteral("是否要将选中的 ") + QString::number(rows.size()) +
                  QStringLiteral(" 个项-与源标题关联生成自定义商家编码?")))
        return;
    try {
        // SourceTitleCode needs the database for each title, so the lookups sit inside the try as
        // well. The codes are gathered first and stored in one call: if the lookup for the third
        // of five rows throws, none of the five has been stored.
        QList<CustomCodeUpdate> updates;
        for (const QTreeWidgetItem* row : rows)
            updates.append({LinkListView::uniqidOf(row), SourceTitleCode(db, row->text(TitleColumn))});
        StoreCustomCodes(db, updates);
    } catch (const SqlError& e) {
        showUnexpectedError(e.text());
        return;
    }
    reloadList();
}
