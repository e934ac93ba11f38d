/*
 * Builds the filter bar, the list and its context menu, and runs the commands behind them. A radio
 * button, the search button or Enter leads through reload() to load(), which turns the controls
 * into a SourceListFilter, reads the rows on the GUI thread and hands them to the model. Events
 * are processed during that read, so loading, sorting and deleting first ask OperationState
 * whether it is busy. Deletions go to the store first and reach the list only when they succeed.
 * The signals loaded and rowsLeft tell the owner how many rows the list then holds.
 */
#include "sourcelists/ui/SourceListPage.h"

#include "common/Dialogs.h"
#include "common/OperationState.h"
#include "comparison/ComparisonOptions.h"
#include "export/ui/ListCommands.h"
#include "sourcelists/SourceListQuery.h"
#include "sourcelists/ui/SourceListModel.h"
#include "store/Database.h"
#include "store/Parameter.h"
#include "store/ParameterStore.h"
#include "store/SqlRun.h"
#include "widgets/NamedEntries.h"
#include "widgets/ReportView.h"
#include "widgets/Theme.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QTreeView>
#include <QVBoxLayout>

namespace {
const QString kReading = QStringLiteral("读取数据中...");
} // namespace

SourceListPage::SourceListPage(ComparisonOptions& options, OperationState& operations, QWidget* parent)
    : QWidget(parent), options(options), operations(operations) {
    setObjectName(QStringLiteral("sourceListPage"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(2);
    layout->addWidget(buildFilterBar());

    list = new QTreeView(this);
    list->setObjectName(QStringLiteral("sourceList"));
    listModel = new SourceListModel(list);
    list->setModel(listModel);
    SetUpReportView(list);
    SetColumnWidths(list, SourceListModel::columnWidths());
    // Sorting goes through headerClicked(), which can refuse it while a read is under way.
    connect(list->header(), &QHeaderView::sectionClicked, this, &SourceListPage::headerClicked);
    layout->addWidget(list);
    buildPopupMenu();
    // A scroll area gives this position in its viewport's coordinates, so the viewport has to map
    // it; the list itself would be off by the header.
    connect(list, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { popup->exec(list->viewport()->mapToGlobal(at)); });
}

QWidget* SourceListPage::buildFilterBar() {
    filters = new QWidget(this);
    filters->setObjectName(QStringLiteral("sourceFilterBar"));
    filters->setAutoFillBackground(true);
    QPalette pal = filters->palette();
    pal.setColor(QPalette::Window, Theme::FilterBar);
    filters->setPalette(pal);
    auto* row = new QHBoxLayout(filters);
    row->setContentsMargins(4, 2, 4, 2);
    // In the order of SourceFilter: currentFilter() casts a button's position to that enum, so a
    // new choice needs the same place in both.
    const std::pair<const char*, const char*> choices[] = {{"显示所有", "showAllSourceRows"},
                                                           {"仅有商家编码宝贝", "withMerchantCodeOnly"},
                                                           {"仅无商家编码宝贝", "withoutMerchantCodeOnly"},
                                                           {"仅目标店铺没有的宝贝", "notInTargetOnly"}};
    for (const auto& [caption, name] : choices) {
        auto* radio = new QRadioButton(QString::fromUtf8(caption), filters);
        radio->setObjectName(QLatin1String(name));
        filterChoices << radio;
        row->addWidget(radio);
        // clicked, not toggled: checking the default below must not start a load, and a change of
        // choice toggles two buttons, which would load twice. Clicking the choice already checked
        // reads the list again.
        connect(radio, &QRadioButton::clicked, this, [this] { reload(); });
    }
    filterChoices[int(SourceFilter::WithMerchantCode)]->setChecked(true);
    row->addSpacing(12);
    searchOnly = new QCheckBox(QStringLiteral("仅搜索"), filters);
    searchOnly->setObjectName(QStringLiteral("sourceSearchOnlyBox"));
    searchField = new QComboBox(filters);
    searchField->setObjectName(QStringLiteral("sourceSearchFieldBox"));
    // The position in this box is cast to SearchField in currentFilter(), so the entries must
    // follow that enum, with OldCode as the last.
    searchField->addItems({QStringLiteral("宝贝名称"), QStringLiteral("主商家编码"), QStringLiteral("颜色"),
                           QStringLiteral("SKU(尺码)"), QStringLiteral("SKU商家编码"), QStringLiteral("商品数字ID"),
                           QStringLiteral("货号")});
    searchField->setCurrentIndex(int(SearchField::OldCode));
    // Set by hand because the check box starts unticked and has sent no toggled signal yet; from
    // then on the connection keeps the two in step.
    searchField->setEnabled(false);
    connect(searchOnly, &QCheckBox::toggled, searchField, &QWidget::setEnabled);
    keyword = new QLineEdit(filters);
    keyword->setObjectName(QStringLiteral("sourceKeywordEdit"));
    keyword->setMinimumWidth(60);
    keyword->setMaximumWidth(140);
    auto* search = new QPushButton(QStringLiteral("搜索"), filters);
    search->setObjectName(QStringLiteral("sourceSearchButton"));
    auto startSearch = [this] { reload(); };
    connect(search, &QPushButton::clicked, this, startSearch);
    connect(keyword, &QLineEdit::returnPressed, this, startSearch);
    row->addWidget(searchOnly);
    row->addWidget(searchField);
    row->addWidget(new QLabel(QStringLiteral("关键字:"), filters));
    row->addWidget(keyword);
    row->addWidget(search);
    row->addStretch();
    shortSku = new QCheckBox(QStringLiteral("简易SKU(尺码)"), filters);
    shortSku->setObjectName(QStringLiteral("shortSkuBox"));
    // Two signals for two jobs: clicked comes only from the seller and saves the choice, while
    // toggled also follows setChecked() and keeps the running options current. Loading the stored
    // value therefore does not write it back.
    connect(shortSku, &QCheckBox::clicked, this, &SourceListPage::shortSkuClicked);
    connect(shortSku, &QCheckBox::toggled, this, [this](bool on) { this->options.downloads.shortSku = on; });
    row->addWidget(shortSku);
    return filters;
}

void SourceListPage::buildPopupMenu() {
    popup = new QMenu(list);
    popup->setObjectName(QStringLiteral("sourceListMenu"));
    QAction* selectAll = NamedAction(popup, QStringLiteral("全选(&A)"), "selectAllSourceEntry");
    QAction* deleteRows = NamedAction(popup, QStringLiteral("删除选中项(&D)"), "deleteSourceEntry");
    QMenu* copyText = NamedMenu(popup, QStringLiteral("复制文本"), "copySourceTextMenu");
    const std::pair<const char*, int> copies[] = {
        {"复制宝贝名称", SourceListModel::Title},       {"复制商家编码", SourceListModel::OuterId},
        {"复制颜色", SourceListModel::Color},           {"复制SKU", SourceListModel::Sku},
        {"复制数量", SourceListModel::Quantity},        {"复制价格", SourceListModel::Price},
        {"复制SKU商家编码", SourceListModel::OuterIdSku}, {"复制商品数字ID", SourceListModel::NumIid},
        {"复制SKUID", SourceListModel::SkuId},          {"复制卖家昵称", SourceListModel::Nick},
        {"复制货号", SourceListModel::OldCode}};
    for (const auto& [caption, column] : copies) {
        QAction* copy = copyText->addAction(QString::fromUtf8(caption));
        // The init capture gives each action its own copy of the column, since the loop variable
        // is gone by the time the entry is used.
        connect(copy, &QAction::triggered, this, [this, column = column] { copyColumn(column); });
    }
    connect(copyText->addAction(QStringLiteral("复制URL链接")), &QAction::triggered, this,
            &SourceListPage::copyPageAddresses);
    QMenu* tools = NamedMenu(popup, QStringLiteral("简易排查工具"), "sourceToolsMenu");
    // The page only passes these two wishes on as signals; it does not open the tools itself.
    connect(tools->addAction(QStringLiteral("源与目标宝贝检查统计工具(&C)")), &QAction::triggered, this,
            &SourceListPage::checkStatisticsWanted);
    connect(tools->addAction(QStringLiteral("关联值自动检查工具(&O)")), &QAction::triggered, this,
            &SourceListPage::associationCheckWanted);
    QMenu* exportMenu = NamedMenu(popup, QStringLiteral("导出(&E)"), "exportSourceMenu");
    QAction* exportSelected = NamedAction(exportMenu, QStringLiteral("选中项另存为..."), "exportSelectedSourceEntry");
    QAction* exportAll = NamedAction(exportMenu, QStringLiteral("导出列表数据(&E)..."), "exportAllSourceEntry");
    QMenu* advanced = NamedMenu(popup, QStringLiteral("高级功能"), "advancedSourceMenu");
    QAction* empty = NamedAction(advanced, QStringLiteral("清空源店铺所有已下载的数据"), "emptySourceDataEntry");
    QAction* openPage = NamedAction(popup, QStringLiteral("打开所选项网页地址(&T)"), "openSourcePageEntry");

    connect(selectAll, &QAction::triggered, list, &QTreeView::selectAll);
    connect(deleteRows, &QAction::triggered, this, &SourceListPage::deleteSelected);
    connect(exportSelected, &QAction::triggered, this, [this] { exportRows(true); });
    connect(exportAll, &QAction::triggered, this, [this] { exportRows(false); });
    connect(empty, &QAction::triggered, this, &SourceListPage::emptySourceData);
    connect(openPage, &QAction::triggered, this, &SourceListPage::openPage);
}

void SourceListPage::loadStoredOptions() {
    EnsureParameter(Parameter::ShortSku, QStringLiteral("1"), QStringLiteral("使用简易sku(尺码)"));
    // Only the text "1" ticks the box; any other stored value leaves it unticked.
    shortSku->setChecked(GetParameter(Parameter::ShortSku) == QLatin1String("1"));
    // Needed besides the toggled connection: setChecked() sends nothing when the state stays the
    // same. A stored "0" meets a box that is already unticked, and the options would keep whatever
    // they held before.
    options.downloads.shortSku = shortSku->isChecked();
}

// The running options have already changed through toggled when this is called, so after a store
// error the choice still holds but is not saved.
void SourceListPage::shortSkuClicked(bool checked) {
    try {
        SetParameter(Parameter::ShortSku, checked ? QStringLiteral("1") : QStringLiteral("0"));
    } catch (const SqlError& e) {
        showUnexpectedError(e.text());
    }
}

// The keyword is a parameter and not read from the edit, so that a refresh can list without
// keyword while the seller's text stays in the box.
SourceListFilter SourceListPage::currentFilter(const QString& text) const {
    SourceListFilter f;
    for (int i = 0; i < filterChoices.size(); ++i) {
        if (filterChoices[i]->isChecked())
            f.filter = SourceFilter(i);
    }
    f.searchOnly = searchOnly->isChecked();
    // A combo box without a current entry gives -1, which becomes 0 here; an index beyond OldCode
    // is brought down to it.
    f.field = SearchField(qBound(0, searchField->currentIndex(), int(SearchField::OldCode)));
    f.keyword = text;
    f.mode = options.associationMode();
    return f;
}

void SourceListPage::reload() {
    load(keyword->text().trimmed());
}

void SourceListPage::load(const QString& text) {
    // Also stops a second load from starting inside the first, whose processEvents() calls can
    // deliver further clicks.
    if (operations.isBusy())
        return;
    // Taken once, before any events are processed: what the seller changes during the read affects
    // neither the statement nor the comparison with All at the end.
    const SourceListFilter filter = currentFilter(text);
    // Declared outside the block so that the rows outlive the guard: the panel is hidden and the
    // controls are enabled before the list is filled and loaded goes out.
    SourceRowsRead read;
    {
        // Whatever way the load ends, the window is usable again.
        const auto done = qScopeGuard([this] {
            operations.hidePanel(OperationState::SourcePanel);
            emit windowControlsEnabled(true);
        });
        emit windowControlsEnabled(false);
        const CancelToken reading = operations.beginCancellable();
        operations.showPanel(OperationState::SourcePanel, kReading);
        // The read keeps this thread occupied, so the panel is given its chance to paint first.
        QCoreApplication::processEvents();
        // Runs inside ReadSourceRows(). The caption grows to, say, 读取数据中...(2000/5000). Events are
        // processed before the token is checked, so a cancel clicked just now already counts in
        // this call. Returning false ends the read with the rows so far.
        auto progress = [this, reading](qint64 rowsRead, qint64 rowCount) {
            operations.setCaption(OperationState::SourcePanel, kReading + QStringLiteral("(%1/%2)").arg(rowsRead).arg(rowCount));
            QCoreApplication::processEvents();
            if (!reading.cancelled())
                return true;
            operations.cancelHonoured(reading);
            return false;
        };
        try {
            read = ReadSourceRows(appDb(), filter, progress);
        } catch (const SqlError& e) {
            // The old rows go as well, since they no longer match the chosen filter. The panel is
            // taken down before the message appears; the guard hides it once more on return and
            // enables the controls.
            clearList();
            operations.hidePanel(OperationState::SourcePanel);
            showUnexpectedError(e.text());
            return;
        }
    }
    // A cancelled read gets here too, and the rows read until then are shown.
    listModel->setRows(std::move(read.rows));
    // The new rows stand in the statement's order, so an arrow left from an earlier sort would be
    // untrue.
    list->header()->setSortIndicatorShown(false);
    // A cancelled read never passes for all rows, so the strip then keeps the number of rows
    // shown.
    emit loaded(listModel->rowCount(), filter.filter == SourceFilter::All && !read.cancelled);
}

void SourceListPage::clearList() {
    listModel->clear();
    // Sent even when the list was already empty.
    emit rowsLeft(0);
}

QList<int> SourceListPage::selectedRows() const {
    return SelectedRowsInOrder(list);
}

void SourceListPage::headerClicked(int column) {
    if (operations.isBusy())
        return;
    SortByHeaderClick(list, column, sortAscending);
}

void SourceListPage::deleteSelected() {
    if (operations.isBusy())
        return;
    // One snapshot serves the question, the ids and the removal. The ids have to be collected
    // before removeRowsAt(), after which the same numbers stand for other rows.
    const QList<int> rows = selectedRows();
    // Names a row as merchant code, dot and title, such as A12.Shirt; a row without a code begins
    // with the dot.
    const auto name = [this](int row) {
        return listModel->text(row, SourceListModel::OuterId) + QStringLiteral(".") +
               listModel->text(row, SourceListModel::Title);
    };
    if (!ConfirmRowDeletion(list, rows, name))
        return;
    QVariantList ids;
    for (int r : rows)
        ids << listModel->row(r).uniqid;
    // The store comes first: if it fails, the list keeps its rows and the seller can try again.
    try {
        DeleteRowsById(appDb(), QStringLiteral("TB_Source"), ids);
    } catch (const SqlError& e) {
        showUnexpectedError(e.text());
        return;
    }
    listModel->removeRowsAt(rows);
    emit rowsLeft(listModel->rowCount());
}

void SourceListPage::emptySourceData() {
    // The busy test stands first, so the question is not even asked during another operation.
    if (operations.isBusy() || !askYesNoSafe(QStringLiteral("是否要清空源店铺所有已下载数据?")))
        return;
    // This empties the whole table, whatever filter the list shows. On an error the listed rows
    // stay.
    try {
        runSql(appDb(), QStringLiteral("delete from TB_Source"));
    } catch (const SqlError& e) {
        showUnexpectedError(e.text());
        return;
    }
    showInfo(QStringLiteral("完成清空源店铺所有已下载数据，请确认."));
    clearList();
}

void SourceListPage::copyColumn(int column) {
    QStringList texts;
    // Lines follow the order of selectedRows() and hold the text as displayed, so a price is
    // copied in its money format.
    for (int r : selectedRows())
        texts << listModel->text(r, column);
    CopyLines(texts);
}

void SourceListPage::copyPageAddresses() {
    QStringList addresses;
    // The address is built from the item number alone, so several SKUs of one item give the same
    // line repeatedly.
    for (int r : selectedRows())
        addresses << ItemPageUrl(listModel->text(r, SourceListModel::NumIid)).toString();
    CopyLines(addresses);
}

void SourceListPage::openPage() {
    const QModelIndex current = list->currentIndex();
    // The current row need not be selected: a Ctrl+click can deselect it and leave it current.
    // With several rows selected, only the current one is opened.
    if (!current.isValid() || !list->selectionModel()->isRowSelected(current.row(), {}))
        return;
    OpenWebPage(ItemPageUrl(listModel->text(current.row(), SourceListModel::NumIid)));
}

void SourceListPage::exportRows(bool selectedOnly) {
    // Both variants export what the list holds, not what the store holds: rows hidden by the
    // filter or left out by a cancelled read are missing, and a sorted list is read by its present
    // row numbers. The captions cover every column, including those too narrow to see.
    ExportRows(QStringLiteral("sExport"), SourceListModel::columnCaptions(),
               selectedOnly ? selectedRows() : AllRows(listModel->rowCount()),
               [this](int row, int column) { return listModel->text(row, column); },
               selectedOnly ? QStringLiteral("完成选中项另存为,请确认") : QStringLiteral("完成导出列表数据,请确认"));
}
