/*
 * Compares the number of rows per key in the source and the target, and shows the SKUs behind a
 * key on a double click. load sets the key column and the account, then compute fills the summary
 * from the state of the radio buttons and the check box. The summary's key column feeds the later
 * steps: the details and the copied item links start from its text. A change of any choice runs
 * the count again, and no result is kept besides the rows on show.
 */
#include "checks/ui/CheckStatisticsDialog.h"

#include "checks/ui/CheckLists.h"
#include "common/Dialogs.h"
#include "export/ui/ListCommands.h"
#include "store/SqlRun.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {
// A side that lacks the key shows a blank cell, not a 0.
QString countText(const std::optional<qint64>& count) {
    return count ? QString::number(*count) : QString();
}

// Both detail lists share these headings. The key's caption is a placeholder until load sets it
// for the mode.
QStringList detailCaptions(const QString& key) {
    return {QStringLiteral("NO"), key, QStringLiteral("颜色"), QStringLiteral("SKU尺码")};
}
} // namespace

// Just the controls and their connections are made here. The key and the account are still unset,
// so load has to run before the lists mean anything.
CheckStatisticsDialog::CheckStatisticsDialog(QSqlDatabase database, QWidget* parent)
    : QDialog(parent), db(std::move(database)) {
    setObjectName(QStringLiteral("checkStatisticsWindow"));
    setWindowTitle(QStringLiteral("源与目标宝贝检查统计工具"));
    resize(1006, 554);

    auto* sources = new QGroupBox(QStringLiteral("源数据"), this);
    shopSource = new QRadioButton(QStringLiteral("源宝贝列表(对方店铺)"), sources);
    shopSource->setObjectName(QStringLiteral("shopSourceRadio"));
    shopSource->setChecked(true);
    stockSource = new QRadioButton(QStringLiteral("自定义商品库存列表"), sources);
    stockSource->setObjectName(QStringLiteral("stockSourceRadio"));
    auto* sourceRow = new QHBoxLayout(sources);
    sourceRow->addWidget(shopSource);
    sourceRow->addWidget(stockSource);
    differencesOnly = new QCheckBox(QStringLiteral("只显示存在差异的宝贝"), this);
    differencesOnly->setObjectName(QStringLiteral("differencesOnlyBox"));
    bySource = new QRadioButton(QStringLiteral("以源主商家编码统计"), this);
    bySource->setObjectName(QStringLiteral("bySourceRadio"));
    bySource->setChecked(true);
    byTarget = new QRadioButton(QStringLiteral("以目标主商家编码统计"), this);
    byTarget->setObjectName(QStringLiteral("byTargetRadio"));
    summary = NewCheckList({QStringLiteral("NO"), QStringLiteral("主商家编码"), QStringLiteral("源:个数"),
                            QStringLiteral("目标:个数")},
                           QStringLiteral("summaryList"), this);
    sourceTitle = new QLabel(shopSource->text(), this);
    sourceDetail =
        NewCheckList(detailCaptions(QStringLiteral("主商家编码")), QStringLiteral("sourceDetail"), this);
    sourceDetail->setStyleSheet(QStringLiteral("QTreeWidget { background: #fffbf0; }"));
    targetDetail =
        NewCheckList(detailCaptions(QStringLiteral("主商家编码")), QStringLiteral("targetDetail"), this);
    targetDetail->setStyleSheet(QStringLiteral("QTreeWidget { background: #ffffe1; }"));
    // The three narrow columns are number, key and colour; the size column keeps its default
    // width.
    for (QTreeWidget* detail : {sourceDetail, targetDetail}) {
        for (auto [column, width] : {std::pair{0, 36}, std::pair{1, 84}, std::pair{2, 64}})
            detail->setColumnWidth(column, width);
    }
    auto* close = new QPushButton(QStringLiteral("取消"), this);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    // Each pair is one choice, also while the window is not shown.
    for (auto [first, second] : {std::pair{shopSource, stockSource}, std::pair{bySource, byTarget}}) {
        // A QButtonGroup is exclusive by default, so checking one button clears the other. It does
        // not own the buttons, which stay with their parent widgets.
        auto* choice = new QButtonGroup(this);
        choice->addButton(first);
        choice->addButton(second);
    }

    auto* left = new QVBoxLayout;
    left->addWidget(sources);
    left->addWidget(new QLabel(QStringLiteral("请双击列表项,显示明细:"), this));
    left->addWidget(differencesOnly);
    auto* direction = new QHBoxLayout;
    direction->addWidget(bySource);
    direction->addWidget(byTarget);
    left->addLayout(direction);
    left->addWidget(summary, 1);
    auto* middle = new QVBoxLayout;
    middle->addWidget(sourceTitle);
    middle->addWidget(sourceDetail, 1);
    auto* right = new QVBoxLayout;
    right->addWidget(new QLabel(QStringLiteral("目标店铺(我的店铺):"), this));
    right->addWidget(targetDetail, 1);
    auto* panes = new QHBoxLayout;
    panes->addLayout(left, 4);
    panes->addLayout(middle, 3);
    panes->addLayout(right, 3);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(panes, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(close);
    layout->addLayout(buttons);

    // The clicked signal comes from the user's click and not from setChecked, so setting the
    // defaults above would start no query. The title of the source details takes the chosen
    // button's text.
    for (QRadioButton* radio : {shopSource, stockSource})
        connect(radio, &QRadioButton::clicked, this, [this, radio] {
            sourceTitle->setText(radio->text());
            compute();
        });
    // The differences box queries again as well, because the rows it hides are not kept anywhere.
    for (QAbstractButton* button :
         std::initializer_list<QAbstractButton*>{differencesOnly, bySource, byTarget})
        connect(button, &QAbstractButton::clicked, this, [this] { compute(); });
    connect(summary, &QTreeWidget::itemDoubleClicked, this,
            [this](QTreeWidgetItem* item) { showDetails(item); });

    // Column 1 is the key in the summary. Copying and exporting work on the texts shown, while the
    // link command goes back to the store for the item ids.
    SetCheckListMenu(summary, [this](QMenu& menu) {
        menu.addAction(QStringLiteral("复制主商家编码(&C)"), this,
                       [this] { CopySelectedColumn(summary, 1); });
        menu.addAction(QStringLiteral("导出列表数据(&E)..."), this, [this] { ExportCheckList(summary); });
        menu.addAction(QStringLiteral("复制URL链接"), this, [this] { copyUrls(); });
    });
    for (QTreeWidget* detail : {sourceDetail, targetDetail}) {
        // The list is captured by value because the loop variable is gone when the menu opens.
        // Columns 1 to 3 are key, colour and size, as showDetails fills them.
        SetCheckListMenu(detail, [detail](QMenu& menu) {
            menu.addAction(QStringLiteral("复制 商家编码"), detail,
                           [detail] { CopySelectedColumn(detail, 1); });
            menu.addAction(QStringLiteral("复制 颜色"), detail, [detail] { CopySelectedColumn(detail, 2); });
            menu.addAction(QStringLiteral("复制 SKU尺码"), detail,
                           [detail] { CopySelectedColumn(detail, 3); });
            menu.addAction(QStringLiteral("导出列表数据(&E)..."), detail,
                           [detail] { ExportCheckList(detail); });
        });
    }
}

// Read from the button at each query, so there is no second copy of the choice to keep in step.
CheckSource CheckStatisticsDialog::source() const {
    return shopSource->isChecked() ? CheckSource::Shop : CheckSource::StockList;
}

// The key and the account are stored since later clicks use them without another load. The radio
// buttons and the check box keep their state, so a second load counts with the choices last made.
bool CheckStatisticsDialog::load(AssociationMode mode, const QString& currentAccount) {
    key = CheckKeyOf(mode);
    account = currentAccount;
    for (QTreeWidget* list : {summary, sourceDetail, targetDetail})
        list->headerItem()->setText(1, key.caption);
    // The two directions are named after the grouping column: merchant code for outer_id, article
    // number for oldcode.
    const bool byCode = key.column == u"outer_id";
    bySource->setText(byCode ? QStringLiteral("以源主商家编码统计") : QStringLiteral("以源货号统计"));
    byTarget->setText(byCode ? QStringLiteral("以目标主商家编码统计") : QStringLiteral("以目标货号统计"));
    return compute();
}

// Lists are emptied before the query, so after an error the window shows no rows from an earlier
// choice. The details go too, as they belong to a summary row that is about to vanish.
bool CheckStatisticsDialog::compute() {
    clearDetails();
    summary->clear();
    QList<KeyCounts> rows;
    try {
        rows = CountRowsPerKey(db, key, source(), account, bySource->isChecked());
    } catch (const SqlError& e) {
        showUnexpectedError(e.text());
        return false;
    }
    for (const KeyCounts& row : rows) {
        // A missing count differs from any number: 3 against 3 is hidden when just differences are
        // wanted, while 3 against 2 and 3 against a blank stay and are painted red.
        if (differencesOnly->isChecked() && !row.differs())
            continue;
        AddCheckRow(summary, {row.key, countText(row.source), countText(row.target)}, row.differs());
    }
    return true;
}

void CheckStatisticsDialog::clearDetails() {
    sourceDetail->clear();
    targetDetail->clear();
}

// The key is taken from column 1 of the clicked row, with the source and account that compute
// used. A key shown as blank finds the rows with a null or an empty key.
void CheckStatisticsDialog::showDetails(QTreeWidgetItem* item) {
    if (!item)
        return;
    // Emptied before the read, so a failed query leaves both panes blank instead of showing
    // another key's SKUs.
    clearDetails();
    KeyDetails details;
    try {
        details = RowsOfKey(db, key, source(), account, item->text(1));
    } catch (const SqlError& e) {
        showUnexpectedError(e.text());
        return;
    }
    // Target rows are added without red, as RowsOfKey marks just the source rows that have no
    // counterpart.
    for (const KeySku& sku : details.target)
        AddCheckRow(targetDetail, {sku.key, sku.color, sku.size});
    for (const KeySku& sku : details.source)
        AddCheckRow(sourceDetail, {sku.key, sku.color, sku.size}, sku.unmatched);
}

// Turns the selected keys into item ids and those into page addresses, one per line on the
// clipboard. A key may yield several lines or none, so their number need not match the selection.
void CheckStatisticsDialog::copyUrls() {
    QStringList keys;
    for (QTreeWidgetItem* item : summary->selectedItems())
        keys << item->text(1);
    // CopyLines comes after the last query, so an SqlError skips it and no partial list is copied.
    try {
        QStringList pages;
        for (const QString& id : SourceItemIdsOfKeys(db, key, keys))
            pages << ItemPageUrl(id).toString();
        CopyLines(pages);
    } catch (const SqlError& e) {
        showUnexpectedError(e.text());
    }
}
