/*
 * Builds the comparison page and runs its refreshes, turning the state of the filter and search
 * controls into a settings object, reading rows with it and putting them into the list model. A
 * refresh either blocks its caller in a local event loop (reload) or returns at once and completes
 * in backgroundRefreshEnded; both paths meet in showRefreshResult. The refreshing flag spans the
 * whole of either path, and busy() combines it with the shared operation state to turn away clicks
 * and nested calls. While a sync plan runs, a copied set of options replaces the live ones as the
 * source of the settings.
 */
#include "comparison/ui/ComparisonPage.h"

#include "common/Dialogs.h"
#include "common/OperationState.h"
#include "comparison/BackgroundRefresh.h"
#include "comparison/ComparisonRefresh.h"
#include "comparison/ui/ComparisonListModel.h"
#include "comparison/ui/MatchModeBar.h"
#include "downloads/DataCompleteness.h"
#include "store/Database.h"
#include "store/Parameter.h"
#include "store/ParameterStore.h"
#include "store/SqlRun.h"
#include "taobao/TaobaoSession.h"
#include "widgets/Theme.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QEventLoop>
#include <QRadioButton>
#include <QScopeGuard>
#include <QTreeView>
#include <QVBoxLayout>

// The order of construction matters. The model must exist before setUpList attaches it, and
// connectControls needs the radio buttons, selectors and mode bar that the earlier steps create.
// Nothing is read from the store here: the list stays empty until a reload, and the stored options
// arrive through loadStoredOptions.
ComparisonPage::ComparisonPage(ComparisonOptions& options, OperationState& operations,
                               const TaobaoSession& session, QWidget* parent)
    : QWidget(parent), options(options), operations(operations), session(session) {
    setObjectName(QStringLiteral("comparisonPage"));
    listModel = new ComparisonListModel(this);
    background = std::make_unique<BackgroundRefresh>();
    // The lambda writes this->operations because the constructor parameter of the same name hides
    // the member, and the parameter is not captured.
    connect(background.get(), &BackgroundRefresh::progress, this, [this](const QString& caption) {
        this->operations.setCaption(OperationState::TargetPanel, caption);
    });
    connect(background.get(), &BackgroundRefresh::finished, this, &ComparisonPage::backgroundRefreshEnded);
    rowDeletes = std::make_unique<BackgroundRowDelete>();
    connect(rowDeletes.get(), &BackgroundRowDelete::finished, this, &ComparisonPage::rowDeleteEnded);
    modes = new MatchModeBar(this);
    modes->setObjectName(QStringLiteral("matchModeBar"));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(2);
    layout->addWidget(buildFilterBar());
    layout->addWidget(buildSearchPanel());
    // Columns, model, colours and sorting come with setUpList().
    list = new QTreeView(this);
    list->setObjectName(QStringLiteral("comparisonList"));
    list->setRootIsDecorated(false);
    list->setUniformRowHeights(true);
    list->setAllColumnsShowFocus(true);
    list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    list->setSelectionBehavior(QAbstractItemView::SelectRows);
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list->setContextMenuPolicy(Qt::CustomContextMenu);
    layout->addWidget(list, 1);
    layout->addWidget(buildTotalBar());

    setUpList();
    buildPopupMenu();
    connectControls();
}

// The position of a radio button in this table is its ViewMode value: readView casts the index
// straight to the enum. Inserting or reordering an entry therefore changes what every later button
// selects, and also moves the index tests below that place the two selectors.
QWidget* ComparisonPage::buildFilterBar() {
    filterBar = new QWidget(this);
    filterBar->setObjectName(QStringLiteral("comparisonFilterBar"));
    // Without its own background fill the bar would not show the Window colour that
    // showStockModeTexts sets to tell the two stock modes apart.
    filterBar->setAutoFillBackground(true);
    auto* filterRows = new QVBoxLayout(filterBar);
    filterRows->setContentsMargins(4, 2, 4, 2);
    filterRows->setSpacing(1);
    auto* row1 = new QHBoxLayout;
    auto* row2 = new QHBoxLayout;
    filterRows->addLayout(row1);
    filterRows->addLayout(row2);
    const QList<std::pair<const char*, const char*>> views = {
        {"显示所有", "仅显示所有能够关联上的宝贝"},
        {"仅显示有库存差异的宝贝", "仅显示能够关联上并有库存差异的宝贝"},
        {"仅显示无库存差异宝贝", "仅显示能够关联上并有没有库存差异的宝贝"},
        {"源已下架的宝贝", "源已下架的宝贝(已关联值关联)"},
        {"源销售中目标已下架宝贝", "源销售中目标已下架宝贝(已关联值关联)"},
        {"仅显示源价大于目标价", ""},
        {"仅显示源价小于目标价", ""},
        {"使用自定义商品价格列表", "显示与使用自定义商品价格列表的数据关联上的宝贝"},
        {"使用自定义商品库存列表", "显示与使用自定义商品库存列表的数据关联上的宝贝"},
        {"仅显不在商品库存列表宝贝", "显示与使用自定义商品库存列表的数据关联上的宝贝"},
    };
    for (int i = 0; i < views.size(); ++i) {
        auto* radio = new QRadioButton(QString::fromUtf8(views[i].first), filterBar);
        radio->setObjectName(QStringLiteral("view%1").arg(i));
        radio->setToolTip(QString::fromUtf8(views[i].second));
        // Entry 1 is the view at start. setChecked does not emit clicked, so this would start no
        // refresh even if the button were already connected. The buttons share one parent, which
        // makes them exclusive.
        radio->setChecked(i == 1);
        viewModes.append(radio);
        (i < 7 ? row1 : row2)->addWidget(radio);
        // Entries 0 to 6 fill the first row and 7 to 9 the second. The price selector follows
        // button 7 and the stock selector follows button 8, so each stands directly beside the
        // view it narrows. Both start disabled and are opened by enableSelectors when their view
        // is chosen.
        if (i == 7) {
            showPrice = new QComboBox(filterBar);
            showPrice->setObjectName(QStringLiteral("priceListSelector"));
            showPrice->addItems({QStringLiteral("显示所有"), QStringLiteral("仅显示有价格差异"),
                                 QStringLiteral("仅显示无价格差异")});
            showPrice->setEnabled(false);
            row2->addWidget(showPrice);
        } else if (i == 8) {
            showDigit = new QComboBox(filterBar);
            showDigit->setObjectName(QStringLiteral("stockListSelector"));
            showDigit->addItems({QStringLiteral("显示所有"), QStringLiteral("仅显示有库存差异"),
                                 QStringLiteral("仅显示无库存差异")});
            showDigit->setEnabled(false);
            row2->addWidget(showDigit);
        }
    }
    row1->addStretch();
    uniqueOnly = new QCheckBox(QStringLiteral("不显示不是唯一关联值的宝贝"), filterBar);
    uniqueOnly->setObjectName(QStringLiteral("uniqueOnlyBox"));
    uniqueOnly->setStyleSheet(QStringLiteral("color: #c00000;"));
    row2->addWidget(uniqueOnly);
    row2->addStretch();
    return filterBar;
}

// The widget goes into a nested layout that buildSearchPanel puts between the caption and the
// stretch, so extras line up in the order they are added without moving the buttons on the right.
void ComparisonPage::placeInSearchPanel(QWidget* widget) {
    searchExtras->addWidget(widget);
}

namespace {
// A caption on one line where the row has room, on two where it has not (a 1024-pixel screen with
// the allowance panel in the row).
class OneLineWhereRoom : public QLabel {
public:
    // Word wrap must be on for the text to break when the layout gives less than the preferred
    // width; the two size hints below then decide when that happens.
    OneLineWhereRoom(const QString& text, QWidget* parent) : QLabel(text, parent) { setWordWrap(true); }
    // A wrapping QLabel prefers a width of its own choosing, which may already be broken into
    // lines. This asks for the full text on one line instead: a text 240 pixels wide gives a
    // preferred width of 242.
    QSize sizeHint() const override {
        return {fontMetrics().horizontalAdvance(text()) + 2, QLabel::sizeHint().height()};
    }
    // Half the text plus a small margin is the least width at which two lines can hold it. The
    // same 240-pixel text may shrink to 128 pixels but no further.
    QSize minimumSizeHint() const override {
        return {fontMetrics().horizontalAdvance(text()) / 2 + 8, QLabel::minimumSizeHint().height()};
    }
};
} // namespace

QWidget* ComparisonPage::buildSearchPanel() {
    searchPanel = new QWidget(this);
    auto* row = new QHBoxLayout(searchPanel);
    row->setContentsMargins(4, 0, 4, 0);
    searchOnly = new QCheckBox(QStringLiteral("仅搜索"), searchPanel);
    searchOnly->setObjectName(QStringLiteral("searchOnlyBox"));
    searchField = new QComboBox(searchPanel);
    searchField->setObjectName(QStringLiteral("searchFieldBox"));
    // The order of these entries is the order of SearchField, since currentSearch casts the index
    // to it. There are seven, so valid indexes run from 0 to 6, and the last one is preselected.
    searchField->addItems({QStringLiteral("宝贝名称"), QStringLiteral("主商家编码"), QStringLiteral("颜色"),
                           QStringLiteral("SKU(尺码)"), QStringLiteral("SKU商家编码"), QStringLiteral("商品数字ID"),
                           QStringLiteral("货号")});
    searchField->setCurrentIndex(6);
    searchField->setEnabled(false);
    keyword = new QLineEdit(searchPanel);
    keyword->setObjectName(QStringLiteral("comparisonKeyword"));
    keyword->setMaximumWidth(220);
    keyword->setMinimumWidth(100); // the row gives way elsewhere before the keyword box goes
    auto* search = new QPushButton(QStringLiteral("搜索"), searchPanel);
    search->setObjectName(QStringLiteral("comparisonSearchButton"));
    auto* caption = new OneLineWhereRoom(QStringLiteral("以下列表仅会显示正确关联的宝贝："), searchPanel);
    QFont bold = caption->font();
    bold.setBold(true);
    caption->setFont(bold);
    auto* viewTargetData = new QPushButton(QStringLiteral("查看已下载目标数据"), searchPanel);
    viewTargetData->setObjectName(QStringLiteral("viewTargetDataButton"));
    auto* runPlan = new QPushButton(QStringLiteral("执行同步计划"), searchPanel);
    runPlan->setObjectName(QStringLiteral("runSyncPlanButton"));
    auto* planSettings = new QPushButton(QStringLiteral("设置同步计划"), searchPanel);
    planSettings->setObjectName(QStringLiteral("syncPlanSettingsButton"));
    row->addWidget(searchOnly);
    row->addWidget(searchField);
    row->addWidget(new QLabel(QStringLiteral("关键字:"), searchPanel));
    row->addWidget(keyword);
    row->addWidget(search);
    row->addSpacing(16);
    row->addWidget(caption);
    searchExtras = new QHBoxLayout;
    row->addLayout(searchExtras);
    row->addStretch();
    row->addWidget(viewTargetData);
    connect(viewTargetData, &QPushButton::clicked, this, &ComparisonPage::targetDataWanted);
    row->addWidget(runPlan);
    row->addWidget(planSettings);

    // The field selector is usable just while the search-only box is ticked. toggled is used
    // rather than clicked, so the selector also follows a change made from code.
    connect(searchOnly, &QCheckBox::toggled, searchField, &QWidget::setEnabled);
    connect(search, &QPushButton::clicked, this, &ComparisonPage::searchClicked);
    connect(keyword, &QLineEdit::returnPressed, this, &ComparisonPage::searchClicked);
    connect(runPlan, &QPushButton::clicked, this, &ComparisonPage::runSyncPlanClicked);
    connect(planSettings, &QPushButton::clicked, this, &ComparisonPage::syncPlanSettingsClicked);
    return searchPanel;
}

QWidget* ComparisonPage::buildTotalBar() {
    auto* bar = new QWidget(this);
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(6, 2, 6, 2);
    totals = new QLabel(QStringLiteral(" 当前显示共 0 项"), bar);
    totals->setObjectName(QStringLiteral("comparisonTotals"));
    totals->setStyleSheet(QStringLiteral("color: #c00000;"));
    updateTime = new QLabel(QStringLiteral("目标店铺更新时间:"), bar);
    updateTime->setObjectName(QStringLiteral("targetUpdateTime"));
    updateTime->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    row->addWidget(totals);
    row->addStretch();
    row->addWidget(updateTime);
    return bar;
}

// clicked and activated report what the user does and stay silent when code calls setChecked or
// setCurrentIndex. That lets loadStoredOptions set the controls without starting a refresh. With
// toggled, one change of view would also report twice, once for the button going off and once for
// the one coming on.
void ComparisonPage::connectControls() {
    for (QRadioButton* radio : viewModes)
        connect(radio, &QRadioButton::clicked, this, &ComparisonPage::viewModeClicked);
    connect(showPrice, &QComboBox::activated, this, &ComparisonPage::viewModeClicked);
    connect(showDigit, &QComboBox::activated, this, &ComparisonPage::viewModeClicked);
    connect(uniqueOnly, &QCheckBox::clicked, this, &ComparisonPage::uniqueOnlyClicked);
    connect(modes, &MatchModeBar::associationModeChosen, this, &ComparisonPage::associationModeChosen);
    connect(modes, &MatchModeBar::stockModeChosen, this, &ComparisonPage::stockModeChosen);
}

ComparisonModel& ComparisonPage::model() {
    return *listModel;
}

QWidget* ComparisonPage::modeBar() const {
    return modes;
}

QString ComparisonPage::title() const {
    return options.incremental() ? QStringLiteral("目标-店铺宝贝(我的店铺):增量更新")
                                 : QStringLiteral("目标-店铺宝贝(我的店铺)");
}

// Each stored mode is loaded into the options before the mode bar shows it, and the stock mode
// must be in place before showStockModeTexts, which asks the options whether the mode is
// incremental. The list is not read here; the caller has to start a reload for the new options to
// take effect.
void ComparisonPage::loadStoredOptions() {
    showPrice->setCurrentIndex(0);
    showDigit->setCurrentIndex(0);
    uniqueOnly->setChecked(Database::hideNonUniqueAtOpen() == 1);
    options.loadStoredAssociationMode();
    modes->showAssociationMode(options.associationMode());
    options.loadStoredStockMode();
    options.loadStoredStockByItem();
    modes->showStockMode(options.stockMode());
    showStockModeTexts();
}

// The page's own flag is needed beside the shared state, because showRefreshResult and
// showRefreshFailure hide the panel before the refresh is over. A message box open at that point
// still runs events, and the flag keeps those from starting a second refresh.
bool ComparisonPage::busy() const {
    return refreshing || operations.isBusy();
}

// Copies the controls into the live options. It runs before each settings object is built, so a
// control that changed while a click was being refused is still picked up by the next refresh.
void ComparisonPage::readView() {
    for (int i = 0; i < viewModes.size(); ++i) {
        if (viewModes[i]->isChecked()) {
            options.view.mode = ViewMode(i);
            break;
        }
    }
    options.view.showPrice = showPrice->currentIndex();
    options.view.showDigit = showDigit->currentIndex();
    options.view.uniqueOnly = uniqueOnly->isChecked();
}

ComparisonSearch ComparisonPage::currentSearch(const QString& text) const {
    ComparisonSearch search;
    search.keyword = text;
    search.searchOnly = searchOnly->isChecked();
    // An empty selection has index -1, which the bound turns into 0, so the cast stays within the
    // seven fields.
    search.field = SearchField(qBound(0, searchField->currentIndex(), 6));
    return search;
}

void ComparisonPage::refresh() {
    reload(keyword->text().trimmed());
}

void ComparisonPage::clearList() {
    listModel->clear();
    showTotals();
}

void ComparisonPage::reload(const QString& text) {
    if (busy())
        return;
    // Rows deleted from the list may still be on their way out of the store. Reading before that
    // work is done could bring them back into the list.
    rowDeletes->wait();
    bool reachedEnd = false;
    {
        // Whatever way the refresh ends, the window is usable again.
        refreshing = true;
        // The guard clears refreshing last. A slot that runs directly on
        // windowControlsEnabled(true) and asks for a reload is therefore still refused, and the
        // first chance to start one is the refreshed signal after this block.
        const auto done = qScopeGuard([this] {
            operations.hidePanel(OperationState::TargetPanel);
            emit windowControlsEnabled(true);
            refreshing = false;
        });
        emit windowControlsEnabled(false);
        operations.showPanel(OperationState::TargetPanel, kReadingCaption);
        reachedEnd = fillList(text);
    }
    // After the window is free again: a listener may start the next operation.
    if (reachedEnd)
        emit refreshed();
}

// The controls are read into the live options even while a plan runs, but the plan's own settings
// are then returned and the passed text has no effect. A keyword typed during a plan thus changes
// nothing in the list until the plan stops.
ComparisonSettings ComparisonPage::refreshSettings(const QString& text) {
    readView();
    if (planOptions)
        return planOptions->settings(session.accountName(), planSearch);
    return options.settings(session.accountName(), currentSearch(text));
}

// Only the program's store file can be read by a second connection.
bool ComparisonPage::workerCanRead(const QString& databaseFile) {
    // An in-memory database belongs to the connection that opened it, so a worker opening the same
    // name would see a different, empty one.
    return !databaseFile.isEmpty() && databaseFile != QLatin1String(":memory:");
}

// The settings are taken once, before reading starts, and the same object is later used to present
// the rows. A control that changes during the read cannot make the colours or totals disagree with
// the rows shown.
bool ComparisonPage::fillList(const QString& text) {
    const ComparisonSettings settings = refreshSettings(text);
    const QString file = appDb().databaseName();
    if (!workerCanRead(file)) {
        auto progress = [this](const QString& caption) {
            operations.setCaption(OperationState::TargetPanel, caption);
            // This read blocks the window's thread, so the new caption would not be painted
            // without handling events here. User input is handled too, which is why the entry
            // points test busy().
            QCoreApplication::processEvents();
        };
        try {
            return showRefreshResult(settings, ComparisonRefresh::run(appDb(), settings, progress));
        } catch (const SqlError& e) {
            showRefreshFailure(e.text());
            return false;
        }
    }
    // Read on a worker while the window paints and answers; what the seller types or clicks
    // meanwhile waits, and the caller goes on once the rows are in, as after a read in place.
    BackgroundRefresh reader;
    connect(&reader, &BackgroundRefresh::progress, this,
            [this](const QString& caption) { operations.setCaption(OperationState::TargetPanel, caption); });
    QEventLoop readDone;
    connect(&reader, &BackgroundRefresh::finished, &readDone, &QEventLoop::quit);
    // If the worker does not start, the function leaves before entering the event loop, since no
    // finished signal would come to end it. The list keeps its rows and refreshed is not emitted.
    if (!reader.start(file, settings))
        return false;
    // User input is held back, but timers, paints and signals from other objects are still
    // delivered, so code elsewhere can call into the page during this wait. Such calls meet the
    // refreshing flag and return.
    readDone.exec(QEventLoop::ExcludeUserInputEvents);
    if (!reader.error().isEmpty()) {
        showRefreshFailure(reader.error());
        return false;
    }
    return showRefreshResult(settings, reader.takeResult());
}

bool ComparisonPage::showRefreshResult(const ComparisonSettings& settings, RefreshResult result) {
    // Too many duplicates empties the list instead of leaving the previous rows, which would no
    // longer match the controls. The panel is hidden first so that it does not stand over the
    // warning.
    if (result.status == RefreshResult::TooManyDuplicates) {
        operations.hidePanel(OperationState::TargetPanel);
        showWarning(kTooManyDuplicatesWarning);
        clearList();
        return false;
    }
    // The rows are moved out of the result, which is held by value, so nothing after this line may
    // read result.rows.
    listModel->setRows(std::move(result.rows));
    listModel->setRedRule(settings.incremental, settings.kind() == SourceKind::PriceList);
    finishRefresh(settings);
    operations.hidePanel(OperationState::TargetPanel);
    try {
        // The unique-only choice is stored after the rows are in, so a refresh that failed earlier
        // does not save it. If saving fails, the list is cleared again and the refresh counts as
        // failed, although the rows had been read.
        SetParameter(Parameter::HideNonUnique, uniqueOnly->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
    } catch (const SqlError& e) {
        showRefreshFailure(e.text());
        return false;
    }
    return true;
}

// The panel goes and the window is enabled before the error is shown, so the message does not
// appear over a locked window. The callers' scope guards repeat both steps afterwards, and
// refreshing stays set until then.
void ComparisonPage::showRefreshFailure(const QString& error) {
    clearList();
    operations.hidePanel(OperationState::TargetPanel);
    emit windowControlsEnabled(true);
    showUnexpectedError(error);
}

// Every early exit still emits backgroundReloadEnded, so a caller waiting for that signal is not
// left hanging. A store that a worker cannot open is read in place through reload, and the signal
// follows when that returns.
void ComparisonPage::reloadInBackground() {
    if (busy()) {
        emit backgroundReloadEnded();
        return;
    }
    const QString file = appDb().databaseName();
    if (!workerCanRead(file)) {
        reload(QString());
        emit backgroundReloadEnded();
        return;
    }
    rowDeletes->wait();
    // No scope guard here: the function returns while the worker is still reading, and refreshing
    // must stay set until backgroundRefreshEnded clears it. The settings are kept in a member for
    // the same reason, as they are needed again when the rows arrive.
    refreshing = true;
    emit windowControlsEnabled(false);
    operations.showPanel(OperationState::TargetPanel, kReadingCaption);
    backgroundSettings = refreshSettings(QString());
    background->start(file, backgroundSettings);
}

void ComparisonPage::rowDeleteEnded() {
    // Success needs no action, because deleteSelected took the rows out of the list before the
    // worker began.
    if (rowDeletes->error().isEmpty())
        return;
    showUnexpectedError(rowDeletes->error());
    refresh();
}

// The second half of reloadInBackground. The guard's block closes before any signal goes out, so a
// listener to refreshed may start another operation. backgroundReloadEnded comes last and also
// follows a failure, while refreshed needs rows on show.
void ComparisonPage::backgroundRefreshEnded() {
    bool reachedEnd = false;
    {
        const auto done = qScopeGuard([this] {
            operations.hidePanel(OperationState::TargetPanel);
            emit windowControlsEnabled(true);
            refreshing = false;
        });
        if (background->error().isEmpty())
            reachedEnd = showRefreshResult(backgroundSettings, background->takeResult());
        else
            showRefreshFailure(background->error());
    }
    if (reachedEnd)
        emit refreshed();
    emit backgroundReloadEnded();
}

void ComparisonPage::finishRefresh(const ComparisonSettings& settings) {
    // The rows are in the store's order again.
    list->header()->setSortIndicatorShown(false);
    // The plain count is written first and replaced in the all-rows view by the fuller line. In
    // the opposite order the fuller line would be lost.
    showTotals();
    showUpdateTime();
    if (settings.view == ViewMode::All)
        showAllViewTotals();
}

void ComparisonPage::showUpdateTime() {
    try {
        updateTime->setText(WithCompletenessMark(
            QStringLiteral("目标店铺更新时间:") + GetParameter(Parameter::TargetUpdateTime), ItemTable::Target));
    } catch (const SqlError&) {
        // The label keeps what it showed; the store's failure is told where it is used.
    }
}

// The view must be read first, as the rest depends on options.view.mode. Each selector is enabled
// for its own custom-list view and disabled for the others; its chosen entry is kept while
// disabled.
void ComparisonPage::enableSelectors() {
    readView();
    const ViewMode view = options.view.mode;
    showPrice->setEnabled(view == ViewMode::PriceList);
    showDigit->setEnabled(view == ViewMode::StockList);
    emit formulaPageEnabled(!usesCustomList(view));
}

void ComparisonPage::selectDifferenceView() {
    QRadioButton* view = viewModes.value(int(ViewMode::QuantityDiffers));
    // Clicking refreshes the list; a view already selected keeps its rows.
    if (!view->isChecked())
        view->click();
    view->setFocus();
}

void ComparisonPage::followSyncPlan(bool running) {
    // A repeated call with the same state is ignored. Without this a second start would overwrite
    // the copied options with whatever the controls say by then, and a stop without a start would
    // read an empty optional.
    if (running == planOptions.has_value())
        return;
    if (running) {
        // A copy: what the seller changes from now on reaches the live options only.
        planOptions = options;
        planOptions->view.mode = ViewMode::QuantityDiffers;
        planOptions->view.showPrice = 0;
        planOptions->view.showDigit = 0;
        // The unique-only choice and the search come from the controls, not from the copied
        // options, because the options hold the view as of the last readView and may be behind.
        planOptions->view.uniqueOnly = uniqueOnly->isChecked();
        planSearch = currentSearch(keyword->text().trimmed());
        return;
    }
    // The plan's settings are computed before the copy is dropped, to be compared with what the
    // controls ask for now. If the seller left the stock-difference view and the search alone, the
    // two are equal and the list is not read again; switching to another view during the plan
    // makes them differ and causes one refresh.
    const ComparisonSettings planned = planOptions->settings(session.accountName(), planSearch);
    planOptions.reset();
    readView();
    // The list shows what the controls say again; a step still running reads it when it ends.
    if (!busy() &&
        options.settings(session.accountName(), currentSearch(keyword->text().trimmed())) != planned)
        refresh();
}

// Only the captions of views 1 and 2 change with the stock mode; their indexes, and so their
// ViewMode values, stay the same. The options must already hold the new mode when this runs.
void ComparisonPage::showStockModeTexts() {
    const bool incremental = options.incremental();
    viewModes[1]->setText(incremental ? QStringLiteral("仅显示未上传增量更新过宝贝")
                                      : QStringLiteral("仅显示有库存差异的宝贝"));
    viewModes[2]->setText(incremental ? QStringLiteral("仅显示已上传增量更新过的宝贝")
                                      : QStringLiteral("仅显示无库存差异宝贝"));
    // Starting from the bar's current palette keeps its other colour roles; just the background is
    // replaced.
    QPalette pal = filterBar->palette();
    pal.setColor(QPalette::Window, incremental ? Theme::PaleYellow : Theme::FilterBar);
    filterBar->setPalette(pal);
    emit titleChanged(title(), incremental ? QColor(128, 96, 0) : palette().color(QPalette::WindowText));
    searchPanel->update();
}

void ComparisonPage::viewModeClicked() {
    if (busy())
        return;
    // The selectors are set before the read, so that they already match the new view while the
    // list fills.
    enableSelectors();
    refresh();
}

void ComparisonPage::uniqueOnlyClicked() {
    if (busy())
        return;
    enableSelectors();
    refresh();
}

void ComparisonPage::searchClicked() {
    if (busy())
        return;
    refresh();
}

void ComparisonPage::refreshClicked() {
    if (busy())
        return;
    // The empty text overrides the keyword box for this one read and leaves what is typed there
    // untouched, so a later search uses it again.
    reload(QString());
}

// The drop-down has already moved when this runs, so every way out that does not commit puts the
// committed mode back on show. The choice is stored before the list is read, and a store failure
// leaves the old mode displayed and the rows as they were.
void ComparisonPage::associationModeChosen(int index) {
    const AssociationMode committed = options.associationMode();
    // A running plan works on a copy of the options, so a mode committed now would not reach it.
    // Choosing the mode already in force ends here as well, without a question.
    if (busy() || planOptions || index == committed) {
        modes->showAssociationMode(committed);
        return;
    }
    if (!askYesNo(kChangeAssociationQuestion, DialogIcon::Warning)) {
        modes->showAssociationMode(committed);
        return;
    }
    try {
        options.commitAssociationMode(index);
    } catch (const SqlError& e) {
        modes->showAssociationMode(committed);
        showUnexpectedError(e.text());
        return;
    }
    modes->showAssociationMode(index);
    refresh();
}

void ComparisonPage::stockModeChosen(int index) {
    const StockMode committed = options.stockMode();
    // Index 1 means incremental and any other value, including -1 for no selection, means full.
    const StockMode chosen = index == 1 ? StockMode::Incremental : StockMode::Full;
    if (busy() || planOptions || chosen == committed) {
        modes->showStockMode(committed);
        return;
    }
    if (!askYesNo(kChangeStockModeQuestion, DialogIcon::Warning)) {
        modes->showStockMode(committed);
        return;
    }
    try {
        options.commitStockMode(chosen);
    } catch (const SqlError& e) {
        modes->showStockMode(committed);
        showUnexpectedError(e.text());
        return;
    }
    modes->showStockMode(chosen);
    // The captions and colours are read from the options, so this has to follow the commit. Called
    // earlier it would paint the old mode.
    showStockModeTexts();
    refresh();
}
