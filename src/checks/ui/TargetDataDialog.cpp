/*
 * Lists downloaded target rows and lets the user search, copy, export and delete them. load()
 * turns the toolbar's state into a filter, has ReadTargetRows fetch the rows and hands them to the
 * model; the menu's commands then work on what the model holds. The read runs inside load()
 * itself, and its progress callback processes events so that the panel can repaint and a cancel
 * click can set `cancelled`. The accounts must be set before the load that showing the window
 * starts.
 */
#include "checks/ui/TargetDataDialog.h"

#include "checks/ui/TargetDataModel.h"
#include "common/Dialogs.h"
#include "export/ui/ListCommands.h"
#include "store/SqlRun.h"
#include "widgets/BusyPanel.h"
#include "widgets/ReportView.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTimer>
#include <QToolBar>
#include <QTreeView>
#include <QVBoxLayout>

namespace {
// The pause lets the window appear before the read takes over its thread.
constexpr int kLoadDelayMs = 200;
} // namespace

TargetDataDialog::TargetDataDialog(QSqlDatabase database, QWidget* parent)
    : QDialog(parent), db(std::move(database)) {
    setObjectName(QStringLiteral("targetDataWindow"));
    setWindowTitle(QStringLiteral("目标店铺(我的店铺)已下载数据"));
    resize(943, 576);

    auto* bar = new QToolBar(this);
    bar->addAction(QStringLiteral("关闭"), this, &QDialog::accept);
    bar->addAction(QStringLiteral("刷新"), this, &TargetDataDialog::load);
    bar->addSeparator();
    firstRowsOnly = new QCheckBox(QStringLiteral("只显示前200行"), bar);
    firstRowsOnly->setObjectName(QStringLiteral("firstRowsOnlyBox"));
    firstRowsOnly->setStyleSheet(QStringLiteral("color: red;"));
    firstRowsOnly->setChecked(true);
    searchOnly = new QCheckBox(QStringLiteral("仅搜索"), bar);
    searchOnly->setObjectName(QStringLiteral("searchOnlyBox"));
    field = new QComboBox(bar);
    field->setObjectName(QStringLiteral("searchFieldBox"));
    field->addItems(TargetSearchFieldCaptions());
    // The combo index is the enum value, here and when load() casts it back, so the captions must
    // stay in the order of TargetSearchField.
    field->setCurrentIndex(int(TargetSearchField::OldCode));
    // Matches the unchecked searchOnly box; from then on its toggled signal keeps the two in step.
    field->setEnabled(false);
    keyword = new QLineEdit(bar);
    keyword->setObjectName(QStringLiteral("keywordEdit"));
    auto* search = new QPushButton(QStringLiteral("搜索"), bar);
    search->setObjectName(QStringLiteral("searchButton"));
    for (QWidget* w : std::initializer_list<QWidget*>{
             firstRowsOnly, searchOnly, field, new QLabel(QStringLiteral("关键字:"), bar), keyword, search})
        bar->addWidget(w);

    model = new TargetDataModel(this);
    list = new QTreeView(this);
    list->setObjectName(QStringLiteral("targetRows"));
    SetUpReportView(list);
    list->setModel(model);
    SetColumnWidths(list, TargetDataModel::columnWidths());
    total = new QLabel(QStringLiteral("  共 0  项"), this);
    total->setObjectName(QStringLiteral("totalLine"));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(bar);
    layout->addWidget(list, 1);
    layout->addWidget(total);

    // The panel is left out of the layout so that it floats over the list; resizeEvent() places
    // it. It must start hidden, because load() returns at once while it is visible.
    panel = new BusyPanel(this, QSize(353, 75), QSize(261, 27));
    panel->setObjectName(QStringLiteral("targetDataPanel"));
    panel->hide();
    connect(panel, &BusyPanel::cancelClicked, this, [this] {
        // This only leaves a mark: the read ends when its progress callback next returns
        // !cancelled.
        cancelled = true;
        panel->hide();
    });
    connect(search, &QPushButton::clicked, this, &TargetDataDialog::load);
    connect(keyword, &QLineEdit::returnPressed, this, &TargetDataDialog::load);
    // clicked is not emitted by setChecked(), so ticking the box from code starts no read, as
    // toggled would.
    connect(firstRowsOnly, &QCheckBox::clicked, this, &TargetDataDialog::load);
    connect(searchOnly, &QCheckBox::toggled, field, &QWidget::setEnabled);
    buildMenu();
}

// Names are kept exactly as split, without trimming: "a, b" gives "a" and " b", and an empty text
// gives one empty name. The list changes only at the next load().
void TargetDataDialog::setAccounts(const QString& accountBoxText) {
    accounts.clear();
    for (const QString& name : accountBoxText.split(u','))
        accounts << name;
}

// Runs at every showing, so a window opened again reads its rows anew. With `this` as the timer's
// context, the call is dropped if the dialog is gone by then.
void TargetDataDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    QTimer::singleShot(kLoadDelayMs, this, &TargetDataDialog::load);
}

// Centres the panel: one 353 wide in a window 943 wide lands at x = 295. The constructor calls
// resize() before the panel exists, which works because Qt holds back a hidden widget's resize
// event until it is shown.
void TargetDataDialog::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    panel->move((width() - panel->width()) / 2, (height() - panel->height()) / 2);
}

void TargetDataDialog::load() {
    // The progress callback processes events, so the button, the Enter key or the show timer can
    // call load() again while a read is still on the stack.
    if (panel->isVisible())
        return;
    // Clears the mark of an earlier cancel, which would stop this read at its first progress
    // report.
    cancelled = false;
    panel->setCaption(QStringLiteral("读取数据中..."));
    panel->show();
    panel->raise();
    // Paints the panel before the read begins. User input is held back here and delivered at a
    // later round of event processing.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    TargetRowFilter filter;
    filter.accounts = accounts;
    filter.keyword = keyword->text();
    filter.searchOnly = searchOnly->isChecked();
    filter.field = TargetSearchField(field->currentIndex());
    filter.firstRowsOnly = firstRowsOnly->isChecked();
    try {
        // After 400 of 1200 rows the caption ends in (400/1200). Processing events with user input
        // allowed is what lets the cancel click through, and returning false asks the reader to
        // stop.
        TargetRowsRead read = ReadTargetRows(db, filter, [this](qint64 rows, qint64 rowCount) {
            panel->setCaption(QStringLiteral("读取数据中...(%1/%2)").arg(rows).arg(rowCount));
            QCoreApplication::processEvents();
            return !cancelled;
        });
        // Reached after a cancel too, with the rows read until then. After an SqlError it is
        // skipped, so the list keeps its former rows.
        model->setRows(std::move(read.rows));
    } catch (const SqlError& e) {
        // The panel must go on this path as well, or every later load() would return at its first
        // check.
        panel->hide();
        showUnexpectedError(e.text());
        return;
    }
    panel->hide();
    showTotal();
}

// Counts the rows in the model, not those in the store, so it has to be called after each change
// to the model.
void TargetDataDialog::showTotal() {
    total->setText(QStringLiteral(" 当前显示共 ") + QString::number(model->rowCount()) +
                   QStringLiteral(" 项"));
}

QList<int> TargetDataDialog::selectedRows() const {
    return SelectedRowsInOrder(list);
}

void TargetDataDialog::buildMenu() {
    list->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(list, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        QMenu menu(this);
        menu.addAction(QStringLiteral("全选(&A)"), list, &QTreeView::selectAll);
        QMenu* copy = menu.addMenu(QStringLiteral("复制文本"));
        const QList<std::pair<const char*, int>> copies{{"复制宝贝名称", TargetDataModel::Title},
                                                        {"复制主商家编码", TargetDataModel::OuterId},
                                                        {"复制颜色", TargetDataModel::Color},
                                                        {"复制SKU(尺码)", TargetDataModel::Sku},
                                                        {"复制数量", TargetDataModel::Quantity},
                                                        {"复制价格", TargetDataModel::Price},
                                                        {"复制SKU商家编码", TargetDataModel::OuterIdSku},
                                                        {"复制商品数字ID", TargetDataModel::NumIid},
                                                        {"复制SKUID", TargetDataModel::SkuId},
                                                        {"复制货号", TargetDataModel::OldCode}};
        // The init-capture copies the column number into the lambda, which runs after the loop has
        // moved on.
        for (const auto& [caption, column] : copies)
            copy->addAction(QString::fromUtf8(caption), this,
                            [this, column = column] { copyColumn(column); });
        copy->addAction(QStringLiteral("复制URL链接"), this, [this] {
            QStringList pages;
            for (int row : selectedRows())
                pages << ItemPageUrl(model->text(row, TargetDataModel::NumIid)).toString();
            CopyLines(pages);
        });
        menu.addAction(QStringLiteral("删除选中项(&D)"), this, &TargetDataDialog::deleteSelected);
        menu.addAction(QStringLiteral("选中项另存为(&S)..."), this, [this] { exportRows(true); });
        menu.addAction(QStringLiteral("导出列表数据(&E)..."), this, [this] { exportRows(false); });
        menu.addAction(QStringLiteral("打开所选项网页地址(&T)"), this, [this] {
            // Opens one page, that of the current row, however many rows are selected.
            const QModelIndex current = list->currentIndex();
            if (current.isValid())
                OpenWebPage(ItemPageUrl(model->text(current.row(), TargetDataModel::NumIid)));
        });
        // The position of the signal is relative to the viewport, not to the view with its header.
        // exec() blocks until the menu closes, so the local menu outlives its use.
        menu.exec(list->viewport()->mapToGlobal(at));
    });
}

void TargetDataDialog::copyColumn(int column) {
    QStringList texts;
    for (int row : selectedRows())
        texts << model->text(row, column);
    CopyLines(texts);
}

// Deletes from the store first and from the list only when that succeeded, so after an error the
// list still shows the rows.
void TargetDataDialog::deleteSelected() {
    const QList<int> rows = selectedRows();
    const bool yes = ConfirmRowDeletion(list, rows, [this](int row) {
        return model->text(row, TargetDataModel::Title) + u'.' + model->text(row, TargetDataModel::Account);
    });
    if (!yes)
        return;
    // The ids are collected while the row numbers still fit the model; removeRowsAt() shifts them.
    QVariantList ids;
    for (int row : rows)
        ids << model->row(row).uniqid;
    try {
        DeleteRowsById(db, QStringLiteral("TB_Object"), ids);
    } catch (const SqlError& e) {
        showUnexpectedError(e.text());
        return;
    }
    model->removeRowsAt(rows);
    showTotal();
    emit rowsDeleted();
}

// The export has a running number in front, so its column 0 is "NO" and its column n is model
// column n - 1.
void TargetDataDialog::exportRows(bool selectedOnly) {
    QStringList captions = TargetDataModel::columnCaptions();
    captions.prepend(QStringLiteral("NO"));
    const QList<int> rows = selectedOnly ? selectedRows() : AllRows(model->rowCount());
    // The callback is given a model row, not its place in the export, so the place is looked up
    // here: selected rows 4 and 9 are numbered 1 and 2.
    QHash<int, int> numberOf;
    for (int i = 0; i < rows.size(); ++i)
        numberOf.insert(rows[i], i + 1);
    ExportRows(
        QStringLiteral("sExport"), captions, rows,
        [this, &numberOf](int row, int column) {
            return column == 0 ? QString::number(numberOf.value(row)) : model->text(row, column - 1);
        },
        selectedOnly ? QStringLiteral("完成选中项另存为,请确认") : QStringLiteral("完成导出列表数据,请确认"));
}
