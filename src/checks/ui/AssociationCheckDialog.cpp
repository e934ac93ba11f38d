/*
 * Shows two lists of association values that occur more than once, one for the source rows and one
 * for an account's target rows. The constructor builds the controls and menus but reads nothing;
 * load must follow to set the mode, the headings and the rows. The mode is kept because the query
 * and the menu's caption both depend on it.
 */
#include "checks/ui/AssociationCheckDialog.h"

#include "checks/CheckQueries.h"
#include "checks/ui/CheckLists.h"
#include "common/Dialogs.h"
#include "store/SqlRun.h"

#include <QApplication>
#include <QClipboard>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {
// The caption of the key column replaces %1, and the bars split the text into four headings. The
// key lands in column 1, which load renames and the copy command reads.
const QString kCaptionTemplate = QStringLiteral("序号|%1|唯一值|个数");
} // namespace

AssociationCheckDialog::AssociationCheckDialog(QSqlDatabase database, QWidget* parent)
    : QDialog(parent), db(std::move(database)) {
    setObjectName(QStringLiteral("associationCheckWindow"));
    setWindowTitle(QStringLiteral(" 关联值检查工具"));
    resize(574, 471);
    heading = new QLabel(this);
    heading->setObjectName(QStringLiteral("associationHeading"));
    heading->setTextFormat(Qt::RichText);
    sourceList = NewCheckList(kCaptionTemplate.arg(QStringLiteral("主商家编码")).split(u'|'),
                              QStringLiteral("sourceDuplicates"), this);
    targetList = NewCheckList(kCaptionTemplate.arg(QStringLiteral("主商家编码")).split(u'|'),
                              QStringLiteral("targetDuplicates"), this);
    auto* close = new QPushButton(QStringLiteral("取消"), this);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(heading);
    layout->addWidget(
        new QLabel(QStringLiteral("以下是源宝贝关联值不唯一的宝贝,为了保证同步的准确性，请维护它."), this));
    layout->addWidget(sourceList, 1);
    layout->addWidget(
        new QLabel(QStringLiteral("以下是目标宝贝关联值不唯一的宝贝,为了保证同步的准确性，请维护它."), this));
    layout->addWidget(targetList, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(close);
    layout->addLayout(buttons);

    for (QTreeWidget* list : {sourceList, targetList}) {
        SetCheckListMenu(list, [this, list](QMenu& menu) {
            // The key is worked out when the menu opens, not when it is set up, so the caption
            // follows the mode of the latest load.
            const CheckKey key = CheckKeyOf(mode);
            // The key of the row under the cursor: one row only.
            menu.addAction(key.column == u"oldcode" ? QStringLiteral("复制货号(&C)")
                                                    : QStringLiteral("复制主商家编码(&C)"),
                           list, [list] {
                               // There may be no current row, for instance in an empty list; the
                               // clipboard then keeps its content.
                               if (QTreeWidgetItem* item = list->currentItem())
                                   QApplication::clipboard()->setText(item->text(1));
                           });
            menu.addAction(QStringLiteral("导出列表数据(&E)..."), list, [list] { ExportCheckList(list); });
        });
    }
}

// The headings change before the queries run, so they already name the new mode if a query fails.
// The source list is filled first and keeps its rows when the target query throws.
bool AssociationCheckDialog::load(AssociationMode associationMode, const QString& modeCaption,
                                  const QString& account) {
    mode = associationMode;
    // The label shows rich text, so the caption is escaped; a "<" in it would otherwise be taken
    // for markup.
    heading->setText(QStringLiteral("当前唯一值设置:<b><font color=\"red\">%1</font></b>")
                         .arg(modeCaption.toHtmlEscaped()));
    const QString caption = CheckKeyOf(mode).caption;
    for (QTreeWidget* list : {sourceList, targetList})
        list->headerItem()->setText(1, caption);
    try {
        fill(sourceList, std::nullopt);
        fill(targetList, account);
    } catch (const SqlError& e) {
        showUnexpectedError(e.text());
        return false;
    }
    return true;
}

// Clearing first lets load run again without doubling the rows. No account means the source rows.
// AddCheckRow puts the number in front, so the three texts fill columns 1 to 3.
void AssociationCheckDialog::fill(QTreeWidget* list, const std::optional<QString>& account) {
    list->clear();
    for (const DuplicateValue& value : DuplicateAssociationValues(db, mode, account))
        AddCheckRow(list, {value.key, value.value, QString::number(value.count)});
}
