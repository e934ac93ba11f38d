// The comparison list in the main window: first load, totals and labels, the view-mode handler,
// the duplicate warning, deleting rows, the two mode drop-downs, the formula tab, header
// sorting, search and the debug pane. Rows are put straight into the store before start-up.
#include "common/AppInfo.h"
#include "widgets/BusyPanel.h"
#include "widgets/Theme.h"
#include "app/MainWindow.h"
#include "comparison/ComparisonModel.h"
#include "comparison/ui/ComparisonPage.h"
#include "comparison/ui/FormulaPage.h"
#include "store/Database.h"
#include "store/ParameterStore.h"
#include "store/SqlRun.h"
#include "support/ScriptedDialogs.h"
#include "support/TestProgram.h"
#include "support/WindowParts.h"

#include <QAction>
#include <QTemporaryDir>
#include <QStringDecoder>
#include <QGuiApplication>
#include <QFile>
#include <QClipboard>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>
#include <functional>

namespace {
// The account that is stored as the last one used, so the program opens its list at start. Rows
// under another account must not show up.
const QString kUser = QStringLiteral("店主");

// One target row and one source row that agree in title, code, colour and size, so the comparison
// pairs them. Normally only the quantities vary between tests.
struct Pair {
    QString outerId;
    int targetNum = 0;
    int sourceNum = 0;
    QString title = QStringLiteral("连衣裙");
    // The mark stored with the target row alone. The incremental stock mode lists and checks rows
    // by it; the normal mode goes by the quantities.
    int bCheck = 1;
};

// The prices are fixed at 10 and 12, so they differ in every pair. A pair with equal quantities
// still counts as equal in the normal list, which shows that prices play no part there. Source
// rows carry no account.
void addPair(const Pair& p, const QString& user = kUser) {
    runSql(appDb(),
           "insert into TB_Object(UserID,title,outer_id,color,sku,num,price,approve_status,bCheck) "
           "values(?,?,?,'红','M',?,10,'onsale',?)",
           {user, p.title, p.outerId, p.targetNum, p.bCheck});
    runSql(appDb(),
           "insert into TB_Source(title,outer_id,color,sku,num,price,approve_status) "
           "values(?,?,'红','M',?,12,'onsale')",
           {p.title, p.outerId, p.sourceNum});
}

// The program's store holds the account "店主" (remembered as the last one) and what `fill` adds.
bool prepareStore(TestProgram& program, const std::function<void()>& fill) {
    // Opens the store, writes the account and the parameters, lets the test add its rows and
    // closes it again. The program then starts as it would on a store left by an earlier run.
    if (!program.openStore())
        return false;
    runSql(appDb(), "insert into _Account(UserName,Password,remark) values(?,'','')", {kUser});
    SetParameter(Parameter::LastAccount, kUser);
    SetParameter(Parameter::TargetUpdateTime, QStringLiteral("2026/05/01 09:30:00"));
    {
        // One transaction covers all the inserts; without it each would commit by itself, which is
        // slow for the tests with 3000 pairs. The block ends the transaction object before the
        // store is closed.
        Transaction tx(appDb());
        fill();
        tx.commit();
    }
    Database::close();
    return true;
}

// A program started on such a store, its first load done.
MainWindow* startWith(TestProgram& program, const std::function<void()>& fill) {
    // Returns null if the store, the start or the first load fails, so callers check the pointer
    // before they use the window.
    if (!prepareStore(program, fill))
        return nullptr;
    MainWindow* w = program.start();
    return w && program.waitForFirstLoad() ? w : nullptr;
}

// The target area's controls, found by their object names.
struct TargetControls {
    explicit TargetControls(MainWindow* w)
        : pages(part<QTabWidget>(w, "targetPages")), formulaPage(part<QWidget>(w, "formulaPage")),
          totals(part<QLabel>(w, "comparisonTotals")), showPrice(part<QComboBox>(w, "priceListSelector")),
          showDigit(part<QComboBox>(w, "stockListSelector")) {
        // The buttons are added in index order, so a ViewMode cast to int finds its button in the
        // list.
        for (int i = 0; i < kViewModeCount; ++i)
            viewModes << viewButton(w, i);
    }
    QTabWidget* pages;
    QWidget* formulaPage;
    QLabel* totals;
    QComboBox* showPrice;
    QComboBox* showDigit;
    QList<QRadioButton*> viewModes;
};

// The formula page's controls.
struct FormulaControls {
    // Looks up each control once by its object name. The quantity and the price formula each have
    // their own switch, multiplier and rounding choices, which the tests set separately.
    explicit FormulaControls(MainWindow* w)
        : quantityOn(part<QCheckBox>(w, "quantityFormulaOn")), quantityLabel(part<QLabel>(w, "quantityFormulaLabel")),
          quantityMultiplier(part<QDoubleSpinBox>(w, "quantityMultiplier")),
          quantityRound(part<QRadioButton>(w, "quantityRound")),
          quantityTruncate(part<QRadioButton>(w, "quantityTruncate")), priceOn(part<QCheckBox>(w, "priceFormulaOn")),
          priceMultiplier(part<QDoubleSpinBox>(w, "priceMultiplier")),
          priceAddend(part<QDoubleSpinBox>(w, "priceAddend")), priceNone(part<QRadioButton>(w, "priceNoRounding")),
          priceTruncate(part<QRadioButton>(w, "priceTruncate")), save(part<QPushButton>(w, "saveFormulasButton")) {}
    QCheckBox* quantityOn;
    QLabel* quantityLabel;
    QDoubleSpinBox* quantityMultiplier;
    QRadioButton* quantityRound;
    QRadioButton* quantityTruncate;
    QCheckBox* priceOn;
    QDoubleSpinBox* priceMultiplier;
    QDoubleSpinBox* priceAddend;
    QRadioButton* priceNone;
    QRadioButton* priceTruncate;
    QPushButton* save;
};

// The window is not read: the model comes from the comparison page of the running application, so
// a program must have been started.
ComparisonModel& modelOf(MainWindow*) {
    return startedApp().comparisonPage().model();
}

// Gives each row's code with "+" if checked and "-" if not, in display order. One comparison of
// this list thus covers which rows are shown, their order and their marks.
QStringList codes(MainWindow* w) {
    QStringList out;
    const ComparisonModel& m = modelOf(w);
    for (int r = 0; r < m.rowCount(); ++r)
        out << m.text(r, ComparisonRow::OuterId) +
                   (m.isChecked(r) ? QStringLiteral("+") : QStringLiteral("-"));
    return out;
}

// Works on the view's own selection model, where the page's commands find it. The old selection is
// dropped first, so an empty list means nothing selected.
void selectRows(MainWindow* w, const QList<int>& rows) {
    QItemSelectionModel* selection = part<QTreeView>(w, "comparisonList")->selectionModel();
    selection->clearSelection();
    for (int r : rows)
        selection->select(modelOf(w).index(r, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
}

// Counts the target rows of all accounts, straight from the store and not from the list.
int storedRows() {
    return scalarSql(appDb(), "select count(*) from TB_Object").toInt();
}
} // namespace

// Each test scripts the dialogs it expects, starts a program of its own on a prepared store and
// works the controls by object name. At the end problems() must be empty, so a dialog that a test
// did not expect does not go unnoticed.
class CompareWindowTest : public QObject {
    Q_OBJECT
private slots:
    void firstLoadListsTheAccountsDifferences();
    void firstLoadReadsWhileTheWindowRuns();
    void closingDuringTheFirstLoad();
    void storeErrorLeavesTheWindowUsable();
    void viewModesEnableTheirSelectorsAndTheFormulaTab();
    void duplicateGroups_data();
    void duplicateGroups();
    void deleteSelectedRows();
    void failedDeleteBringsTheRowsBack();
    void decliningAModeChangeLeavesEverythingAsItWas_data();
    void decliningAModeChangeLeavesEverythingAsItWas();
    void acceptedStockModeRelabelsAndChecksByStoredMark();
    void formulaTab();
    void storedFormulasLoadAtStart();
    void headerSortsNumbersByValue();
    void searchWithAQuoteAndDebugPane();
    void popupChecks();
    void copiesAndExports();
    void targetWithSeveralSourcesStandsOut();
};

void CompareWindowTest::firstLoadListsTheAccountsDifferences() {
    // Declared before the program, so it is already there for dialogs that open during the start,
    // and it is destroyed after the program.
    ScriptedDialogs dialogs;
    TestProgram program;
    MainWindow* w = startWith(program, [] {
        addPair({"A1", 3, 5});
        addPair({"A2", 4, 4});
        addPair({"A3", 0, 7});
        addPair({"B1", 1, 2}, QStringLiteral("别的店"));
    });
    QVERIFY(w);
    // A2 is left out because 4 equals 4, and B1 because it belongs to another account. The rows
    // that differ arrive checked.
    QCOMPARE(codes(w), (QStringList{"A1+", "A3+"}));
    QCOMPARE(part<QLabel>(w, "comparisonTotals")->text(), QStringLiteral(" 当前显示共 2 项"));
    QCOMPARE(part<QLabel>(w, "targetUpdateTime")->text(), QStringLiteral("目标店铺更新时间:2026/05/01 09:30:00"));
    QVERIFY(!part<BusyPanel>(w, "targetBusyPanel")->isVisible());
    QVERIFY(part<QTabWidget>(w, "targetPages")->isEnabled() && part<QToolBar>(w, "targetToolBar1")->isEnabled());
    // Columns as the list shows them.
    QCOMPARE(part<QTreeView>(w, "comparisonList")->model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("淘宝会员号"));
    QCOMPARE(part<QTreeView>(w, "comparisonList")->header()->sectionSize(1), 340);
    QVERIFY(part<QTreeView>(w, "comparisonList")->isColumnHidden(13)); // "SKU属性值"
    QCOMPARE(modelOf(w).text(0, ComparisonRow::kCaption), kUser);

    // The filter option is stored by every refresh that reaches its end, and whoever waits for
    // the end finds the window free for the next operation.
    QCOMPARE(GetParameter(Parameter::HideNonUnique), QStringLiteral("0"));
    // The handler counts first and checks after: QVERIFY returns only from the lambda, so a failed
    // check there still leaves the count right.
    int ends = 0;
    connect(&startedApp().comparisonPage(), &ComparisonPage::refreshed, w, [&] {
        ++ends;
        QVERIFY(!startedApp().operations().isBusy());
        QVERIFY(part<QTabWidget>(w, "targetPages")->isEnabled());
    });
    part<QCheckBox>(w, "uniqueOnlyBox")->click();
    // The click returns only after the refresh has ended, so the count can be compared at once. It
    // must be one, not one per step of the refresh.
    QCOMPARE(ends, 1);
    QCOMPARE(GetParameter(Parameter::HideNonUnique), QStringLiteral("1"));
    QCOMPARE(dialogs.problems(), QString());
}

// The start hands the list's reading to a worker: when the deferred load has run, the window is
// back in its event loop with the busy caption shown and its controls waiting; the rows arrive
// through the loop.
void CompareWindowTest::firstLoadReadsWhileTheWindowRuns() {
    // Takes a snapshot of the window right after the load was started and checks it later, then
    // checks the finished list. An empty snapshot list followed by a full one shows that the
    // reading did not block the start.
    ScriptedDialogs dialogs;
    TestProgram program;
    QVERIFY(prepareStore(program, [] {
        for (int i = 0; i < 3000; ++i)
            addPair({QStringLiteral("K%1").arg(i), i % 5, i % 7});
    }));

    // The starting values are the opposite of what the test expects, for example -1 rows and
    // enabled pages, so a handler that never ran cannot pass.
    struct AtDeferredLoad {
        bool ran = false;
        int rows = -1;
        bool panelShown = false;
        QString caption;
        bool pagesEnabled = true;
    } seen;
    // Must be set before start(), which shows the window. The inner handler copies the window
    // pointer because the parameter is gone when the signal comes, while the snapshot is taken by
    // reference and filled in place.
    program.whenWindowShown = [&](MainWindow* window) {
        // Connected after the program's own handler, so this runs once the load has been started.
        QObject::connect(window, &MainWindow::deferredFirstLoad, window, [&, window] {
            seen.ran = true;
            seen.rows = modelOf(window).rowCount();
            seen.panelShown = !part<BusyPanel>(window, "targetBusyPanel")->isHidden();
            seen.caption = part<BusyPanel>(window, "targetBusyPanel")->caption();
            seen.pagesEnabled = part<QTabWidget>(window, "targetPages")->isEnabled();
        });
    };
    MainWindow* w = program.start();
    QVERIFY(w);
    // Runs the event loop until the rows are in; only then are the snapshot and the finished list
    // both ready to check.
    QVERIFY(program.waitForFirstLoad());
    QVERIFY(seen.ran);
    QCOMPARE(seen.rows, 0);
    QVERIFY(seen.panelShown);
    QVERIFY(seen.caption.startsWith(QStringLiteral("读取数据中...")));
    QVERIFY(!seen.pagesEnabled);

    // Pairs whose quantities differ: i % 5 != i % 7 (and not both 0).
    int differing = 0;
    for (int i = 0; i < 3000; ++i)
        differing += i % 5 != i % 7 ? 1 : 0;
    QCOMPARE(modelOf(w).rowCount(), differing);
    QCOMPARE(part<QLabel>(w, "comparisonTotals")->text(), QStringLiteral(" 当前显示共 %1 项").arg(differing));
    QVERIFY(part<BusyPanel>(w, "targetBusyPanel")->isHidden());
    QVERIFY(part<QTabWidget>(w, "targetPages")->isEnabled() && part<QToolBar>(w, "targetToolBar1")->isEnabled());
    QVERIFY(!startedApp().operations().isBusy());
    QCOMPARE(dialogs.problems(), QString());
}

// A seller who closes the window while the list is still being read: the worker stops, nothing
// is left running and the store closes.
void CompareWindowTest::closingDuringTheFirstLoad() {
    // Waits only for the signal that the load has been started, not for its end, and then stops
    // the program. All 3000 pairs differ, so the reader has the full number of rows to deliver.
    ScriptedDialogs dialogs;
    TestProgram program;
    QVERIFY(prepareStore(program, [] {
        for (int i = 0; i < 3000; ++i)
            addPair({QStringLiteral("K%1").arg(i), 1, 2});
    }));
    bool started = false;
    // The signal comes during or after start(), so the handler has to be attached from this hook
    // and not after start() has returned.
    program.whenWindowShown = [&](MainWindow* window) {
        QObject::connect(window, &MainWindow::deferredFirstLoad, window, [&] { started = true; });
    };
    QVERIFY(program.start());
    // Gives up after five seconds, so a load that never starts fails the test and does not hang
    // it.
    QVERIFY(QTest::qWaitFor([&] { return started; }, 5000));
    program.stop();
    // A worker that still held the store would keep it from closing.
    QVERIFY(!Database::isOpen());
    QCOMPARE(dialogs.problems(), QString());
}

void CompareWindowTest::storeErrorLeavesTheWindowUsable() {
    ScriptedDialogs dialogs;
    TestProgram program;
    MainWindow* w = startWith(program, [] { addPair({"A1", 3, 5}); });
    QVERIFY(w);
    QCOMPARE(modelOf(w).rowCount(), 1);
    // The list reads target rows joined with their sources, so without this table the next refresh
    // fails inside the engine.
    runSql(appDb(), "drop table TB_Source");
    // Scripted before the refresh is triggered, because the message opens while trigger() is still
    // running.
    dialogs.expectPrefix(kAppTitle, DialogIcon::Error, QString());
    toolbarAction(w, Command::RefreshTarget)->trigger();
    // The row shown before must go: after a failed read the list is empty and does not keep old
    // data.
    QCOMPARE(modelOf(w).rowCount(), 0);
    // The failure must take the same way out as a success: panel hidden, operation ended, pages
    // and both toolbars enabled again.
    QVERIFY(!part<BusyPanel>(w, "targetBusyPanel")->isVisible() && !startedApp().operations().isBusy());
    QVERIFY(part<QTabWidget>(w, "targetPages")->isEnabled() && part<QToolBar>(w, "targetToolBar1")->isEnabled() && part<QToolBar>(w, "sourceToolBar")->isEnabled());
    QCOMPARE(dialogs.problems(), QString());
}

// Goes through the view modes one by one and checks which selector is enabled, whether the formula
// tab can be opened and which rows are listed and checked.
void CompareWindowTest::viewModesEnableTheirSelectorsAndTheFormulaTab() {
    ScriptedDialogs dialogs;
    TestProgram program;
    MainWindow* w = startWith(program, [] {
        addPair({"A1", 3, 5});
        addPair({"A2", 4, 4});
        addPair({"A3", 1, 2});
        // The target price is 10 in each pair, so in the price list A1 matches and A2 with 11
        // differs. A3 has no entry there.
        runSql(appDb(), "insert into TB_Source_Price(outer_id,Price) values('A1',10),('A2',11)");
    });
    QVERIFY(w);
    TargetControls t(w);
    const int formulaTab = t.pages->indexOf(t.formulaPage);

    t.viewModes[int(ViewMode::All)]->click();
    // This mode also lists the pair without a difference, but leaves it unchecked.
    QCOMPARE(codes(w), (QStringList{"A1+", "A2-", "A3+"}));
    QCOMPARE(t.totals->text(), QStringLiteral(" 共 3 项,其中有库存差异宝贝 2 项,无库存差异宝贝 1 项"));

    t.viewModes[int(ViewMode::PriceList)]->click();
    QVERIFY(t.showPrice->isEnabled() && !t.showDigit->isEnabled());
    QVERIFY(!t.pages->isTabEnabled(formulaTab));
    // Now the price decides the mark: A1 is unchecked although its quantities differ, and A2 is
    // checked although they agree. A3 is missing because the price list does not name it.
    QCOMPARE(codes(w), (QStringList{"A1-", "A2+"}));
    // Setting the index in code does not emit activated(), which Qt keeps for a choice by the
    // user. The test emits it by hand to reach the page's handler.
    t.showPrice->setCurrentIndex(1);
    emit t.showPrice->activated(1);
    // Entry 1 of the selector narrows the list to the rows whose price differs.
    QCOMPARE(codes(w), (QStringList{"A2+"}));
    QCOMPARE(t.totals->text(), QStringLiteral(" 当前显示共 1 项"));

    t.viewModes[int(ViewMode::StockList)]->click();
    QVERIFY(!t.showPrice->isEnabled() && t.showDigit->isEnabled());
    QVERIFY(!t.pages->isTabEnabled(formulaTab));

    t.viewModes[int(ViewMode::AbsentFromStock)]->click();
    QVERIFY(!t.showPrice->isEnabled() && !t.showDigit->isEnabled());
    // The tab opens again as soon as neither list mode is chosen.
    QVERIFY(t.pages->isTabEnabled(formulaTab));
    // The store was filled without a stock list, and all three rows are listed here.
    QCOMPARE(codes(w).size(), 3);
    QCOMPARE(dialogs.problems(), QString());
}

// The two cases lie on either side of the limit: ten groups are still listed, eleven are refused.
void CompareWindowTest::duplicateGroups_data() {
    QTest::addColumn<int>("groups");
    QTest::newRow("10 groups") << 10;
    QTest::newRow("11 groups") << 11;
}

void CompareWindowTest::duplicateGroups() {
    QFETCH(int, groups);
    ScriptedDialogs dialogs;
    // The warning comes during the start, so it has to be scripted before the program runs.
    if (groups > 10) // met at the first load already
        dialogs.expect(kHintCaption, DialogIcon::Warning, kTooManyDuplicatesWarning);
    TestProgram program;
    MainWindow* w = startWith(program, [groups] {
        for (int g = 0; g < groups; ++g) {
            // Each group has two target rows with the same code, colour and size against one
            // source row. Both rows hold 1 against 2, so both differ and a group adds two rows to
            // the list.
            addPair({QStringLiteral("D%1").arg(g), 1, 2});
            runSql(appDb(), "insert into TB_Object(UserID,outer_id,color,sku,num) values(?,?,'红','M',1)",
                   {kUser, QStringLiteral("D%1").arg(g)});
        }
    });
    if (groups <= 10) {
        QVERIFY(w);
        QCOMPARE(modelOf(w).rowCount(), 2 * groups);
        QCOMPARE(dialogs.problems(), QString());
        return;
    }
    QVERIFY(w);
    QCOMPARE(dialogs.problems(), QString());
    // The refusal covers the whole list: the groups below the limit are not shown either.
    QCOMPARE(modelOf(w).rowCount(), 0);
    QVERIFY(!part<BusyPanel>(w, "targetBusyPanel")->isVisible());
    QVERIFY(part<QTabWidget>(w, "targetPages")->isEnabled());

    // A refused refresh does not store the filter option and empties a filled list.
    part<QCheckBox>(w, "ignoreAssociationCheckBox")->setChecked(true);
    toolbarAction(w, Command::RefreshTarget)->trigger();
    // With the association ignored the same data passes, which gives a filled list of 22 rows for
    // the refusal below to empty.
    QCOMPARE(modelOf(w).rowCount(), 2 * groups);
    part<QCheckBox>(w, "ignoreAssociationCheckBox")->setChecked(false);
    // The box for unique rows is not ticked, so a refresh that ran to its end would store "0". The
    // "1" put in here must therefore survive the refused one.
    SetParameter(Parameter::HideNonUnique, QStringLiteral("1"));
    dialogs.expect(kHintCaption, DialogIcon::Warning, kTooManyDuplicatesWarning);
    toolbarAction(w, Command::RefreshTarget)->trigger();
    QCOMPARE(modelOf(w).rowCount(), 0);
    QCOMPARE(part<QLabel>(w, "comparisonTotals")->text(), QStringLiteral(" 当前显示共 0 项"));
    QCOMPARE(GetParameter(Parameter::HideNonUnique), QStringLiteral("1"));
    QCOMPARE(dialogs.problems(), QString());
}

// Deletes nothing, one row and several rows in turn on the same list, so each row number refers to
// what the step before has left.
void CompareWindowTest::deleteSelectedRows() {
    ScriptedDialogs dialogs;
    TestProgram program;
    MainWindow* w = startWith(program, [] {
        for (int i = 1; i <= 5; ++i)
            addPair({QStringLiteral("A%1").arg(i), 1, 2, QStringLiteral("裙%1").arg(i)});
    });
    QVERIFY(w);
    // The menu entries are children of the page, so they are looked up from it and not from the
    // window.
    ComparisonPage* c = &startedApp().comparisonPage();
    QCOMPARE(modelOf(w).rowCount(), 5);

    // An empty selection brings only the warning; no question follows and nothing is deleted.
    selectRows(w, {});
    dialogs.expect(kHintCaption, DialogIcon::Warning, QStringLiteral("请选择要删除的项"));
    part<QAction>(c, "deleteSelectedEntry")->trigger();

    selectRows(w, {1});
    // A single row is named by title and account, so the question also shows that row 1 is A2.
    // Several rows are only counted.
    dialogs.expect(kHintCaption, DialogIcon::Question, QStringLiteral("是否要删除:裙2.店主"),
                   DialogAnswer::No);
    part<QAction>(c, "deleteSelectedEntry")->trigger();
    // After No both the store and the list still hold all five rows.
    QCOMPARE(storedRows(), 5);
    QCOMPARE(modelOf(w).rowCount(), 5);
    dialogs.expect(kHintCaption, DialogIcon::Question, QStringLiteral("是否要删除:裙2.店主"),
                   DialogAnswer::Yes);
    part<QAction>(c, "deleteSelectedEntry")->trigger();
    // The list drops the row at once; the store follows on a worker.
    QCOMPARE(codes(w), (QStringList{"A1+", "A3+", "A4+", "A5+"}));
    // Retries while events are handled, because the worker deletes in the background and the count
    // may still be 5 at first.
    QTRY_COMPARE(storedRows(), 4);

    // The list now holds A1, A3, A4 and A5, so these row numbers mean A1, A4 and A5.
    selectRows(w, {0, 2, 3});
    dialogs.expect(kHintCaption, DialogIcon::Question, QStringLiteral("是否要删除选中的 3 条记录"),
                   DialogAnswer::Yes);
    part<QAction>(c, "deleteSelectedEntry")->trigger();
    QCOMPARE(codes(w), (QStringList{"A3+"}));
    QCOMPARE(part<QLabel>(w, "comparisonTotals")->text(), QStringLiteral(" 当前显示共 1 项"));
    // A refresh right away reads the store after the delete, never the rows again.
    toolbarAction(w, Command::RefreshTarget)->trigger();
    QCOMPARE(codes(w), (QStringList{"A3+"}));
    // Compared without a retry: by the time the refresh has ended, the delete before it must be in
    // the store.
    QCOMPARE(scalarSql(appDb(), "select group_concat(outer_id) from TB_Object").toString(),
             QStringLiteral("A3"));
    QCOMPARE(dialogs.problems(), QString());
}

// The store refuses the delete: the engine's message, and the list shows the rows again.
void CompareWindowTest::failedDeleteBringsTheRowsBack() {
    ScriptedDialogs dialogs;
    TestProgram program;
    MainWindow* w = startWith(program, [] {
        for (int i = 1; i <= 3; ++i)
            addPair({QStringLiteral("A%1").arg(i), 1, 2, QStringLiteral("裙%1").arg(i)});
    });
    QVERIFY(w);
    // Aborts every delete on the table, and its text becomes the engine's error message, which the
    // test looks for at the end.
    runSql(appDb(), "create trigger keep_rows before delete on TB_Object "
                    "begin select raise(abort, 'TB_Object is read-only'); end");
    selectRows(w, {0, 1});
    // The dialogs are scripted in the order they come: the question at once, the error only when
    // the worker has failed.
    dialogs.expect(kHintCaption, DialogIcon::Question, QStringLiteral("是否要删除选中的 2 条记录"), DialogAnswer::Yes)
        .expectPrefix(kAppTitle, DialogIcon::Error, QString());
    part<QAction>(&startedApp().comparisonPage(), "deleteSelectedEntry")->trigger();
    // The two rows leave the list right after the Yes, before the result of the delete is known.
    QCOMPARE(modelOf(w).rowCount(), 1);

    // The failure arrives through the event loop, so the test waits for the rows before it looks
    // at the dialogs.
    QTRY_COMPARE(modelOf(w).rowCount(), 3);
    QCOMPARE(dialogs.problems(), QString());
    QVERIFY(dialogs.messages().last().text.contains(QStringLiteral("read-only")));
    QCOMPARE(storedRows(), 3);
}

// Both drop-downs follow the same rules, so one test runs for each, with the flag choosing the
// box, the parameter and the question.
void CompareWindowTest::decliningAModeChangeLeavesEverythingAsItWas_data() {
    QTest::addColumn<bool>("stockMode");
    QTest::newRow("关联值") << false;
    QTest::newRow("库存更新") << true;
}


namespace {
// The committed stock-update or association mode, as the drop-down's index.
int committedMode(bool stockMode) {
    const ComparisonOptions& options = startedApp().comparisonOptions();
    // The stock mode goes through storedStockMode() to become a number; the association mode
    // already is one. Either can then be compared with the drop-down's index.
    return stockMode ? storedStockMode(options.stockMode()) : options.associationMode();
}
} // namespace

// Declines a change first and then accepts the same one. Box, colour, parameter, committed mode,
// caption and rows must stay as they were after the No and follow the new mode after the Yes.
void CompareWindowTest::decliningAModeChangeLeavesEverythingAsItWas() {
    QFETCH(bool, stockMode);
    ScriptedDialogs dialogs;
    TestProgram program;
    MainWindow* w = startWith(program, [] { addPair({"A1", 3, 5}); });
    QVERIFY(w);
    QComboBox* box = stockMode ? part<QComboBox>(w, "stockModeBox") : part<QComboBox>(w, "associationModeBox");
    const Parameter parameter = stockMode ? Parameter::StockMode : Parameter::AssociationMode;
    // Both boxes start at 0, so any other entry counts as a change.
    const int newMode = stockMode ? 1 : 3;
    const QString question = stockMode ? kChangeStockModeQuestion : kChangeAssociationQuestion;
    // Colour and caption are noted before the attempt, so the test compares with the real starting
    // state and not with fixed texts.
    const QString colourBefore = box->styleSheet();
    const QString captionBefore = viewButton(w, 1)->text();
    // A row added behind the list's back shows only if the list is refreshed.
    addPair({"A2", 1, 2});

    dialogs.expect(kHintCaption, DialogIcon::Warning, question, DialogAnswer::No);
    // Does what a user's choice does: the box already shows the new entry when activated()
    // arrives. The handler must therefore put the index back after a No.
    box->setCurrentIndex(newMode);
    emit box->activated(newMode);
    QCOMPARE(box->currentIndex(), 0);
    QCOMPARE(box->styleSheet(), colourBefore);
    QCOMPARE(GetParameter(parameter), QStringLiteral("0"));
    QCOMPARE(committedMode(stockMode), 0);
    QCOMPARE(viewButton(w, 1)->text(), captionBefore);
    // A2 is in the store by now, so its absence shows that declining did not refresh the list.
    QCOMPARE(codes(w), (QStringList{"A1+"}));

    dialogs.expect(kHintCaption, DialogIcon::Warning, question, DialogAnswer::Yes);
    box->setCurrentIndex(newMode);
    emit box->activated(newMode);
    QCOMPARE(GetParameter(parameter), QString::number(newMode));
    // The committed mode is checked beside the stored parameter, since the two are held separately
    // and must not drift apart.
    QCOMPARE(committedMode(stockMode), newMode);
    QVERIFY(box->styleSheet().contains("#fcf7ba"));
    QCOMPARE(codes(w).size(), 2); // refreshed
    QCOMPARE(dialogs.problems(), QString());
}

// The pairs are built so that the mark and the quantities disagree: A2 differs but is not marked,
// A3 is marked but does not differ. The rows shown thus tell which of the two decides.
void CompareWindowTest::acceptedStockModeRelabelsAndChecksByStoredMark() {
    ScriptedDialogs dialogs;
    TestProgram program;
    MainWindow* w = startWith(program, [] {
        addPair({"A1", 3, 5, "裙", 1});
        addPair({"A2", 3, 5, "裙", 0});
        addPair({"A3", 4, 4, "裙", 1});
    });
    QVERIFY(w);
    dialogs.expect(kHintCaption, DialogIcon::Warning, kChangeStockModeQuestion, DialogAnswer::Yes);
    // Index and signal are set one after the other, because a change in code does not emit
    // activated().
    part<QComboBox>(w, "stockModeBox")->setCurrentIndex(1);
    emit part<QComboBox>(w, "stockModeBox")->activated(1);
    QCOMPARE(viewButton(w, 1)->text(), QStringLiteral("仅显示未上传增量更新过宝贝"));
    QCOMPARE(part<QTabWidget>(w, "targetPages")->tabText(0), QStringLiteral("目标-店铺宝贝(我的店铺):增量更新"));
    // Not yet pushed: the rows whose stored mark is set, checked by it.
    QCOMPARE(codes(w), (QStringList{"A1+", "A3+"}));
    viewButton(w, 2)->click();
    // The next view button shows the other half, the rows whose mark is not set. They arrive
    // unchecked.
    QCOMPARE(codes(w), (QStringList{"A2-"}));
    // Red text follows the check mark in this mode.
    ComparisonModel& m = modelOf(w);
    // The quantities are 3 against 5, yet the row is not red, as the mark alone counts here.
    QVERIFY(!m.isRedRow(0));
    m.setChecked(0, true);
    QVERIFY(m.isRedRow(0));
    QCOMPARE(dialogs.problems(), QString());
}

// Follows one set of formula edits through every way out of the tab: declined, saved with the
// button, and saved by answering Yes. The steps depend on each other, as each starts from the
// formula stored by the one before.
void CompareWindowTest::formulaTab() {
    ScriptedDialogs dialogs;
    TestProgram program;
    MainWindow* w = startWith(program, [] { addPair({"A1", 4, 7}); });
    QVERIFY(w);
    TargetControls t(w);
    FormulaControls f(w);
    const int formulaTab = t.pages->indexOf(t.formulaPage);
    QCOMPARE(t.pages->tabText(formulaTab), QStringLiteral("自定义公式(未启用)"));
    // While a formula is switched off, its own controls are disabled.
    QVERIFY(!f.quantityMultiplier->isEnabled() && !f.priceNone->isEnabled());
    QVERIFY(!part<QToolButton>(w, "priceToolsButton")->isEnabled());

    t.pages->setCurrentIndex(formulaTab);
    QVERIFY(!part<QToolButton>(w, "priceToolsButton")->isEnabled());
    f.quantityOn->click();
    // The tab's caption follows the switch at once, before anything is saved.
    QCOMPARE(t.pages->tabText(formulaTab), QStringLiteral("自定义公式(已启用)"));
    QVERIFY(f.quantityMultiplier->isEnabled() && f.quantityRound->isEnabled() &&
            f.quantityLabel->isEnabled());
    // The two switches are independent: turning the quantity formula on leaves the price controls
    // disabled.
    QVERIFY(!f.priceMultiplier->isEnabled());
    f.quantityMultiplier->setValue(0.5);

    // Leaving with unsaved edits: No brings back what is stored (nothing yet: the first state).
    dialogs.expect(kHintCaption, DialogIcon::Question, QStringLiteral("是否保存自定义公式?"),
                   DialogAnswer::No);
    t.pages->setCurrentIndex(2);
    QVERIFY(!f.quantityOn->isChecked());
    QCOMPARE(f.quantityMultiplier->value(), 1.0);
    QCOMPARE(t.pages->tabText(formulaTab), QStringLiteral("自定义公式(未启用)"));
    // Answering No must not create a parameter with default values either.
    QVERIFY(!HasParameter(Parameter::QuantityFormula));
    QVERIFY(!part<QToolButton>(w, "priceToolsButton")->isEnabled());
    t.pages->setCurrentIndex(0); // nothing to settle: no question
    QVERIFY(!part<QToolButton>(w, "priceToolsButton")->isEnabled()); // no shop logged in
    // The key is set directly in the session. The button's state is then looked at only after
    // going to another tab and back, because entering the list's tab settles it.
    startedApp().session().setSessionKey(QStringLiteral("session"));
    t.pages->setCurrentIndex(2);
    t.pages->setCurrentIndex(0);
    QVERIFY(part<QToolButton>(w, "priceToolsButton")->isEnabled());

    // Saving creates both rows.
    t.pages->setCurrentIndex(formulaTab);
    f.quantityOn->click();
    f.quantityMultiplier->setValue(0.5); // 7 × 0.5 = 3.5 → 4
    dialogs.expect(kHintCaption, DialogIcon::Information, QStringLiteral("保存完成，请确认."));
    f.save->click();
    // The first field is the switch, the second the multiplier. The last two stand for round and
    // truncate, exactly one of them being 1.
    QCOMPARE(GetParameter(Parameter::QuantityFormula), QStringLiteral("1;0.50;0;1;0"));
    // The button saves both formulas, so the price formula is stored as well, although it is
    // switched off and was not edited.
    QCOMPARE(GetParameter(Parameter::PriceFormula), QStringLiteral("0;1.00;0.00;1;0;0"));
    QCOMPARE(modelOf(w).text(0, ComparisonRow::SourceQuantity),
             QStringLiteral("7")); // the button does not refresh
    // Back on the list it is read again with the saved formula: 4 against 4 differs no more.
    t.pages->setCurrentIndex(0);
    // 7 × 0.5 = 3.5 is rounded to 4 and equals the target's 4, so the only row drops out.
    QCOMPARE(codes(w), QStringList());
    t.pages->setCurrentIndex(formulaTab);

    // Yes saves, and the list follows the formula: 4 against 4 leaves nothing differing.
    f.quantityTruncate->click(); // 3.5 → 3
    dialogs.expect(kHintCaption, DialogIcon::Question, QStringLiteral("是否保存自定义公式?"),
                   DialogAnswer::Yes);
    t.pages->setCurrentIndex(0);
    QCOMPARE(GetParameter(Parameter::QuantityFormula), QStringLiteral("1;0.50;0;0;1"));
    QCOMPARE(modelOf(w).text(0, ComparisonRow::SourceQuantity), QStringLiteral("3"));
    // Truncated, the source quantity is 3 against the target's 4, so A1 differs again and comes
    // back checked.
    QCOMPARE(codes(w), (QStringList{"A1+"}));
    QCOMPARE(dialogs.problems(), QString());
}

void CompareWindowTest::storedFormulasLoadAtStart() {
    ScriptedDialogs dialogs;
    TestProgram program;
    MainWindow* w = startWith(program, [] {
        addPair({"A1", 4, 7});
        // Written while the store is prepared, so the formulas are already there when the program
        // starts and the first load must use them.
        EnsureParameter(Parameter::QuantityFormula, "1;0.50;0;1;0", "");
        EnsureParameter(Parameter::PriceFormula, "1;1.10;0.00;0;0;1", "");
    });
    QVERIFY(w);
    FormulaControls f(w);
    // The fourth field is 1, which selects rounding for the quantity; in the price formula below
    // the last field selects truncating.
    QVERIFY(f.quantityOn->isChecked() && f.quantityRound->isChecked());
    QCOMPARE(f.quantityMultiplier->value(), 0.5);
    QVERIFY(f.priceOn->isChecked() && f.priceTruncate->isChecked() && f.priceAddend->isEnabled());
    QCOMPARE(part<QTabWidget>(w, "targetPages")->tabText(1), QStringLiteral("自定义公式(已启用)"));
    // 7 × 0.5 = 3.5 → 4 equals the target's 4: nothing differs. 12 × 1.1 = 13.2 → 13.
    QVERIFY(modelOf(w).rowCount() == 0);
    // The quantities agree after the formula, so the row can be seen only in the mode that lists
    // everything.
    viewButton(w, int(ViewMode::All))->click();
    QCOMPARE(modelOf(w).text(0, ComparisonRow::SourceQuantity), QStringLiteral("4"));
    QCOMPARE(modelOf(w).text(0, ComparisonRow::SourcePrice), QStringLiteral("13"));
    // Loading is not an edit: switching tabs asks nothing.
    part<QTabWidget>(w, "targetPages")->setCurrentIndex(2);
    // Filling the controls from the store must not count as editing, or leaving the tab would ask
    // to save. No dialog is scripted, so such a question would show up as a problem.
    QVERIFY(!startedApp().formulaPage().isDirty());
    QCOMPARE(dialogs.problems(), QString());
}

void CompareWindowTest::headerSortsNumbersByValue() {
    ScriptedDialogs dialogs;
    TestProgram program;
    MainWindow* w = startWith(program, [] {
        addPair({"A1", 9, 0});
        addPair({"A2", 100, 0});
        addPair({"A3", 10, 0});
        // Gives each row its own item number, all above 32 bits, so the number column can be
        // sorted after the quantity column.
        runSql(appDb(), "update TB_Object set num_iid=case outer_id when 'A1' then '5200000000' "
                        "when 'A2' then '620000000000' else '4294967297' end");
    });
    QVERIFY(w);
    QHeaderView* header = part<QTreeView>(w, "comparisonList")->header();
    // Reads one column in display order, after whatever sort came last.
    const auto column = [w](int position) {
        QStringList out;
        for (int r = 0; r < modelOf(w).rowCount(); ++r)
            out << modelOf(w).text(r, position);
        return out;
    };
    // Emits the header's signal as a click would, so the test covers the handler between the
    // header and the model too.
    emit header->sectionClicked(ComparisonRow::TargetQuantity + 1); // the first click sorts descending
    // As text, "9" would come first here and "100" second.
    QCOMPARE(column(ComparisonRow::TargetQuantity), (QStringList{"100", "10", "9"}));
    emit header->sectionClicked(ComparisonRow::TargetQuantity + 1);
    QCOMPARE(column(ComparisonRow::TargetQuantity), (QStringList{"9", "10", "100"}));
    emit header->sectionClicked(ComparisonRow::NumIid + 1); // the flag belongs to the list, not the column
    // The first click sorted descending and the second ascending, so this third one sorts
    // descending again, although it is on another column.
    QCOMPARE(column(ComparisonRow::NumIid), (QStringList{"620000000000", "5200000000", "4294967297"}));
    QCOMPARE(dialogs.problems(), QString());
}

void CompareWindowTest::searchWithAQuoteAndDebugPane() {
    ScriptedDialogs dialogs;
    TestProgram program;
    MainWindow* w = startWith(program, [] {
        addPair({"A1", 1, 2, "10'5 连衣裙"});
        addPair({"A2", 1, 2, "长裙"});
    });
    QVERIFY(w);
    // The pane is opened before the search, so the statement is written to it when the search
    // runs.
    w->toggleDebugPane();
    // The blanks around the keyword must be dropped; the pane below shows the value without them.
    part<QLineEdit>(w, "comparisonKeyword")->setText(QStringLiteral(" 10'5 "));
    QTest::keyClick(part<QLineEdit>(w, "comparisonKeyword"), Qt::Key_Return);
    // The apostrophe is part of the keyword and not the end of a text in the statement, so the
    // search finds the one title that contains it.
    QCOMPARE(codes(w), (QStringList{"A1+"}));
    const QString pane = part<QPlainTextEdit>(w, "debugPane")->toPlainText();
    QVERIFY(pane.contains("inner join TB_Source b"));
    QVERIFY(pane.contains("'%10'5%'")); // the bound value, shown beside the statement
    // "刷新" forgets the keyword.
    toolbarAction(w, Command::RefreshTarget)->trigger();
    QCOMPARE(codes(w).size(), 2);
    QCOMPARE(dialogs.problems(), QString());
}

void CompareWindowTest::popupChecks() {
    ScriptedDialogs dialogs;
    TestProgram program;
    MainWindow* w = startWith(program, [] {
        for (int i = 1; i <= 4; ++i)
            addPair({QStringLiteral("A%1").arg(i), 1, 2});
    });
    QVERIFY(w);
    ComparisonPage* c = &startedApp().comparisonPage();
    // The first load checks all four rows, as they all differ, so the marks are cleared to give
    // the next steps a known start.
    part<QAction>(c, "uncheckAllEntry")->trigger();
    QCOMPARE(codes(w), (QStringList{"A1-", "A2-", "A3-", "A4-"}));
    // This selection serves two commands: checking and unchecking must leave it in place, as the
    // later uncheck acts on rows 1 and 3 again.
    selectRows(w, {1, 3});
    part<QAction>(c, "checkSelectedEntry")->trigger();
    QCOMPARE(codes(w), (QStringList{"A1-", "A2+", "A3-", "A4+"}));
    part<QAction>(c, "checkAllEntry")->trigger();
    part<QAction>(c, "uncheckSelectedEntry")->trigger();
    QCOMPARE(codes(w), (QStringList{"A1+", "A2-", "A3+", "A4-"}));
    // Selecting and checking are separate: this changes the selection and not the marks.
    part<QAction>(c, "selectAllEntry")->trigger();
    QCOMPARE(c->selectedRows(), (QList<int>{0, 1, 2, 3}));
    QVERIFY(part<QMenu>(c, "copyTextMenu")->menuAction()->isEnabled());
    QVERIFY(part<QMenu>(c, "exportMenu")->menuAction()->isEnabled());
    QVERIFY(part<QAction>(c, "openPageEntry")->isEnabled());
    QCOMPARE(dialogs.problems(), QString());
}

// Copies join the selected rows' texts with CR LF; exports write the 17 columns (never the row's
// key), a title with a comma kept in its field.
void CompareWindowTest::copiesAndExports() {
    ScriptedDialogs dialogs;
    TestProgram program;
    MainWindow* w = startWith(program, [] {
        addPair({QStringLiteral("A1"), 5, 7, QStringLiteral("连衣裙,夏")});
        addPair({QStringLiteral("A2"), 0, 3});
    });
    QVERIFY(w);
    ComparisonPage* c = &startedApp().comparisonPage();
    selectRows(w, {0, 1});
    // Finds a copy command by its visible caption. A caption that does not exist ends the whole
    // run through qFatal(); the return after it only gives the lambda one return type.
    const auto entry = [c](const QString& caption) {
        for (QAction* a : part<QMenu>(c, "copyTextMenu")->actions()) {
            if (a->text() == caption)
                return a;
        }
        qFatal("no entry %s", qPrintable(caption));
        return static_cast<QAction*>(nullptr);
    };
    entry(QStringLiteral("复制数量"))->trigger();
    // The separator stands between the texts only: there is none after the last, and a zero is
    // copied as "0".
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("5\r\n0"));
    entry(QStringLiteral("复制源数量"))->trigger();
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("7\r\n3"));
    entry(QStringLiteral("复制主商家编码"))->trigger();
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("A1\r\nA2"));

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("list.csv"));
    // Two dialogs in a row: the choice of the file, then the notice that the export is done.
    dialogs.expectSaveFile(path).expect(kHintCaption, DialogIcon::Information,
                                        QStringLiteral("完成导出列表数据,请确认."));
    part<QAction>(c, "exportAllEntry")->trigger();
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // The file is written in GBK, so it has to be decoded as such before its Chinese texts can be
    // compared.
    const QString text = QStringDecoder("GBK").decode(file.readAll());
    const QStringList lines = text.split(QStringLiteral("\r\n"));
    // One heading line and two rows, each closed by CR LF, so splitting leaves an empty fourth
    // piece.
    QCOMPARE(lines.size(), 4);
    QCOMPARE(lines[0].split(u',').size(), 17);
    QVERIFY2(lines[1].startsWith(QStringLiteral("店主,\"连衣裙,夏\",A1,红,M,5,7,")), qPrintable(lines[1]));
    QCOMPARE(lines[1].count(u','), 17); // 16 separators and the one inside the quoted title
    QCOMPARE(dialogs.problems(), QString());
}

// A2 is paired with two supplier rows (2 and 6): shown with its own background and a hint, never
// checked (not even by "勾选所有"), both sources in the debug pane.
void CompareWindowTest::targetWithSeveralSourcesStandsOut() {
    ScriptedDialogs dialogs;
    TestProgram program;
    MainWindow* w = startWith(program, [] {
        addPair({"A1", 1, 2});
        addPair({"A2", 1, 2});
        // Agrees with A2's first source row in everything but the quantity, so nothing tells which
        // of the two is meant.
        runSql(appDb(), "insert into TB_Source(title,outer_id,color,sku,num,price,approve_status) "
                        "values('连衣裙','A2','红','M',6,12,'onsale')");
    });
    QVERIFY(w);
    // The pane is opened first and the list read again, so that the report on the sources is
    // written while the pane is there.
    w->toggleDebugPane();
    toolbarAction(w, Command::RefreshTarget)->trigger();
    // A2 appears once for each source. Both rows differ, 1 against 2 and 1 against 6, and would be
    // checked if they had a single source.
    QCOMPARE(codes(w), (QStringList{"A1+", "A2-", "A2-"}));
    const ComparisonModel& m = modelOf(w);
    // An ordinary row keeps the normal striping, starting with the first colour.
    QCOMPARE(m.data(m.index(0, 1), Qt::BackgroundRole).value<QColor>(), Theme::RowCycle[0]);
    for (int r : {1, 2}) {
        const QColor background = m.data(m.index(r, 1), Qt::BackgroundRole).value<QColor>();
        // The background must differ from every stripe, not just from the one this row would get,
        // or the row could pass for an ordinary one elsewhere in the list.
        for (const QColor& stripe : Theme::RowCycle)
            QVERIFY(background != stripe);
        QVERIFY(!(m.flags(m.index(r, 0)) & Qt::ItemIsUserCheckable));
        QVERIFY(m.data(m.index(r, 0), Qt::ToolTipRole).toString().contains(QStringLiteral("多个源")));
    }
    part<QAction>(&startedApp().comparisonPage(), "checkAllEntry")->trigger();
    QCOMPARE(codes(w), (QStringList{"A1+", "A2-", "A2-"}));
    const QString pane = part<QPlainTextEdit>(w, "debugPane")->toPlainText();
    // Both suppliers are written out with quantity and price, so the user can see which rows
    // compete.
    QVERIFY2(pane.contains(QStringLiteral("源数量 2, 源价格 12")) && pane.contains(QStringLiteral("源数量 6, 源价格 12")),
             qPrintable(pane.right(400)));
    QCOMPARE(dialogs.problems(), QString());
}

// Real widgets are shown, so this main creates a full application object, unlike a test of the
// model alone.
QTEST_MAIN(CompareWindowTest)
#include "tst_compare_window.moc"
