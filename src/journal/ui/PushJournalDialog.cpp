/*
 * Shows the push journal as two lists, the runs above and the entries of the chosen run or of a
 * search below. Choosing a run loads its entries through runChosen, while a search fills the same
 * lower list from all runs, so the export writes whichever of the two is on display. Uncertain
 * increments can be settled here one by one, after which everything is read again. An undo is not
 * carried out here: the dialog stores the run's id in undoRun and closes.
 */
#include "journal/ui/PushJournalDialog.h"

#include "common/AppInfo.h"
#include "common/Dialogs.h"
#include "export/ui/ListCommands.h"
#include "journal/OpenDoubts.h"
#include "journal/PushJournal.h"
#include "journal/PushJournalQuery.h"
#include "store/SqlRun.h"
#include "widgets/SortableList.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSplitter>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {
// The order must match the texts reload gives each run's row.
const QStringList kRunCaptions{QStringLiteral("开始时间"), QStringLiteral("操作"), QStringLiteral("帐号"),
                               QStringLiteral("发起"),     QStringLiteral("成功"), QStringLiteral("失败"),
                               QStringLiteral("结果未知")};
// Serves as the list's header and as the headings of the export, so the order must match the texts
// in showEntries.
const QStringList kEntryCaptions{
    QStringLiteral("开始时间"), QStringLiteral("操作"),     QStringLiteral("商品数字ID"),
    QStringLiteral("SKUID"),    QStringLiteral("商家编码"), QStringLiteral("原值"),
    QStringLiteral("新值"),     QStringLiteral("方式"),     QStringLiteral("结果"),
    QStringLiteral("说明"),     QStringLiteral("发出时间"), QStringLiteral("应答时间"),
    QStringLiteral("调用")};

QTreeWidget* newList(const QStringList& captions, const QString& name, QWidget* parent) {
    auto* list = new QTreeWidget(parent);
    list->setObjectName(name);
    list->setHeaderLabels(captions);
    list->setRootIsDecorated(false);
    // Spares the view measuring every row, which holds as long as all rows have the same height.
    list->setUniformRowHeights(true);
    list->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    EnableColumnSorting(list);
    return list;
}

// Only stock requests have a mode. Rows of other kinds carry the default Full, which would
// otherwise show as 全量, so their cell stays empty.
QString modeCaption(const PushEntryRow& row) {
    if (row.kind != u"stock")
        return QString();
    return row.mode == StockMode::Incremental ? QStringLiteral("增量") : QStringLiteral("全量");
}
} // namespace

PushJournalDialog::PushJournalDialog(QSqlDatabase db, QWidget* parent) : QDialog(parent), db(std::move(db)) {
    setObjectName(QStringLiteral("pushJournalWindow"));
    setWindowTitle(QStringLiteral("同步记录"));
    resize(980, 600);

    searchBox = new QLineEdit(this);
    searchBox->setObjectName(QStringLiteral("journalSearchBox"));
    searchBox->setPlaceholderText(QStringLiteral("商品数字ID或商家编码"));
    auto* searchButton = new QPushButton(QStringLiteral("搜索"), this);
    auto* exportButton = new QPushButton(QStringLiteral("导出..."), this);
    exportButton->setObjectName(QStringLiteral("journalExportButton"));
    auto* closeButton = new QPushButton(QStringLiteral("关闭"), this);
    undoButton = new QPushButton(QStringLiteral("撤销此次同步..."), this);
    undoButton->setObjectName(QStringLiteral("journalUndoButton"));
    undoButton->setToolTip(QStringLiteral("把所选同步中成功的请求恢复为同步前的数量、价格或上下架状态"));
    // Stays off until runChosen finds a current run of a kind that can be undone.
    undoButton->setEnabled(false);
    settleButton = new QPushButton(QStringLiteral("核对结果未知..."), this);
    settleButton->setObjectName(QStringLiteral("journalSettleButton"));
    settleButton->setToolTip(
        QStringLiteral("增量库存更新结果未知的SKU不会再上传,到店铺核对后在这里确认是否已生效"));
    auto* bar = new QHBoxLayout;
    bar->addWidget(new QLabel(QStringLiteral("查找:"), this));
    bar->addWidget(searchBox, 1);
    bar->addWidget(searchButton);
    bar->addStretch();
    bar->addWidget(settleButton);
    bar->addWidget(undoButton);
    bar->addWidget(exportButton);
    bar->addWidget(closeButton);

    runs = newList(kRunCaptions, QStringLiteral("journalRuns"), this);
    entries = newList(kEntryCaptions, QStringLiteral("journalEntries"), this);
    auto* split = new QSplitter(Qt::Vertical, this);
    split->addWidget(runs);
    split->addWidget(entries);
    // When the window grows, the added height goes to the entries.
    split->setStretchFactor(1, 2);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(bar);
    layout->addWidget(split, 1);

    connect(runs, &QTreeWidget::currentItemChanged, this, &PushJournalDialog::runChosen);
    connect(searchButton, &QPushButton::clicked, this, &PushJournalDialog::search);
    connect(searchBox, &QLineEdit::returnPressed, this, &PushJournalDialog::search);
    connect(exportButton, &QPushButton::clicked, this, &PushJournalDialog::exportEntries);
    connect(closeButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(undoButton, &QPushButton::clicked, this, &PushJournalDialog::undoChosenRun);
    connect(settleButton, &QPushButton::clicked, this, &PushJournalDialog::settleOpenDoubts);
    // Comes after the connections: selecting the first run in reload raises currentItemChanged,
    // and that is what fills the entries list at opening.
    reload();
}

// Rebuilds both lists and selects the first run shown, whose entries then load through runChosen.
// Also called after settling doubts, since the answers can change what the lists show.
void PushJournalDialog::reload() {
    runs->clear();
    entries->clear();
    try {
        for (const PushRunSummary& run : ReadPushRuns(db)) {
            auto* item =
                new SortableItem(runs, {run.startTime, PushKindCaption(run.kind), run.account,
                                           PushStarterCaption(run.startedBy), QString::number(run.ok),
                                           QString::number(run.failed), QString::number(run.unknown)});
            // The row carries the run's id and the stored kind word as hidden data. The visible
            // cells hold captions, and sorting moves rows, so neither text nor position could
            // identify the run.
            item->setData(0, Qt::UserRole, run.id);
            item->setData(1, Qt::UserRole, run.kind);
        }
    } catch (const SqlError& e) {
        showUnexpectedError(e.text());
        return;
    }
    if (runs->topLevelItemCount() > 0)
        runs->setCurrentItem(runs->topLevelItem(0));
    showOpenDoubtCount();
}

// A failed read leaves the count at 0, which disables the button just as having no open doubts
// does. With three open the button reads 核对结果未知(3)... and is enabled.
void PushJournalDialog::showOpenDoubtCount() {
    qsizetype open = 0;
    try {
        open = ReadOpenDoubts(db).size();
    } catch (const SqlError& e) {
        showUnexpectedError(e.text());
    }
    settleButton->setText(open > 0 ? QStringLiteral("核对结果未知(%1)...").arg(open)
                                   : QStringLiteral("核对结果未知..."));
    settleButton->setEnabled(open > 0);
}

void PushJournalDialog::settleOpenDoubts() {
    try {
        // The list is read once, before the first question, so settling a doubt does not disturb
        // the loop. Each answer is stored at once; Cancel ends the questions but keeps the answers
        // already given.
        for (const OpenDoubt& doubt : ReadOpenDoubts(db)) {
            const DialogAnswer answer = Dialogs::instance().message(
                kHintCaption, DialogIcon::Question,
                QStringLiteral("店铺:%1\r\n%2\r\n\r\n请到店铺核对该SKU的库存:这次增量是否已经生效?\r\n"
                               "是: 已生效(不再上传);  否: 没有生效(下次重新上传);  取消: 以后再核对")
                    .arg(doubt.account, DoubtLine(doubt)),
                DialogButtons::YesNoCancel);
            if (answer == DialogAnswer::Cancel)
                break;
            SettleDoubt(db, doubt, answer == DialogAnswer::Yes);
        }
    } catch (const SqlError& e) {
        showUnexpectedError(e.text());
    }
    // Runs after a cancel or an error as well, because some doubts may have been settled by then.
    reload();
}

// Also called by search to return to the run's entries. There may be no current run, for instance
// in an empty journal; the undo button is then switched off and the entries list is left alone.
void PushJournalDialog::runChosen() {
    const QTreeWidgetItem* item = runs->currentItem();
    undoButton->setEnabled(item && PushJournal::canUndo(item->data(1, Qt::UserRole).toString()));
    if (!item)
        return;
    try {
        showEntries(ReadPushEntries(db, item->data(0, Qt::UserRole).toLongLong()));
    } catch (const SqlError& e) {
        showUnexpectedError(e.text());
    }
}

void PushJournalDialog::search() {
    const QString text = searchBox->text().trimmed();
    // An empty search is the way back to the chosen run: clicking the run that is already current
    // raises no change signal and would load nothing.
    if (text.isEmpty()) {
        runChosen();
        return;
    }
    try {
        // The selection above does not change, so the undo button still refers to the chosen run
        // and not to the runs whose entries were found.
        showEntries(SearchPushEntries(db, text));
    } catch (const SqlError& e) {
        showUnexpectedError(e.text());
    }
}

void PushJournalDialog::showEntries(const QList<PushEntryRow>& rows) {
    entries->clear();
    QList<QTreeWidgetItem*> items;
    items.reserve(rows.size());
    for (const PushEntryRow& row : rows) {
        // Built without a parent and handed over in one call below, which spares the list an
        // update per row; the tree owns the items from then on.
        items << new SortableItem(
            QStringList{row.runStartTime, PushKindCaption(row.kind), row.numIid, row.skuId, row.outerId,
                        row.oldValue, row.newValue, modeCaption(row), PushOutcomeCaption(row.outcome),
                        row.detail, row.sentTime, row.answeredTime, QString::number(row.call)});
    }
    entries->addTopLevelItems(items);
}

void PushJournalDialog::exportEntries() {
    ExportRows(
        QStringLiteral("jExport"), kEntryCaptions, AllRows(entries->topLevelItemCount()),
        [this](int row, int column) { return entries->topLevelItem(row)->text(column); },
        QStringLiteral("导出同步记录完成,请确认."));
}

void PushJournalDialog::undoChosenRun() {
    const QTreeWidgetItem* item = runs->currentItem();
    if (!item)
        return;
    // The undo runs on the main window's busy panel, so the journal closes first.
    undoRun = item->data(0, Qt::UserRole).toLongLong();
    // The close button accepts the dialog too, so the result code alone does not tell an undo from
    // a plain close; the id in undoRun has to be set before this call.
    accept();
}
