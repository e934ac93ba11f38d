/*
 * Runs the comparison list of the main window: control signals lead to small handlers, which end
 * in reload(). There the window is disabled, the filter controls are gathered into a
 * ComparisonSettings, ComparisonRefresh::run fetches the rows, and the list model and totals line
 * take them over. The refreshing flag and the window's own busy states guard that path, because
 * events are processed while a refresh is under way. The association and stock-update drop-downs
 * additionally ask for confirmation and store the new mode before they refresh.
 */
#include "comparison/ui/ComparisonController.h"

#include "accounts/ui/AuthorizationController.h"
#include "common/Dialogs.h"
#include "widgets/BusyPanel.h"
#include "app/MainWindow.h"
#include "comparison/ComparisonRefresh.h"
#include "comparison/ui/ComparisonListModel.h"
#include "comparison/ui/FormulaController.h"
#include "store/Database.h"
#include "store/ParameterStore.h"
#include "store/SqlRun.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QTabWidget>
#include <QTreeView>

namespace {
constexpr int kHideNonUniqueParameter = 200;
constexpr int kTargetUpdateTimeParameter = 2;
constexpr int kStockModeParameter = 9998;
} // namespace

// The order matters: setUpList installs listModel in the view, and connectControls needs
// formulaTab, so both objects are created first.
ComparisonController::ComparisonController(MainWindow& window) : QObject(&window), main(window) {
    setObjectName(QStringLiteral("ComparisonController"));
    listModel = new ComparisonListModel(this);
    formulaTab = new FormulaController(main, this);
    setUpList();
    buildPopupMenu();
    connectControls();
}

ComparisonController* ComparisonController::of(const MainWindow& window) {
    // Found by the object name set in the constructor, so the two strings must stay equal. The
    // result is null while the window has no controller.
    return window.findChild<ComparisonController*>(QStringLiteral("ComparisonController"));
}

ComparisonModel& ComparisonController::model() {
    return *listModel;
}

void ComparisonController::connectControls() {
    TargetArea& t = main.target;
    // clicked and activated are emitted for user actions, not when code sets the control. The
    // handlers can therefore put a box back to its old index without starting themselves again.
    for (QRadioButton* radio : t.viewModes)
        connect(radio, &QRadioButton::clicked, this, &ComparisonController::viewModeClicked);
    connect(t.showPrice, &QComboBox::activated, this, &ComparisonController::viewModeClicked);
    connect(t.showDigit, &QComboBox::activated, this, &ComparisonController::viewModeClicked);
    connect(t.noShowOnly, &QCheckBox::clicked, this, &ComparisonController::uniqueOnlyClicked);
    connect(t.search, &QPushButton::clicked, this, &ComparisonController::searchClicked);
    connect(t.keyword, &QLineEdit::returnPressed, this, &ComparisonController::searchClicked);
    connect(main.targetBar.refresh, &QAction::triggered, this, &ComparisonController::refreshClicked);
    connect(main.targetBar.uniqid, &QComboBox::activated, this, &ComparisonController::associationModeChosen);
    connect(main.targetBar.upgradeStock, &QComboBox::activated, this,
            &ComparisonController::stockModeChosen);
    connect(formulaTab, &FormulaController::refreshRequested, this, &ComparisonController::refresh);
    // The first load takes an empty keyword, whereas refresh() reads the keyword box.
    connect(&main, &MainWindow::deferredFirstLoad, this, [this] { reload(QString()); });
    connect(&main, &MainWindow::accountChanged, this, &ComparisonController::refresh);
    // A login shows the new account's rows; "关闭" on the browser panel reads the list again.
    if (auto* authorization = main.findChild<AuthorizationController*>()) {
        connect(authorization, &AuthorizationController::comparisonListEmptied, this,
                &ComparisonController::clearList);
        connect(authorization, &AuthorizationController::comparisonReloadRequested, this,
                [this] { reload(QString()); });
    }
    // A cancelled operation leaves the list as the store now has it.
    connect(main.processPanel1, &BusyPanel::cancelClicked, this, &ComparisonController::refresh);
    connect(main.processPanel2, &BusyPanel::cancelClicked, this, &ComparisonController::refresh);
}

bool ComparisonController::busy() const {
    // refreshing covers the time inside reload(), when processEvents can deliver further clicks to
    // these handlers.
    return refreshing || main.isBusy() || main.ops.isBusy();
}

ViewMode ComparisonController::currentView() const {
    const QList<QRadioButton*>& modes = main.target.viewModes;
    // The position in viewModes is the ViewMode value, so the radio buttons must be listed in the
    // order of that enum.
    for (int i = 0; i < modes.size(); ++i) {
        if (modes[i]->isChecked())
            return ViewMode(i);
    }
    return ViewMode::QuantityDiffers;
}

ComparisonSettings ComparisonController::currentSettings(const QString& keyword) const {
    const TargetArea& t = main.target;
    ComparisonSettings s;
    // The modes come from the window's committed values, not from the drop-downs, so a choice
    // still waiting for confirmation has no effect here.
    s.mode = main.associationMode();
    s.view = currentView();
    s.showPrice = t.showPrice->currentIndex();
    s.showDigit = t.showDigit->currentIndex();
    s.incremental = main.stockUpdateMode() == 1;
    s.uniqueOnly = t.noShowOnly->isChecked();
    s.ignoreCheck = t.ignoreAssociation->isChecked();
    s.noMainOuterId = t.noMainOuterId->isChecked();
    s.accounts = main.targetBar.accounts->currentText();
    s.keyword = keyword;
    s.searchOnly = t.searchOnly->isChecked();
    // A combo box without a selection reports -1, which becomes 0; an index above 6 becomes 6.
    s.searchField = SearchField(qBound(0, t.searchField->currentIndex(), 6));
    s.quantity = formulaTab->quantityFormula();
    s.price = formulaTab->priceFormula();
    return s;
}

void ComparisonController::refresh() {
    reload(main.target.keyword->text().trimmed());
}

void ComparisonController::clearList() {
    listModel->clear();
    showTotals();
}

void ComparisonController::reload(const QString& keyword) {
    if (busy())
        return;
    bool reachedEnd = false;
    {
        // Whatever way the refresh ends, the window is usable again.
        refreshing = true;
        // The guard also runs when an exception other than SqlError leaves fillList. refreshing is
        // cleared last, once the controls are enabled.
        const auto done = qScopeGuard([this] {
            main.ops.hidePanel(OperationState::TargetPanel);
            main.setControlsEnabled(true);
            refreshing = false;
        });
        main.setControlsEnabled(false);
        main.ops.showPanel(OperationState::TargetPanel, kReadingCaption);
        reachedEnd = fillList(keyword);
    }
    // After the window is free again: a listener may start the next operation.
    if (reachedEnd)
        emit refreshed();
}

// Returns true only when the rows are in the list and the filter is saved. Too many duplicates or
// an SqlError empties the list and returns false, and reload() then does not emit refreshed().
bool ComparisonController::fillList(const QString& keyword) {
    const ComparisonSettings settings = currentSettings(keyword);
    auto progress = [this](const QString& caption) {
        main.ops.setCaption(OperationState::TargetPanel, caption);
        // Lets the new caption be painted and a click on cancel be delivered during the long run.
        // Handlers called from here find busy() true and return, including the refresh() tied to
        // the cancel button.
        QCoreApplication::processEvents();
    };
    try {
        RefreshResult result = ComparisonRefresh::run(appDb(), settings, progress);
        if (result.status == RefreshResult::TooManyDuplicates) {
            showWarning(kTooManyDuplicatesWarning);
            clearList();
            return false;
        }
        // The rule is set before the rows arrive, so that a view repainting for the new rows
        // already colours them by the current mode.
        listModel->setRedRule(settings.incremental, settings.kind() == SourceKind::PriceList);
        listModel->setRows(std::move(result.rows));
        finishRefresh(settings);
        main.ops.hidePanel(OperationState::TargetPanel);
        // Stored after the list is filled. An SqlError at this point still reaches the handler
        // below, so the list is emptied although the rows had been read.
        SetParameter(kHideNonUniqueParameter,
                     main.target.noShowOnly->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
        return true;
    } catch (const SqlError& e) {
        clearList();
        // The panel is hidden and the window enabled before the message appears; the guard in
        // reload() does so only after this method returns.
        main.ops.hidePanel(OperationState::TargetPanel);
        main.setControlsEnabled(true);
        showUnexpectedError(e.text());
        return false;
    }
}

void ComparisonController::finishRefresh(const ComparisonSettings& settings) {
    // The rows are in the store's order again.
    main.target.list->header()->setSortIndicatorShown(false);
    showTotals();
    main.target.updateTime->setText(QStringLiteral("目标店铺更新时间:") +
                                    GetParameter(kTargetUpdateTimeParameter));
    // Replaces the plain count that showTotals has just written.
    if (settings.view == ViewMode::All)
        showAllViewTotals();
}

void ComparisonController::enableSelectors() {
    const ViewMode view = currentView();
    main.target.showPrice->setEnabled(view == ViewMode::PriceList);
    // Each selector refines a single view and is disabled in the others. The formula page is
    // disabled for views that use a custom list.
    main.target.showDigit->setEnabled(view == ViewMode::StockList);
    main.target.pages->setTabEnabled(main.target.pages->indexOf(main.target.formulaPage),
                                     !usesCustomList(view));
}

void ComparisonController::viewModeClicked() {
    if (busy())
        return;
    // Cleared after the busy check, so a cancel meant for a running operation is not lost, and one
    // left from an earlier operation does not carry over.
    main.ops.CancelRequested = false;
    enableSelectors();
    refresh();
}

void ComparisonController::uniqueOnlyClicked() {
    if (busy())
        return;
    main.ops.CancelRequested = false;
    enableSelectors();
    refresh();
}

void ComparisonController::searchClicked() {
    if (busy())
        return;
    main.ops.CancelRequested = false;
    refresh();
}

void ComparisonController::refreshClicked() {
    if (busy())
        return;
    main.ops.CancelRequested = false;
    // Shows the list without a keyword, even when the keyword box holds text.
    reload(QString());
}

// The box already shows the new choice on entry, while main.associationMode() is still the
// committed one. Leaving without a change therefore has to set the box back: with 0 committed and
// 2 chosen, answering no returns it to 0.
void ComparisonController::associationModeChosen(int index) {
    QComboBox* box = main.targetBar.uniqid;
    if (busy()) {
        box->setCurrentIndex(main.associationMode());
        return;
    }
    main.ops.CancelRequested = false;
    if (index == main.associationMode())
        return;
    if (!askYesNo(kChangeAssociationQuestion, DialogIcon::Warning)) {
        box->setCurrentIndex(main.associationMode());
        return;
    }
    try {
        // The store comes first: if it throws, the window's mode is untouched and the box can be
        // restored from it.
        SetParameter(kAssociationModeParameter, QString::number(index));
        main.setAssociationMode(index);
    } catch (const SqlError& e) {
        box->setCurrentIndex(main.associationMode());
        showUnexpectedError(e.text());
        return;
    }
    refresh();
}

void ComparisonController::stockModeChosen(int index) {
    QComboBox* box = main.targetBar.upgradeStock;
    // Same pattern as associationModeChosen: busy, unchanged, refused or failed choices leave the
    // box on the committed mode.
    if (busy() || index == main.stockUpdateMode()) {
        box->setCurrentIndex(main.stockUpdateMode());
        return;
    }
    if (!askYesNo(kChangeStockModeQuestion, DialogIcon::Warning)) {
        box->setCurrentIndex(main.stockUpdateMode());
        return;
    }
    try {
        SetParameter(kStockModeParameter, QString::number(index));
        main.setStockUpdateMode(index);
    } catch (const SqlError& e) {
        box->setCurrentIndex(main.stockUpdateMode());
        showUnexpectedError(e.text());
        return;
    }
    // The texts follow the committed mode, so they change after setStockUpdateMode. The refresh
    // then rebuilds the settings, where mode 1 means incremental.
    main.showStockModeTexts();
    refresh();
}
