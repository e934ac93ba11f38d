// The supplier's list in the source area, as a seller uses it: expanding and collapsing, the
// filter options and the search (typed quotes and wildcards), deleting and emptying, copying,
// exporting, and a store that fails during a load. Rows are put into the store before start-up.
#include "app/MainWindow.h"
#include "common/AppInfo.h"
#include "common/OperationState.h"
#include "comparison/ComparisonOptions.h"
#include "sourcelists/ui/SourceArea.h"
#include "sourcelists/ui/SourceListModel.h"
#include "store/Database.h"
#include "store/ParameterStore.h"
#include "store/SqlRun.h"
#include "support/ScriptedDialogs.h"
#include "support/TestProgram.h"
#include "support/WindowParts.h"

#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QStringDecoder>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>

namespace {
const QString kUser = QStringLiteral("店主");

// Plain UTF-8 literals, converted when start() inserts them. The rows cover the awkward cases: a
// quote, a percent sign and an underscore in the text, an empty merchant code, an empty article
// number, a quantity of 0 and a status with a leading blank.
struct SourceItem {
    const char* title;
    const char* outerId;
    const char* color;
    const char* sku;
    int num;
    double price;
    const char* numIid;
    const char* oldcode;
    const char* status;
};

// In the list's order (merchant code, colour, size): the row without a code comes first.
const SourceItem kItems[] = {
    {"衬衫", "", "蓝", "S", 7, 9.9, "1003", "K_3", "onsale"},
    {"连衣裙", "A1", "红", "M", 5, 12.5, "1001", "K1", "onsale"},
    {"T恤 10'5", "B2", "白", "L", 0, 30, "1002", "", " instock"},
    {"长裤 50%", "C3", "黑", "XL", 2, 88, "1004", "K1", "onsale"},
};

// Fills a new store, closes it, starts the program on it and waits for the first load. The result
// is null when the store, the window or the load fails, so each test checks it before touching a
// widget.
MainWindow* start(TestProgram& program) {
    if (!program.openStore())
        return nullptr;
    runSql(appDb(), "insert into _Account(UserName,Password,remark) values(?,'','')", {kUser});
    // The same name goes into the account, the last account used and the shop's rows below; that
    // ties the target shop's dress to the account the program starts with.
    SetParameter(Parameter::LastAccount, kUser);
    SetParameter(Parameter::SourceDownloadTime, QStringLiteral("2026/05/01 09:30:00"));
    for (const SourceItem& i : kItems)
        runSql(appDb(),
               "insert into TB_Source(title,outer_id,color,sku,num,price,num_iid,oldcode,approve_status,nick) "
               "values(?,?,?,?,?,?,?,?,?,'织语')",
               {QString::fromUtf8(i.title), QString::fromUtf8(i.outerId), QString::fromUtf8(i.color),
                QString::fromUtf8(i.sku), i.num, i.price, QString::fromUtf8(i.numIid),
                QString::fromUtf8(i.oldcode), QString::fromUtf8(i.status)});
    // The shop holds the dress only.
    runSql(appDb(), "insert into TB_Object(UserID,title,outer_id,color,sku,num) values(?,'连衣裙','A1','红','M',5)",
           {kUser});
    // The one link row, for the dress. emptyingKeepsTheLinks() counts it after the source rows are
    // gone.
    runSql(appDb(), "insert into TB_URL(Tag,num_iid) values(0,'1001')");
    // Start-up opens the store anew, so everything it should find has to be written before this
    // point.
    Database::close();
    MainWindow* w = program.start();
    return w && program.waitForFirstLoad() ? w : nullptr;
}

QTreeView* listView(MainWindow* w) {
    return part<QTreeView>(w, "sourceList");
}

// Reads the view's model from top to bottom, so the result shows the filter and the sort order
// together.
QStringList titles(MainWindow* w) {
    QStringList out;
    const QAbstractItemModel* m = listView(w)->model();
    for (int r = 0; r < m->rowCount(); ++r)
        out << m->index(r, SourceListModel::Title).data().toString();
    return out;
}

QString totals(MainWindow* w) {
    return part<QLabel>(w, "sourceTotals")->text();
}

// The command is a toggle: a second call collapses the list again.
void expand(MainWindow* w) {
    toolbarAction(w, Command::ShowSourceList)->trigger();
}

// Row numbers refer to the order shown at the moment, so a filter or a sort changes which items
// they mean. The old selection is dropped first, and the Rows flag widens each index to its whole
// row.
void selectRows(MainWindow* w, const QList<int>& rows) {
    QTreeView* view = listView(w);
    view->selectionModel()->clearSelection();
    for (int r : rows)
        view->selectionModel()->select(view->model()->index(r, 0),
                                       QItemSelectionModel::Select | QItemSelectionModel::Rows);
}

// The caption has to match exactly. A missing entry ends the whole test program through qFatal, so
// callers can use the result without checking it.
QAction* menuEntry(MainWindow* w, const QString& caption) {
    const QMenu* popup = part<QMenu>(w, "sourceListMenu");
    for (QAction* a : popup->findChildren<QAction*>()) {
        if (a->text() == caption)
            return a;
    }
    qFatal("no entry %s", qPrintable(caption));
    return nullptr;
}
} // namespace

// Each function builds its own program and store, so no rows carry over. ScriptedDialogs is
// declared before TestProgram and is therefore destroyed after it. Dialogs are announced before
// the action that raises them, and the closing check of problems() expects an empty text.
class SourceListTest : public QObject {
    Q_OBJECT
private slots:
    void expandingLoadsAndCollapsingEmpties();
    void filters_data();
    void filters();
    void search_data();
    void search();
    void notInTargetFollowsTheAssociationMode();
    void deleteSelectedRows();
    void emptyingKeepsTheLinks();
    void copyTexts();
    void exportsWriteTheFourteenColumns();
    void storeErrorDuringLoadLeavesTheWindowUsable();
    void cancelKeepsTheRowsReadSoFar();
};

void SourceListTest::expandingLoadsAndCollapsingEmpties() {
    ScriptedDialogs dialogs;
    TestProgram program;
    MainWindow* w = start(program);
    QVERIFY(w);
    QAction* refresh = toolbarAction(w, Command::RefreshSource);
    // Refreshing is offered only while the list is expanded.
    QVERIFY(!refresh->isEnabled());
    // Collapsed, the label counts the store's rows by merchant code instead of the rows shown. It
    // is polled, as the text may arrive after the window does.
    QTRY_COMPARE(totals(w), QStringLiteral(" 共 4 项,其中有商家编码 3 项,无商家编码 1 项"));

    expand(w);
    QCOMPARE(toolbarAction(w, Command::ShowSourceList)->text(), QStringLiteral("隐藏源宝贝列表"));
    QCOMPARE(menuAction(w, Command::ShowSourceList)->text(), QStringLiteral("隐藏源宝贝列表"));
    QVERIFY(refresh->isEnabled());
    QVERIFY(startedApp().sourceArea().listShown());
    // "仅有商家编码宝贝" is the first choice.
    QCOMPARE(titles(w), (QStringList{"连衣裙", "T恤 10'5", "长裤 50%"}));
    // With a filter on, the label counts the rows shown, 3 of the 4 stored.
    QCOMPARE(totals(w), QStringLiteral(" 当前显示共 3 项"));
    QCOMPARE(part<QLabel>(w, "sourceUpdateTime")->text(), QStringLiteral("源宝贝库存更新时间:2026/05/01 09:30:00"));
    const QAbstractItemModel* m = listView(w)->model();
    // Row 1 was stored as " instock" with a leading blank, which must not keep the status from
    // being recognised.
    QCOMPARE(m->index(1, SourceListModel::Status).data().toString(), QStringLiteral("已下架"));
    QCOMPARE(m->index(0, SourceListModel::Status).data().toString(), QStringLiteral("销售中"));
    QCOMPARE(m->index(0, SourceListModel::Price).data().toString(), QStringLiteral("12.5"));
    QCOMPARE(m->index(0, SourceListModel::Nick).data().toString(), QStringLiteral("织语"));

    // The header sorts by value (quantities 5, 0, 2), the first click descending as in the other lists.
    listView(w)->header()->sectionClicked(SourceListModel::Quantity);
    // By value, descending: 5, 2, 0.
    QCOMPARE(titles(w), (QStringList{"连衣裙", "长裤 50%", "T恤 10'5"}));
    QCOMPARE(listView(w)->header()->sortIndicatorOrder(), Qt::DescendingOrder);
    // A second click on the same column turns the order round to 0, 2, 5.
    listView(w)->header()->sectionClicked(SourceListModel::Quantity);
    QCOMPARE(titles(w), (QStringList{"T恤 10'5", "长裤 50%", "连衣裙"}));

    expand(w); // collapses
    QCOMPARE(toolbarAction(w, Command::ShowSourceList)->text(), QStringLiteral("显示源宝贝列表"));
    QVERIFY(!refresh->isEnabled());
    // Collapsing drops the rows from the model rather than just hiding the view, and the label
    // goes back to the store's totals.
    QCOMPARE(listView(w)->model()->rowCount(), 0);
    QTRY_COMPARE(totals(w), QStringLiteral(" 共 4 项,其中有商家编码 3 项,无商家编码 1 项"));
    QCOMPARE(dialogs.problems(), QString());
}

// The first column is the object name of the radio button, while the row's own name is its
// caption. The totals text has two forms: the breakdown by merchant code when everything is shown,
// and a plain count for the other choices.
void SourceListTest::filters_data() {
    QTest::addColumn<QString>("choice");
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<QString>("totals");
    QTest::newRow("显示所有") << "showAllSourceRows" << QStringList{"衬衫", "连衣裙", "T恤 10'5", "长裤 50%"}
                          << " 共 4 项,其中有商家编码 3 项,无商家编码 1 项";
    QTest::newRow("仅有商家编码宝贝") << "withMerchantCodeOnly" << QStringList{"连衣裙", "T恤 10'5", "长裤 50%"}
                                  << " 当前显示共 3 项";
    QTest::newRow("仅无商家编码宝贝") << "withoutMerchantCodeOnly" << QStringList{"衬衫"} << " 当前显示共 1 项";
    // The shop holds only the dress, A1 in red and M, so the other three remain, the shirt without
    // a merchant code among them.
    QTest::newRow("仅目标店铺没有的宝贝") << "notInTargetOnly" << QStringList{"衬衫", "T恤 10'5", "长裤 50%"}
                                      << " 当前显示共 3 项";
}

void SourceListTest::filters() {
    QFETCH(QString, choice);
    QFETCH(QStringList, expected);
    QFETCH(QString, totals);
    ScriptedDialogs dialogs;
    TestProgram program;
    MainWindow* w = start(program);
    QVERIFY(w);
    expand(w);
    part<QRadioButton>(w, qPrintable(choice))->click();
    QCOMPARE(titles(w), expected);
    // The fetched variable hides the helper of the same name, hence the leading colons.
    QTRY_COMPARE(::totals(w), totals);
    QCOMPARE(dialogs.problems(), QString());
}

// The field is an index into the search field box. It matters only when searchOnly is true;
// otherwise the keyword is looked for anywhere in the row.
void SourceListTest::search_data() {
    QTest::addColumn<bool>("searchOnly");
    QTest::addColumn<int>("field");
    QTest::addColumn<QString>("keyword");
    QTest::addColumn<QStringList>("expected");
    // The quote has to reach the query as text and not end a literal.
    QTest::newRow("anywhere, a quote") << false << 0 << "10'5" << QStringList{"T恤 10'5"};
    QTest::newRow("anywhere, a typed %") << false << 0 << "50%" << QStringList{"长裤 50%"};
    QTest::newRow("anywhere, a number of the item id") << false << 0 << "1003" << QStringList{"衬衫"};
    // An empty keyword in a chosen field asks for rows where that field is empty, not for every
    // row.
    QTest::newRow("货号 empty: rows without one") << true << 6 << "" << QStringList{"T恤 10'5"};
    // In a chosen field a typed _ stands for exactly one character: K_ finds both K1 rows but not
    // K_3, which has three characters.
    QTest::newRow("货号 with a typed _") << true << 6 << "K_" << QStringList{"连衣裙", "长裤 50%"};
    // A typed % stands for any run of characters and case is ignored, so k% finds K_3 and both K1
    // rows; the T-shirt's empty number stays out.
    QTest::newRow("货号 with a typed %") << true << 6 << "k%" << QStringList{"衬衫", "连衣裙", "长裤 50%"};
    QTest::newRow("主商家编码, any case") << true << 1 << "a1" << QStringList{"连衣裙"};
    QTest::newRow("颜色") << true << 2 << "红" << QStringList{"连衣裙"};
    QTest::newRow("SKU(尺码)") << true << 3 << "xl" << QStringList{"长裤 50%"};
    QTest::newRow("商品数字ID") << true << 5 << "1002" << QStringList{"T恤 10'5"};
    // 1001 is the dress's item id, which this field must not search.
    QTest::newRow("SKU商家编码 is not the SKU id") << true << 4 << "1001" << QStringList{};
    // The keyword has to cover the whole field: 连衣 without a % does not find 连衣裙.
    QTest::newRow("宝贝名称 is the whole pattern") << true << 0 << "连衣" << QStringList{};
}

void SourceListTest::search() {
    QFETCH(bool, searchOnly);
    QFETCH(int, field);
    QFETCH(QString, keyword);
    QFETCH(QStringList, expected);
    ScriptedDialogs dialogs;
    TestProgram program;
    MainWindow* w = start(program);
    QVERIFY(w);
    expand(w);
    // The default filter hides the shirt, which has no merchant code, and some rows expect to find
    // it.
    part<QRadioButton>(w, "showAllSourceRows")->click();
    part<QCheckBox>(w, "sourceSearchOnlyBox")->setChecked(searchOnly);
    // The field can be chosen only while the search is confined to one field.
    QCOMPARE(part<QComboBox>(w, "sourceSearchFieldBox")->isEnabled(), searchOnly);
    part<QComboBox>(w, "sourceSearchFieldBox")->setCurrentIndex(field);
    part<QLineEdit>(w, "sourceKeywordEdit")->setText(keyword);
    part<QPushButton>(w, "sourceSearchButton")->click();
    QCOMPARE(titles(w), expected);
    QCOMPARE(dialogs.problems(), QString());
}

// Which source rows count as missing from the shop depends on the association mode. The test runs
// the same filter again after changing first the mode and then the shop's row; the search button
// is what reads the list anew.
void SourceListTest::notInTargetFollowsTheAssociationMode() {
    ScriptedDialogs dialogs;
    TestProgram program;
    MainWindow* w = start(program);
    QVERIFY(w);
    expand(w);
    part<QRadioButton>(w, "notInTargetOnly")->click();
    QCOMPARE(titles(w), (QStringList{"衬衫", "T恤 10'5", "长裤 50%"}));
    // By "货号+颜色" the dress (no article number in the shop) is no longer paired.
    startedApp().comparisonOptions().commitAssociationMode(7);
    part<QPushButton>(w, "sourceSearchButton")->click();
    QCOMPARE(titles(w), (QStringList{"衬衫", "连衣裙", "T恤 10'5", "长裤 50%"}));
    // The shop's row is now K1 in red. That pairs with the dress but not with the trousers, which
    // share the article number K1 and are black.
    runSql(appDb(), "update TB_Object set oldcode='K1'");
    part<QPushButton>(w, "sourceSearchButton")->click();
    QCOMPARE(titles(w), (QStringList{"衬衫", "T恤 10'5", "长裤 50%"}));
    // K1 in black pairs with the trousers instead, so the dress comes back into the list.
    runSql(appDb(), "update TB_Object set color='黑'");
    part<QPushButton>(w, "sourceSearchButton")->click();
    QCOMPARE(titles(w), (QStringList{"衬衫", "连衣裙", "T恤 10'5"}));
    QCOMPARE(dialogs.problems(), QString());
}

void SourceListTest::deleteSelectedRows() {
    ScriptedDialogs dialogs;
    TestProgram program;
    MainWindow* w = start(program);
    QVERIFY(w);
    expand(w);
    QAction* remove = part<QAction>(w, "deleteSourceEntry");
    // Nothing is selected yet, so the command only warns and asks no question.
    dialogs.expect(kHintCaption, DialogIcon::Warning, QStringLiteral("请选择要删除的项"));
    remove->trigger();

    selectRows(w, {0});
    // For a single row the question names its merchant code and title; for several it gives only
    // their number. Answering No leaves the three rows in place.
    dialogs.expect(kHintCaption, DialogIcon::Question, QStringLiteral("是否要删除:A1.连衣裙"), DialogAnswer::No);
    remove->trigger();
    QCOMPARE(listView(w)->model()->rowCount(), 3);

    // Rows 0 and 2 are the dress and the trousers, as the default filter leaves the shirt out.
    selectRows(w, {0, 2});
    dialogs.expect(kHintCaption, DialogIcon::Question, QStringLiteral("是否要删除选中的 2 条记录"), DialogAnswer::Yes);
    remove->trigger();
    QCOMPARE(titles(w), QStringList{"T恤 10'5"});
    QCOMPARE(totals(w), QStringLiteral(" 当前显示共 1 项"));
    // The leading comma is the shirt's empty code. The filter hid that row, so the deletion must
    // not have touched it.
    QCOMPARE(scalarSql(appDb(), "select group_concat(outer_id) from TB_Source order by outer_id").toString(),
             QStringLiteral(",B2"));
    QCOMPARE(dialogs.problems(), QString());
}

void SourceListTest::emptyingKeepsTheLinks() {
    ScriptedDialogs dialogs;
    TestProgram program;
    MainWindow* w = start(program);
    QVERIFY(w);
    expand(w);
    // Goes through the same question twice: No must leave all four rows stored, and Yes must clear
    // them and then report.
    QAction* empty = part<QAction>(w, "emptySourceDataEntry");
    dialogs.expect(kHintCaption, DialogIcon::Question, QStringLiteral("是否要清空源店铺所有已下载数据?"),
                   DialogAnswer::No);
    empty->trigger();
    QCOMPARE(scalarSql(appDb(), "select count(*) from TB_Source").toInt(), 4);
    dialogs.expect(kHintCaption, DialogIcon::Question, QStringLiteral("是否要清空源店铺所有已下载数据?"),
                   DialogAnswer::Yes)
        .expect(kHintCaption, DialogIcon::Information, QStringLiteral("完成清空源店铺所有已下载数据，请确认."));
    empty->trigger();
    QCOMPARE(scalarSql(appDb(), "select count(*) from TB_Source").toInt(), 0);
    // The links live in a table of their own and outlast the downloaded rows, so the link of the
    // dress is still there.
    QCOMPARE(scalarSql(appDb(), "select count(*) from TB_URL").toInt(), 1);
    QCOMPARE(listView(w)->model()->rowCount(), 0);
    QCOMPARE(totals(w), QStringLiteral(" 当前显示共 0 项"));
    QCOMPARE(dialogs.problems(), QString());
}

void SourceListTest::copyTexts() {
    ScriptedDialogs dialogs;
    TestProgram program;
    MainWindow* w = start(program);
    QVERIFY(w);
    expand(w);
    // Showing everything makes the shirt row 0, and with it the empty merchant code that the copy
    // below has to deal with.
    part<QRadioButton>(w, "showAllSourceRows")->click();
    QClipboard* clipboard = QGuiApplication::clipboard();
    // A known text, so that a copy that should do nothing can be told from one that empties the
    // clipboard.
    clipboard->setText(QStringLiteral("before"));
    menuEntry(w, QStringLiteral("复制数量"))->trigger(); // nothing selected: the clipboard stays
    QCOMPARE(clipboard->text(), QStringLiteral("before"));
    selectRows(w, {0, 1, 2});
    menuEntry(w, QStringLiteral("复制数量"))->trigger();
    // One line per selected row in list order, with no line break after the last. A quantity of 0
    // is copied like any other.
    QCOMPARE(clipboard->text(), QStringLiteral("7\r\n5\r\n0"));
    // Empty texts before the first one are left out, later ones kept.
    selectRows(w, {0, 1, 2, 3});
    menuEntry(w, QStringLiteral("复制商家编码"))->trigger();
    QCOMPARE(clipboard->text(), QStringLiteral("A1\r\nB2\r\nC3"));
    menuEntry(w, QStringLiteral("复制货号"))->trigger();
    // The T-shirt has no article number. As it comes after a filled one, it keeps its empty line,
    // so later lines still match their rows.
    QCOMPARE(clipboard->text(), QStringLiteral("K_3\r\nK1\r\n\r\nK1"));
    selectRows(w, {1});
    menuEntry(w, QStringLiteral("复制URL链接"))->trigger();
    // Only the scheme and the end with the item id are checked; the host between them is left
    // open.
    QVERIFY2(clipboard->text().endsWith(QStringLiteral("/item.htm?id=1001")), qPrintable(clipboard->text()));
    QVERIFY(clipboard->text().startsWith(QStringLiteral("http")));
    QCOMPARE(dialogs.problems(), QString());
}

void SourceListTest::exportsWriteTheFourteenColumns() {
    ScriptedDialogs dialogs;
    TestProgram program;
    MainWindow* w = start(program);
    QVERIFY(w);
    expand(w);
    QTemporaryDir dir;
    const QString all = dir.filePath(QStringLiteral("all.csv"));
    // Two dialogs in this order: the file chooser, answered with the path, then the report once
    // the file is written.
    dialogs.expectSaveFile(all).expect(kHintCaption, DialogIcon::Information, QStringLiteral("完成导出列表数据,请确认"));
    part<QAction>(w, "exportAllSourceEntry")->trigger();
    QFile file(all);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // The file is written in GBK, so reading it as UTF-8 would garble the Chinese headings.
    const QString text = QStringDecoder("GBK").decode(file.readAll());
    // The last line ends in a line break too, which gives an empty fifth piece after the split.
    // The three rows are those the default filter shows, so exporting all means all that are
    // listed.
    const QStringList lines = text.split(QStringLiteral("\r\n"));
    QCOMPARE(lines.size(), 5); // header, three rows, and the end of the last line
    // Thirteen names and a closing comma, which makes a fourteenth, empty field. The data lines
    // end the same way.
    QCOMPARE(lines[0], QStringLiteral("宝贝名称,主商家编码,颜色,SKU(尺码),数量,价格,SKU商家编码,商品数字ID,SKUID,状态,"
                                      "卖家昵称,SKU属性值,货号,"));
    QCOMPARE(lines[1], QStringLiteral("连衣裙,A1,红,M,5,12.5,,1001,,销售中,织语,,K1,"));
    QCOMPARE(lines[4], QString());

    // Nothing selected: the header alone.
    const QString selected = dir.filePath(QStringLiteral("selected"));
    dialogs.expectSaveFile(selected).expect(kHintCaption, DialogIcon::Information,
                                            QStringLiteral("完成选中项另存为,请确认"));
    part<QAction>(w, "exportSelectedSourceEntry")->trigger();
    // The chosen name had no extension, so .csv is added to it.
    QFile header(selected + QStringLiteral(".csv"));
    QVERIFY(header.open(QIODevice::ReadOnly));
    QCOMPARE(header.readAll().count("\r\n"), 1);
    QCOMPARE(dialogs.problems(), QString());
}

void SourceListTest::storeErrorDuringLoadLeavesTheWindowUsable() {
    ScriptedDialogs dialogs;
    TestProgram program;
    MainWindow* w = start(program);
    QVERIFY(w);
    // Takes the table away under the running program, so the load's own query fails inside the
    // engine.
    runSql(appDb(), "alter table TB_Source rename to TB_Source_Gone");
    dialogs.expectPrefix(kAppTitle, DialogIcon::Error, QStringLiteral("no such table"));
    expand(w);
    QCOMPARE(listView(w)->model()->rowCount(), 0);
    // A failed load must still undo what it did for its duration: both areas are enabled again and
    // no operation counts as running, or the window would stay locked.
    QVERIFY(part<QWidget>(w, "sourceArea")->isEnabled());
    QVERIFY(part<QWidget>(w, "targetPages")->isEnabled());
    QVERIFY(!startedApp().operations().isBusy());
    runSql(appDb(), "alter table TB_Source_Gone rename to TB_Source");
    // With the table back, a refresh is enough to load the list; no restart is needed.
    toolbarAction(w, Command::RefreshSource)->trigger();
    QCOMPARE(listView(w)->model()->rowCount(), 3);
    QCOMPARE(dialogs.problems(), QString());
}

void SourceListTest::cancelKeepsTheRowsReadSoFar() {
    ScriptedDialogs dialogs;
    TestProgram program;
    MainWindow* w = start(program);
    QVERIFY(w);
    // Adds Z1 to Z3000. With the three items that have a merchant code that makes 3,003 rows under
    // the default filter, enough for a cancel to fall in the middle of the load.
    runSql(appDb(), "with recursive n(i) as (select 1 union all select i+1 from n where i<3000) "
                    "insert into TB_Source(title,outer_id) select '衬衫', 'Z'||i from n");
    OperationState& ops = startedApp().operations();
    QStringList captions;
    {
        // The seller cancels as soon as the panel shows.
        QObject listening;
        // The listening object is the context of both connections, so they end with the block.
        // Otherwise the refresh further down would be cancelled as well.
        connect(&ops, &OperationState::panelShown, &listening, [&ops](int panel, const QString&) {
            if (panel == OperationState::SourcePanel)
                ops.requestCancel(panel);
        });
        connect(&ops, &OperationState::panelCaptionChanged, &listening,
                [&captions](int, const QString& caption) { captions << caption; });
        expand(w);
    }
    const int shown = listView(w)->model()->rowCount();
    // Strictly between: some rows were kept and some were not read. The count is taken right after
    // expand(), without waiting, so the load has to have ended within that call.
    QVERIFY2(shown > 0 && shown < 3003, qPrintable(QString::number(shown)));
    // The caption counts the rows read against the rows the list is to hold.
    QVERIFY2(captions.contains(QStringLiteral("读取数据中...(%1/3003)").arg(shown)), qPrintable(captions.join(u'|')));
    QCOMPARE(totals(w), QStringLiteral(" 当前显示共 %1 项").arg(shown));
    QVERIFY(!ops.isBusy());
    // A request left standing would stop the next load too.
    QVERIFY(!ops.cancelRequested());
    toolbarAction(w, Command::RefreshSource)->trigger(); // the next load is whole again
    QCOMPARE(listView(w)->model()->rowCount(), 3003);
    QCOMPARE(dialogs.problems(), QString());
}

// The test needs a full application object, for the windows as well as for the clipboard.
QTEST_MAIN(SourceListTest)
#include "tst_source_list.moc"
