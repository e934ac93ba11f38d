// The custom price and stock list pages in the started program: import (title, blank lines, field
// counts, numbers, quoting, UTF-8 with or without a byte-order mark, GBK, bytes that are neither,
// failures that change nothing), merging, edits, export and import back, copying, deleting,
// clearing, search and filters.
#include "common/AppInfo.h"
#include "common/Clock.h"
#include "common/OperationState.h"
#include "customlists/CustomListModel.h"
#include "customlists/ui/CustomListPage.h"
#include "store/Database.h"
#include "store/ParameterStore.h"
#include "store/SqlRun.h"
#include "support/ScriptedDialogs.h"
#include "support/TestProgram.h"
#include "support/WindowParts.h"

#include <QAction>
#include <QCheckBox>
#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStringEncoder>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>
#include <functional>

namespace {
// The account the seeded store knows. Target rows inserted under this name belong to the chosen
// account, while the filter test uses a different name for rows that must not count as its own.
const QString kUser = QStringLiteral("店主");
// Ends just before the count, so a case completes it with its own number, such as "2 项" or "0 项".
const QString kPriceImported = QStringLiteral("导入商品价格数据,请确认. 共 ");
const QString kStockImported = QStringLiteral("导入商品库存数据,请确认. 共 ");
// The 0 is fixed text because a failing import must keep nothing, even when lines before the bad
// one were good. import() also uses this prefix to tell failing cases from successful ones, so
// changing it affects the expected icon as well.
const QString kFailed = QStringLiteral("导入失败请检查csv文件内容是否正确.\r\n其中 0 项已被导入.ERROR:");

// Writes straight to the table without the page's checks, so the store has to be open. It is meant
// for the fill function of startWith().
void addPrice(const QString& code, double price) {
    runSql(appDb(), "insert into TB_Source_Price(outer_id,Price) values(?,?)", {code, price});
}

// The list may hold fewer than five texts, because value() yields an empty string past the end.
// addStock({"OLD"}, 1) therefore gives the row the tests read back as "OLD|||||1".
void addStock(const QStringList& texts, int num) {
    runSql(appDb(), "insert into TB_Source_Stock(outer_id,color,sku,outer_id_sku,oldcode,num) values(?,?,?,?,?,?)",
           {texts.value(0), texts.value(1), texts.value(2), texts.value(3), texts.value(4), num});
}

// Builds the starting state in the store first and starts the program on it afterwards, so the
// pages find the rows at their first reading. Gives nullptr when the store does not open, no
// window appears or the first load does not finish, which is why callers check the result before
// touching a page.
MainWindow* startWith(TestProgram& program, const std::function<void()>& fill) {
    if (!program.openStore())
        return nullptr;
    runSql(appDb(), "insert into _Account(UserName,Password,remark) values(?,'','')", {kUser});
    // Makes kUser the chosen account at start. The account filter in filtersAgainstTheTargets()
    // depends on this.
    SetParameter(Parameter::LastAccount, kUser);
    {
        // The inner block ends the transaction object's life before Database::close() below. The
        // seeding counts as one unit and needs the explicit commit.
        Transaction tx(appDb());
        fill();
        tx.commit();
    }
    Database::close();
    MainWindow* w = program.start();
    // The wait is reached only with a window, since && stops at a null pointer. A window whose
    // first load fails is reported as nullptr too.
    return w && program.waitForFirstLoad() ? w : nullptr;
}

CustomListPage* pageOf(MainWindow* w, CustomListKind kind) {
    return part<CustomListPage>(w, kind == CustomListKind::Price ? "customPriceListPage" : "customStockListPage");
}

// Turns the source area to the page, which reads its list.
CustomListPage* turnTo(MainWindow* w, CustomListKind kind) {
    auto* pages = part<QTabWidget>(w, "sourcePages");
    // QTabWidget signals a change only when the index really differs. Going through page 0 first
    // makes the next call a real change even if the wanted page is already in front, so the list
    // is read again on each call.
    pages->setCurrentIndex(0);
    pages->setCurrentIndex(kind == CustomListKind::Price ? 1 : 2);
    return pageOf(w, kind);
}

// The table's rows in store order, their fields joined by "|".
QStringList stored(CustomListKind kind) {
    // In SQLite, || with a NULL operand gives NULL, so a single NULL field would turn the whole
    // row into an empty text. Empty fields must be empty strings for the expected "a|||..." form
    // to appear. Ordering by Uniqid makes comparisons independent of the order SQLite happens to
    // scan in.
    const QString sql = kind == CustomListKind::Price
                            ? QStringLiteral("select outer_id||'|'||Price from TB_Source_Price order by Uniqid")
                            : QStringLiteral("select outer_id||'|'||color||'|'||sku||'|'||outer_id_sku||'|'||oldcode"
                                             "||'|'||num from TB_Source_Stock order by Uniqid");
    QSqlQuery q = runSql(appDb(), sql);
    QStringList rows;
    while (q.next())
        rows << q.value(0).toString();
    return rows;
}

// The list's rows as shown: running number, then the fields, joined by "|".
QStringList shown(CustomListPage* page) {
    // Goes through data(), whose column 0 is the running number, so the first list field is in
    // column 1. This differs from stored(), which reads the table and has no number: "A1|1" there
    // is "1|A1|1" here.
    const CustomListModel& m = page->model();
    QStringList rows;
    for (int r = 0; r < m.rowCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < m.columnCount(); ++c)
            cells << m.data(m.index(r, c)).toString();
        rows << cells.join(u'|');
    }
    return rows;
}

void selectRows(CustomListPage* page, const QList<int>& rows) {
    auto* view = page->findChild<QTreeView*>();
    // Starts from nothing, so an empty list of rows means no selection at all. The order in which
    // rows are given is the order they are selected in, which lets a test select bottom-up and
    // check that the page still works top-down.
    view->selectionModel()->clearSelection();
    for (int r : rows)
        view->selectionModel()->select(page->model().index(r, 0),
                                       QItemSelectionModel::Select | QItemSelectionModel::Rows);
}

// The action is triggered directly by its object name, so no context menu has to be opened.
QAction* entry(CustomListPage* page, const char* name) {
    return part<QAction>(page, name);
}

QString writeFile(const QTemporaryDir& dir, const QByteArray& bytes) {
    const QString path = dir.filePath(QStringLiteral("list.csv"));
    QFile file(path);
    // The name is fixed, so a second call with the same directory replaces the earlier file. The
    // QFile closes when the function ends, so the bytes are written out before the import opens
    // the path.
    file.open(QIODevice::WriteOnly | QIODevice::Truncate);
    file.write(bytes);
    return path;
}

QByteArray gbk(const QString& text) {
    // The codec is looked up by name because GBK is not among the encodings QStringConverter lists
    // itself. Whether it is found depends on how Qt was built, and the GBK cases need it.
    QStringEncoder encoder("GBK");
    return encoder.encode(text);
}

// Runs the page's import of `path` with the question answered Yes and `message` expected
// (a prefix when it ends in "ERROR:" or the count text).
void runImport(ScriptedDialogs& dialogs, CustomListPage* page, const QString& path, const QString& message,
               DialogIcon icon) {
    // The answers are laid down before the click because click() runs the connected code before it
    // returns, so the dialogs appear during that call. They follow the import's own order: choose
    // the file, confirm, read the result.
    dialogs.expectOpenFile(path);
    dialogs.expect(kHintCaption, DialogIcon::Question,
                   page->kind() == CustomListKind::Price ? QStringLiteral("请确认是否要从文件导入商品价格数据?")
                                                         : QStringLiteral("请确认是否要从文件导入商品库存数据?"),
                   DialogAnswer::Yes);
    dialogs.expect(kHintCaption, icon, message);
    part<QPushButton>(page, page->kind() == CustomListKind::Price ? "customPriceImportButton"
                                                                  : "customStockImportButton")
        ->click();
}
} // namespace

// Qt Test runs the private slots in the order declared and feeds a slot from the one with the same
// name plus "_data". There is no common setup: a slot starts its own TestProgram with its own
// rows, so no slot relies on the store another has left. ScriptedDialogs is declared ahead of
// TestProgram so that it outlives the program.
class CustomListsTest : public QObject {
    Q_OBJECT
private slots:
    void import_data();
    void import();
    void importSaysHowTheDownloadWritesSkus_data();
    void importSaysHowTheDownloadWritesSkus();
    void mergeDuplicateRows();
    void edits_data();
    void edits();
    void editNeedsASelectionAndTakesTheTopmost();
    void exportAndImportBack_data();
    void exportAndImportBack();
    void templates();
    void copyTexts();
    void deleteSelected();
    void clearList();
    void keywordSearch_data();
    void keywordSearch();
    void filtersAgainstTheTargets();
    void cancelledReadingKeepsTheRowsReadSoFar();
};

void CustomListsTest::import_data() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("hasTitle");
    QTest::addColumn<bool>("append");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QStringList>("rows"); // the table afterwards; it held "OLD|1" / "OLD|||||1"
    // The enum travels through the table as an int and is cast back in import().
    const int price = int(CustomListKind::Price);
    const int stock = int(CustomListKind::Stock);
    // The expected rows of the failing cases. They must hold in replace mode too, where the old
    // rows are to be emptied out by a successful import.
    const QStringList oldPrice{"OLD|1"};
    const QStringList oldStock{"OLD|||||1"};

    // Holds a title, an empty line, a line of just a blank and a tab, and a price with blanks
    // around it. Two rows must come out: the blank lines are neither counted nor refused, 12.50 is
    // stored as the number 12.5, and " 8 " is trimmed to 8.
    const QByteArray titled = gbk("主商家编码,价格\r\nA1,12.50\r\n\r\n \t \r\nA2, 8 \r\n");
    QTest::newRow("title and blank lines") << price << titled << true << false << kPriceImported + "2 项"
                                           << QStringList{"A1|12.5", "A2|8"};
    QTest::newRow("append mode") << price << titled << true << true << kPriceImported + "2 项"
                                 << QStringList{"OLD|1", "A1|12.5", "A2|8"};
    // A file without data rows is a success, not an error: in replace mode the list ends up empty
    // and the message reports 0.
    QTest::newRow("title only empties the table") << price << gbk("主商家编码,价格\r\n") << true << false
                                                  << kPriceImported + "0 项" << QStringList{};
    QTest::newRow("title read as data") << price << titled << false << false
                                        << kFailed + "第 1 行: 价格不是数字: 价格" << oldPrice;
    const QByteArray wrongCount = gbk("主商家编码,价格\r\nA1,1\r\nA2,2,3\r\n");
    QTest::newRow("wrong field count, replace") << price << wrongCount << true << false
                                                << kFailed + "第 3 行: 有 3 个字段,应为 2 个" << oldPrice;
    QTest::newRow("wrong field count, append") << price << wrongCount << true << true
                                               << kFailed + "第 3 行: 有 3 个字段,应为 2 个" << oldPrice;
    QTest::newRow("price not a number") << price << gbk("A1,1\r\nA2,abc") << false << true
                                        << kFailed + "第 2 行: 价格不是数字: abc" << oldPrice;
    // The list's prices replace the source's and are pushed: only what the platform holds is taken.
    for (const char* bad : {"-1", "0", "0.00", "0.001", "100000000.01", "99999999999999999999.99"}) {
        QTest::addRow("price %s", bad) << price << gbk(QStringLiteral("A1,1\r\nA2,") + bad) << false << true
                                       << kFailed + "第 2 行: 价格不在 0.01 到 100000000 之间: " + bad << oldPrice;
    }
    // Both bounds belong to the range. The blank before 100000000.00 is trimmed, and the last line
    // needs no line break.
    QTest::newRow("prices at the platform's bounds") << price << gbk("A1,0.01\r\nA2, 100000000.00") << false
                                                     << false << kPriceImported + "2 项"
                                                     << QStringList{"A1|0.01", "A2|100000000"};
    // The import is stricter than editing here: 12.5 refuses the file, while a typed 12.8 is cut
    // to 12 in edits().
    QTest::newRow("quantity not whole") << stock << gbk("A,红,M,A-M,H1,12.5") << false << false
                                        << kFailed + "第 1 行: 数量不是整数: 12.5" << oldStock;
    // 129 characters is one more than the limit. The edit case for the SKU code uses the same
    // length.
    QTest::newRow("code too long") << price << QByteArray(129, 'x') + ",1" << false << false
                                   << kFailed + "第 1 行: 主商家编码超过 128 个字符" << oldPrice;
    QTest::newRow("unclosed quote") << stock << gbk("A,红,M,A-M,H1,1\r\n\"B,红,M,B-M,H2,2") << false << false
                                    << kFailed + "第 2 行: 引号没有结束" << oldStock;
    // Passes the page's own checks and fails in the store, through the trigger that import()
    // creates for the code BAD. The line number must still be the row's, and OLD must be back
    // although the table had been emptied.
    QTest::newRow("store refuses a row") << price << gbk("A1,1\r\nBAD,2") << false << false
                                         << kFailed + "第 2 行: refused (step)" << oldPrice;
    // Inside quotes a comma is text and a doubled quote stands for one, so "红,""亮""" becomes
    // 红,"亮". A quote in the middle of an unquoted field, as in 蓝"色, is an ordinary character. The
    // second line also has two empty fields and a quantity with blanks, read as -3.
    QTest::newRow("quoted fields with commas")
        << stock << gbk("\"A,1\",\"红,\"\"亮\"\"\",M,A1-M,H1,5\r\nB 2,蓝\"色,L,,, -3 ") << false << false
        << kStockImported + "2 项" << QStringList{"A,1|红,\"亮\"|M|A1-M|H1|5", "B 2|蓝\"色|L|||-3"};
    // The mark in front must not disturb the recognition of the title line or the encoding. The
    // apostrophe in the code has to reach the table unchanged.
    QTest::newRow("UTF-8 with byte-order mark")
        << price << QByteArray("\xEF\xBB\xBF") + QStringLiteral("主商家编码,价格\r\n连衣裙O'Neil,9.9").toUtf8() << true
        << false << kPriceImported + "1 项" << QStringList{"连衣裙O'Neil|9.9"};
    // This case and the next differ in the colour and in the encoding, and nothing tells the page
    // which encoding it gets. Both must give proper text.
    QTest::newRow("GBK") << stock << gbk("连衣裙,红色,XL,连衣裙-XL,货号1,7") << false << false
                         << kStockImported + "1 项" << QStringList{"连衣裙|红色|XL|连衣裙-XL|货号1|7"};
    QTest::newRow("UTF-8 without byte-order mark")
        << stock << QStringLiteral("连衣裙,黑色,XL,连衣裙-XL,货号1,7").toUtf8() << false << false
        << kStockImported + "1 项" << QStringList{"连衣裙|黑色|XL|连衣裙-XL|货号1|7"};
    QTest::newRow("neither UTF-8 nor GBK")
        << stock << gbk("A,红,M,A-M,H1,1\r\nB,蓝,M,B-M,H2,2\r\n") + "C,\xFF\xFF,M,C-M,H3,3" << false << false
        << kFailed + "第 3 行: 文字编码无法识别(既不是 UTF-8 也不是 GBK),请另存为 UTF-8 或 GBK 编码后再导入" << oldStock;
}

void CustomListsTest::import() {
    QFETCH(int, kind);
    QFETCH(QByteArray, bytes);
    QFETCH(bool, hasTitle);
    QFETCH(bool, append);
    QFETCH(QString, message);
    QFETCH(QStringList, rows);
    const auto listKind = CustomListKind(kind);
    ScriptedDialogs dialogs;
    TestProgram program;
    MainWindow* w = startWith(program, [] {
        // Both tables get an old row whatever the kind, so one setup serves all cases.
        addPrice("OLD", 1);
        addStock({"OLD"}, 1);
        // A store failure after the table was emptied and rows were inserted.
        runSql(appDb(), "create trigger refuseBad before insert on TB_Source_Price when new.outer_id='BAD' "
                        "begin select raise(abort,'refused'); end");
    });
    QVERIFY(w);
    QTemporaryDir dir;
    CustomListPage* page = turnTo(w, listKind);
    // Widgets of the two pages share their endings and differ in this prefix. The pointers from
    // constData() below stay valid because the temporary byte array lives until the end of the
    // full expression.
    const char* prefix = listKind == CustomListKind::Price ? "customPrice" : "customStock";
    part<QCheckBox>(page, QByteArray(prefix).append("HasTitle").constData())->setChecked(hasTitle);
    part<QCheckBox>(page, QByteArray(prefix).append("AppendMode").constData())->setChecked(append);
    // The expected icon follows from the expected text, so the table needs no column for it.
    const bool failed = message.startsWith(kFailed);
    runImport(dialogs, page, writeFile(dir, bytes), message, failed ? DialogIcon::Warning : DialogIcon::Information);
    QCOMPARE(dialogs.problems(), QString());
    QCOMPARE(stored(listKind), rows);
    QCOMPARE(page->model().rowCount(), rows.size()); // read again after the import
    QCOMPARE(part<QLabel>(page, QByteArray(prefix).append("Count").constData())->text(),
             QStringLiteral(" 当前显示共 %1 项").arg(rows.size()));
    // Holds for failing cases as well: an import that gives up must also release the operation
    // state.
    QVERIFY(!startedApp().operations().isBusy());
}

// The cases enclose the limit for the hint: 1 of 2 texts matching gives none, 1 of 3 gives it. A
// list with nothing downloaded to compare against gives none either.
void CustomListsTest::importSaysHowTheDownloadWritesSkus_data() {
    QTest::addColumn<QStringList>("downloaded"); // the target rows' SKU texts
    QTest::addColumn<QStringList>("imported");
    QTest::addColumn<QString>("hint");           // after the count; empty for none
    const QString none;
    // %1 is the number of different SKU texts imported and %2 how many of them are among the
    // downloaded ones. S, M against 尺码:S, 尺码:M gives 2 and 0; 尺码:S, M, L gives 3 and 1.
    const QString sizes = QStringLiteral("\r\n注意: 导入的 %1 个不同的SKU(尺码)中只有 %2 个与已下载的目标店铺宝贝相同,"
                                         "其余的行关联不到宝贝.\r\n已下载的SKU(尺码)写作 \"尺码:S\" 这样的形式,"
                                         "请按此形式填写后重新导入.");
    QTest::newRow("written as downloaded") << QStringList{"尺码:S", "尺码:M"} << QStringList{"尺码:S", "尺码:M"} << none;
    QTest::newRow("sizes without their name") << QStringList{"尺码:S", "尺码:M"} << QStringList{"S", "M"}
                                              << sizes.arg(2).arg(0);
    QTest::newRow("one of three as downloaded") << QStringList{"尺码:S", "尺码:M"} << QStringList{"尺码:S", "M", "L"}
                                                << sizes.arg(3).arg(1);
    QTest::newRow("half as downloaded") << QStringList{"尺码:S", "尺码:M"} << QStringList{"尺码:S", "M"} << none;
    QTest::newRow("nothing downloaded yet") << QStringList{} << QStringList{"S"} << none;
}

// A stock list whose SKU texts are not written as the download stores them pairs with nothing:
// the import says so and shows the form the list uses.
void CustomListsTest::importSaysHowTheDownloadWritesSkus() {
    QFETCH(QStringList, downloaded);
    QFETCH(QStringList, imported);
    QFETCH(QString, hint);
    ScriptedDialogs dialogs;
    TestProgram program;
    // Capturing by reference is fine because startWith() calls the function before it returns,
    // while the fetched lists are still alive.
    MainWindow* w = startWith(program, [&] {
        for (const QString& sku : downloaded)
            runSql(appDb(), "insert into TB_Object(UserID,outer_id,color,sku,num,num_iid) values(?,'A','黑色',?,1,'1')",
                   {kUser, sku});
    });
    QVERIFY(w);
    QTemporaryDir dir;
    // The code and colour match the target rows, so the cases differ in the SKU text alone. The
    // title box is left as the page starts it. The expected count leaves the title out, so the
    // test needs that box to be checked from the start.
    QString lines = QStringLiteral("主商家编码,颜色,SKU(尺码),SKU商家编码,货号,数量\r\n");
    for (const QString& sku : imported)
        lines += QStringLiteral("A,黑色,%1,,,3\r\n").arg(sku);
    runImport(dialogs, turnTo(w, CustomListKind::Stock), writeFile(dir, gbk(lines)),
              kStockImported + QString::number(imported.size()) + QStringLiteral(" 项") + hint, DialogIcon::Information);
    QCOMPARE(dialogs.problems(), QString());
}

void CustomListsTest::mergeDuplicateRows() {
    ScriptedDialogs dialogs;
    TestProgram program;
    // The first and third rows agree in all five texts and must become one with 2 + 3 = 5. The
    // second differs in colour and the fourth in the last text, so they stay apart.
    MainWindow* w = startWith(program, [] {
        addStock({"A", "红", "M", "A-M", "H"}, 2);
        addStock({"A", "蓝", "M", "A-M", "H"}, 1);
        addStock({"A", "红", "M", "A-M", "H"}, 3);
        addStock({"A", "红", "M", "A-M", "H2"}, 4);
    });
    QVERIFY(w);
    CustomListPage* page = turnTo(w, CustomListKind::Stock);
    auto* merge = part<QPushButton>(page, "customStockMergeButton");
    // Answering No must leave the four rows as they are. The same button is then used again with
    // Yes.
    dialogs.expect(kHintCaption, DialogIcon::Question, QStringLiteral("是否要合并重复行?"), DialogAnswer::No);
    merge->click();
    QCOMPARE(stored(CustomListKind::Stock).size(), 4);
    dialogs.expect(kHintCaption, DialogIcon::Question, QStringLiteral("是否要合并重复行?"), DialogAnswer::Yes);
    dialogs.expect(kHintCaption, DialogIcon::Information, QStringLiteral("完成合并重复行,请确认"));
    merge->click();
    QStringList rows = stored(CustomListKind::Stock);
    // The order after merging is not part of the test. The sort goes by character code, which puts
    // "H2|4" before "H|5" because the digit 2 sorts before the bar.
    rows.sort();
    QCOMPARE(rows, (QStringList{"A|红|M|A-M|H2|4", "A|红|M|A-M|H|5", "A|蓝|M|A-M|H|1"}));
    QCOMPARE(page->model().rowCount(), 3);
    // The helper table must be left empty, so nothing from this merge can slip into a later one.
    QCOMPARE(scalarSql(appDb(), "select count(*) from TB_Source_Stock_Tmp").toInt(), 0);
    QCOMPARE(dialogs.problems(), QString());
}

// The field number counts the list's fields from 0 without the running number: price has code 0
// and price 1, stock runs from code 0 to quantity 5. It becomes part of the entry's name in
// edits().
void CustomListsTest::edits_data() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("field");
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QString>("row");     // the stored row afterwards; empty: nothing written
    QTest::addColumn<QString>("refusal"); // the warning that says why nothing was written
    const int price = int(CustomListKind::Price);
    const int stock = int(CustomListKind::Stock);
    const QString notAPrice = QStringLiteral("价格须为 0.01 到 100000000 之间的数字,如 12.8");
    const QString notAQuantity = QStringLiteral("数量须为整数,如 5 或 -3");
    // Price row "A1|10"; stock row "A1|红|M|A1-M|H1|5".
    QTest::newRow("code changed") << price << 0 << "O'Neil" << "O'Neil|10" << "";
    // Answering with the value already stored ends quietly: no write and no warning.
    QTest::newRow("code unchanged") << price << 0 << "A1" << "" << "";
    QTest::newRow("price decimal") << price << 1 << "12.8" << "A1|12.8" << "";
    QTest::newRow("price abc") << price << 1 << "abc" << "" << notAPrice;
    QTest::newRow("price negative") << price << 1 << "-5" << "" << notAPrice;
    // A point needs digits on both sides, so ".5" and "5." are refused although many number
    // parsers accept them.
    QTest::newRow("price leading point") << price << 1 << ".5" << "" << notAPrice;
    QTest::newRow("price trailing point") << price << 1 << "5." << "" << notAPrice;
    // The same out-of-range values as in the import cases, so typing and importing keep one range.
    for (const char* beyond : {"0", "0.00", "0.001", "100000000.01", "99999999999999999999.99"})
        QTest::addRow("price %s", beyond) << price << 1 << beyond << "" << notAPrice;
    QTest::newRow("price of a cent") << price << 1 << "0.01" << "A1|0.01" << "";
    QTest::newRow("highest price") << price << 1 << "100000000" << "A1|100000000" << "";
    // Fractions are cut off toward zero before the value is compared with the stored one. 12.8
    // becomes 12 and is written, -3.9 becomes -3, and 5.9 becomes 5, which equals the stored
    // quantity and so writes nothing.
    QTest::newRow("quantity truncated") << stock << 5 << "12.8" << "A1|红|M|A1-M|H1|12" << "";
    QTest::newRow("quantity unchanged") << stock << 5 << "5" << "" << "";
    QTest::newRow("quantity unchanged once truncated") << stock << 5 << "5.9" << "" << "";
    QTest::newRow("quantity abc") << stock << 5 << "abc" << "" << notAQuantity;
    QTest::newRow("quantity negative") << stock << 5 << "-3" << "A1|红|M|A1-M|H1|-3" << "";
    QTest::newRow("quantity negative, truncated toward zero") << stock << 5 << "-3.9" << "A1|红|M|A1-M|H1|-3" << "";
    QTest::newRow("quantity sign alone") << stock << 5 << "-" << "" << notAQuantity;
    QTest::newRow("quantity two signs") << stock << 5 << "--3" << "" << notAQuantity;
    // One below the lowest 32-bit integer, -2147483648. It must be refused rather than wrap round
    // to a positive number.
    QTest::newRow("quantity beyond a whole number's range") << stock << 5 << "-2147483649" << "" << notAQuantity;
    QTest::newRow("colour") << stock << 1 << "O'Neil红" << "A1|O'Neil红|M|A1-M|H1|5" << "";
    QTest::newRow("article number") << stock << 4 << "H'2" << "A1|红|M|A1-M|H'2|5" << "";
    QTest::newRow("SKU code too long") << stock << 3 << QString(129, u'x') << ""
                                       << QStringLiteral("SKU商家编码超过 128 个字符");
}

void CustomListsTest::edits() {
    QFETCH(int, kind);
    QFETCH(int, field);
    QFETCH(QString, answer);
    QFETCH(QString, row);
    QFETCH(QString, refusal);
    const auto listKind = CustomListKind(kind);
    ScriptedDialogs dialogs;
    TestProgram program;
    MainWindow* w = startWith(program, [] {
        addPrice("A1", 10);
        addStock({"A1", "红", "M", "A1-M", "H1"}, 5);
    });
    QVERIFY(w);
    CustomListPage* page = turnTo(w, listKind);
    const QStringList before = stored(listKind);
    // total_changes() counts the rows changed on this connection since it was opened. It also
    // catches a write that stores the same value again, which comparing the rows would miss.
    const int changesBefore = scalarSql(appDb(), "select total_changes()").toInt();
    selectRows(page, {0});
    // The input comes first and the warning, if the case has one, after it. Both are laid down
    // before the trigger, which runs the edit to its end.
    dialogs.expectInput(answer);
    if (!refusal.isEmpty())
        dialogs.expect(kHintCaption, DialogIcon::Warning, refusal);
    entry(page, QStringLiteral("editField%1Entry").arg(field).toLatin1().constData())->trigger();
    QCOMPARE(dialogs.problems(), QString());
    if (row.isEmpty()) { // refused or unchanged: nothing written
        QCOMPARE(scalarSql(appDb(), "select total_changes()").toInt(), changesBefore);
        QCOMPARE(stored(listKind), before);
        return;
    }
    QCOMPARE(stored(listKind), QStringList{row});
    // The list shows the stored value at once, as a fresh read would.
    const QString shownNow = shown(page).first();
    page->reload(QString());
    QCOMPARE(shownNow, shown(page).first());
}

void CustomListsTest::editNeedsASelectionAndTakesTheTopmost() {
    ScriptedDialogs dialogs;
    TestProgram program;
    MainWindow* w = startWith(program, [] {
        addPrice("A1", 1);
        addPrice("A2", 2);
        addPrice("A3", 3);
    });
    QVERIFY(w);
    CustomListPage* page = turnTo(w, CustomListKind::Price);
    // Without a selection the warning is the sole dialog: the page must not ask for a value first.
    selectRows(page, {});
    dialogs.expect(kHintCaption, DialogIcon::Warning, QStringLiteral("请选择要修改的项."));
    entry(page, "editField1Entry")->trigger();
    // Selected from the bottom up, yet the edit must go to the upper row. Row 1 is A2, so the 9
    // lands there and A3 keeps its 3.
    selectRows(page, {2, 1});
    dialogs.expectInput(QStringLiteral("9"));
    entry(page, "editField1Entry")->trigger();
    QCOMPARE(stored(CustomListKind::Price), (QStringList{"A1|1", "A2|9", "A3|3"}));
    // An input without a value stands for a cancelled dialog, after which no message may follow.
    dialogs.expectInput(std::nullopt);
    entry(page, "editField0Entry")->trigger();
    QCOMPARE(dialogs.problems(), QString());
}

void CustomListsTest::exportAndImportBack_data() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("header");
    QTest::newRow("price") << int(CustomListKind::Price) << "主商家编码,价格";
    QTest::newRow("stock") << int(CustomListKind::Stock) << "主商家编码,颜色,SKU(尺码),SKU商家编码,货号,数量";
}

void CustomListsTest::exportAndImportBack() {
    QFETCH(int, kind);
    QFETCH(QString, header);
    const auto listKind = CustomListKind(kind);
    ScriptedDialogs dialogs;
    TestProgram program;
    // The texts need the most care in a CSV file: commas, quotes, Chinese characters, empty fields
    // and a negative quantity.
    MainWindow* w = startWith(program, [] {
        addPrice("A,\"1\"", 12.5);
        addPrice("连衣裙", 0.35);
        addStock({"A,\"1\"", "红,亮", "M", "A-M", "H"}, 5);
        addStock({"连衣裙", "", "XL", "", ""}, -2);
    });
    QVERIFY(w);
    QTemporaryDir dir;
    // Given without an extension on purpose: the export has to add ".csv", and the file is opened
    // below under that name.
    const QString path = dir.filePath(QStringLiteral("out"));
    // Exported from the other page's menu: either page exports either list.
    CustomListPage* other = turnTo(w, listKind == CustomListKind::Price ? CustomListKind::Stock : CustomListKind::Price);
    // Turning to the second page leaves the first behind, and its menu entry is then triggered
    // while it is not in front. This page is read again here, before the comparison list is taken.
    CustomListPage* page = turnTo(w, listKind);
    const QStringList before = stored(listKind);
    dialogs.expectSaveFile(path);
    dialogs.expect(kHintCaption, DialogIcon::Information, QStringLiteral("完成导出列表数据,请确认."));
    entry(other, listKind == CustomListKind::Price ? "exportPriceListEntry" : "exportStockListEntry")->trigger();
    QFile file(path + QStringLiteral(".csv"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    // Checks the encoding, heading, line break and quoting in one go. The code A,"1" is written as
    // "A,""1""", in quotes because of its comma and with its own quotes doubled.
    QVERIFY(bytes.startsWith(gbk(header + QStringLiteral("\r\n\"A,\"\"1\"\"\","))));

    // The boxes stay as the page starts them, so the exported heading must be skipped and the old
    // rows replaced. Appending would leave four rows and fail the comparison that follows.
    runImport(dialogs, page, file.fileName(),
              (listKind == CustomListKind::Price ? kPriceImported : kStockImported) + QStringLiteral("2 项"),
              DialogIcon::Information);
    QCOMPARE(stored(listKind), before);
    QCOMPARE(dialogs.problems(), QString());
}

void CustomListsTest::templates() {
    ScriptedDialogs dialogs;
    TestProgram program;
    MainWindow* w = startWith(program, [] {});
    QVERIFY(w);
    QTemporaryDir dir;
    for (CustomListKind kind : {CustomListKind::Price, CustomListKind::Stock}) {
        CustomListPage* page = turnTo(w, kind);
        const QString path = dir.filePath(kind == CustomListKind::Price ? "p.csv" : "s.csv");
        dialogs.expectSaveFile(path);
        // Sends the label's signal directly in place of a mouse click on the link. No message is
        // scripted after the save dialog.
        emit part<QLabel>(page, kind == CustomListKind::Price ? "customPriceTemplateLink" : "customStockTemplateLink")
            ->linkActivated(QStringLiteral("#"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // Compares the whole file: a template is the heading line in GBK with its line break and
        // nothing more.
        QCOMPARE(file.readAll(), gbk(kind == CustomListKind::Price
                                         ? QStringLiteral("主商家编码,价格\r\n")
                                         : QStringLiteral("主商家编码,颜色,SKU(尺码),SKU商家编码,货号,数量\r\n")));
    }
    QCOMPARE(dialogs.problems(), QString());
}

// No dialogs are scripted, since copying is expected to work silently. The clipboard outlives the
// single steps, which lets one step prove that it left the text alone.
void CustomListsTest::copyTexts() {
    TestProgram program;
    MainWindow* w = startWith(program, [] {
        addPrice("A1", 1);
        addPrice("A2", 2.5);
        addPrice("A3", 3);
        addStock({"S1", ""}, 1);
        addStock({"S2", ""}, 1);
        addStock({"S3", "红"}, 1);
        addStock({"S4", ""}, 1);
    });
    QVERIFY(w);
    QClipboard* clipboard = QGuiApplication::clipboard();
    CustomListPage* price = turnTo(w, CustomListKind::Price);
    // Selected out of order, but the copied lines must follow the list from top to bottom. There
    // is no line break after the last one.
    selectRows(price, {2, 0, 1});
    entry(price, "copyField1Entry")->trigger();
    QCOMPARE(clipboard->text(), QStringLiteral("1\r\n2.5\r\n3"));
    CustomListPage* stock = turnTo(w, CustomListKind::Stock);
    // The four colours are empty, empty, 红, empty. The two leading ones are dropped, while the one
    // after 红 still adds its line break, giving "红\r\n".
    selectRows(stock, {0, 1, 2, 3});
    entry(stock, "copyField1Entry")->trigger(); // empty colours before the first are left out
    QCOMPARE(clipboard->text(), QStringLiteral("红\r\n"));
    selectRows(stock, {0, 1});
    entry(stock, "copyField1Entry")->trigger(); // nothing to copy: the clipboard stays
    QCOMPARE(clipboard->text(), QStringLiteral("红\r\n"));
    // The same two rows do have codes, so the copy replaces the clipboard again. What counts as
    // nothing to copy is decided by the field, not by the selection.
    entry(stock, "copyField0Entry")->trigger();
    QCOMPARE(clipboard->text(), QStringLiteral("S1\r\nS2"));
}

void CustomListsTest::deleteSelected() {
    ScriptedDialogs dialogs;
    TestProgram program;
    MainWindow* w = startWith(program, [] {
        for (int i = 1; i <= 4; ++i)
            addPrice(QStringLiteral("A%1").arg(i), i);
    });
    QVERIFY(w);
    CustomListPage* page = turnTo(w, CustomListKind::Price);
    selectRows(page, {});
    dialogs.expect(kHintCaption, DialogIcon::Warning, QStringLiteral("请选择要删除的项"));
    entry(page, "deleteSelectedEntry")->trigger();
    selectRows(page, {1});
    // For a single row the question names its code. For several it gives their number, as asked
    // further down.
    dialogs.expect(kHintCaption, DialogIcon::Question, QStringLiteral("是否要删除:A2"), DialogAnswer::No);
    entry(page, "deleteSelectedEntry")->trigger();
    QCOMPARE(stored(CustomListKind::Price).size(), 4);
    dialogs.expect(kHintCaption, DialogIcon::Question, QStringLiteral("是否要删除:A2"), DialogAnswer::Yes);
    entry(page, "deleteSelectedEntry")->trigger();
    // The running numbers keep their gap until the next read.
    QCOMPARE(shown(page), (QStringList{"1|A1|1", "3|A3|3", "4|A4|4"}));
    // Row positions, not running numbers: with A2 gone, rows 0 and 2 are A1 and A4. A3 remains and
    // keeps its number 3.
    selectRows(page, {0, 2});
    dialogs.expect(kHintCaption, DialogIcon::Question, QStringLiteral("是否要删除选中的 2 条记录"), DialogAnswer::Yes);
    entry(page, "deleteSelectedEntry")->trigger();
    QCOMPARE(stored(CustomListKind::Price), QStringList{"A3|3"});
    QCOMPARE(shown(page), QStringList{"3|A3|3"});
    // The count label must follow the deletion without a new reading of the list.
    QCOMPARE(part<QLabel>(page, "customPriceCount")->text(), QStringLiteral(" 当前显示共 1 项"));
    QCOMPARE(dialogs.problems(), QString());
}

void CustomListsTest::clearList() {
    ScriptedDialogs dialogs;
    TestProgram program;
    MainWindow* w = startWith(program, [] {
        addPrice("A1", 1);
        addStock({"S1"}, 1);
    });
    QVERIFY(w);
    CustomListPage* page = turnTo(w, CustomListKind::Stock);
    dialogs.expect(kHintCaption, DialogIcon::Question, QStringLiteral("是否执行清空自定义商品库存列表?"),
                   DialogAnswer::No);
    entry(page, "clearListEntry")->trigger();
    QCOMPARE(stored(CustomListKind::Stock).size(), 1);
    dialogs.expect(kHintCaption, DialogIcon::Question, QStringLiteral("是否执行清空自定义商品库存列表?"),
                   DialogAnswer::Yes);
    dialogs.expect(kHintCaption, DialogIcon::Information, QStringLiteral("完成清空自定义商品库存列表."));
    entry(page, "clearListEntry")->trigger();
    QCOMPARE(stored(CustomListKind::Stock), QStringList{});
    QCOMPARE(page->model().rowCount(), 0);
    QCOMPARE(stored(CustomListKind::Price).size(), 1); // the other list is not touched
    // The second half clears the price list, whose question and closing message have their own
    // wording.
    page = turnTo(w, CustomListKind::Price);
    dialogs.expect(kHintCaption, DialogIcon::Question, QStringLiteral("是否执行清空自定义商品价格表?"),
                   DialogAnswer::Yes);
    dialogs.expect(kHintCaption, DialogIcon::Information, QStringLiteral("完成清空自定义商品价格表."));
    entry(page, "clearListEntry")->trigger();
    QCOMPARE(stored(CustomListKind::Price), QStringList{});
    QCOMPARE(dialogs.problems(), QString());
}

void CustomListsTest::keywordSearch_data() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("keyword");
    QTest::addColumn<QStringList>("codes");
    const int price = int(CustomListKind::Price);
    const int stock = int(CustomListKind::Stock);
    // Typed in lower case and found in O'Neil, so ASCII case does not matter. The apostrophe must
    // not break the query.
    QTest::newRow("quote") << price << "o'n" << QStringList{"O'Neil"};
    // "%" stands for any run of characters, so "50%" also finds 500FF. "_" in the next case stands
    // for exactly one, so "A_1" finds both A_1 and AB1.
    QTest::newRow("a typed % is a wildcard") << price << "50%" << QStringList{"50%OFF", "500FF"};
    QTest::newRow("a typed _ is a wildcard") << price << "A_1" << QStringList{"A_1", "AB1"};
    // The two lists treat blanks differently. The price search drops them at both ends, while the
    // stock search looks for " M" as typed and finds nothing, since no stock field has a blank
    // before an M.
    QTest::newRow("price trims") << price << "  A_1 " << QStringList{"A_1", "AB1"};
    QTest::newRow("empty lists all") << price << "" << QStringList{"O'Neil", "50%OFF", "500FF", "A_1", "AB1"};
    QTest::newRow("stock colour") << stock << "红'" << QStringList{"S2"};
    // The pattern matches the SKU codes X1, X2 and X%, although no row has an X in its own code.
    QTest::newRow("stock SKU code with %") << stock << "X%" << QStringList{"S1", "S2", "S3"};
    QTest::newRow("stock keeps blanks") << stock << " M" << QStringList{};
}

void CustomListsTest::keywordSearch() {
    QFETCH(int, kind);
    QFETCH(QString, keyword);
    QFETCH(QStringList, codes);
    const auto listKind = CustomListKind(kind);
    TestProgram program;
    MainWindow* w = startWith(program, [] {
        for (const char* code : {"O'Neil", "50%OFF", "500FF", "A_1", "AB1"})
            addPrice(QString::fromUtf8(code), 1);
        addStock({"S1", "蓝", "M", "X1"}, 1);
        addStock({"S2", "红'", "M", "X2"}, 1);
        addStock({"S3", "黑", "M", "X%"}, 1);
    });
    QVERIFY(w);
    CustomListPage* page = turnTo(w, listKind);
    const char* prefix = listKind == CustomListKind::Price ? "customPrice" : "customStock";
    part<QLineEdit>(page, QByteArray(prefix).append("Keyword").constData())->setText(keyword);
    part<QPushButton>(page, QByteArray(prefix).append("SearchButton").constData())->click();
    QStringList found;
    // text() counts the list's fields without the running number, so field 0 is the code here,
    // while data() has the number in column 0.
    for (int r = 0; r < page->model().rowCount(); ++r)
        found << page->model().text(r, 0);
    QCOMPARE(found, codes);
}

void CustomListsTest::filtersAgainstTheTargets() {
    TestProgram program;
    MainWindow* w = startWith(program, [] {
        // The first target row belongs to the chosen account, the second to another one. The price
        // filter and the stock filter below treat that second row differently.
        runSql(appDb(), "insert into TB_Object(UserID,outer_id,color,sku,num) values(?,'A1','红','M',1)", {kUser});
        runSql(appDb(), "insert into TB_Object(UserID,outer_id,color,sku,num) values('别人','A2','红','M',1)");
        for (const char* code : {"A1", "A2", "A3"})
            addPrice(QString::fromLatin1(code), 1);
        addStock({"A1", "红", "M"}, 1);
        addStock({"A2", "红", "L"}, 1);
        addStock({"A2", "红", "M"}, 1);
    });
    QVERIFY(w);
    // Price list: only codes the chosen account has no target row with; a click reads at once.
    CustomListPage* price = turnTo(w, CustomListKind::Price);
    QCOMPARE(price->model().rowCount(), 3);
    part<QCheckBox>(price, "customPriceFilterBox")->click();
    // A2 stays in the list because its target row belongs to another account. The running numbers
    // are given anew by this reading, so A2 is number 1.
    QCOMPARE(shown(price), (QStringList{"1|A2|1", "2|A3|1"}));
    // Stock list: rows whose association key (code + colour + size) no target row has, at the
    // next reading.
    CustomListPage* stock = turnTo(w, CustomListKind::Stock);
    // setChecked() changes the box without the clicked() signal, so the list still shows its three
    // rows until it is refreshed.
    part<QCheckBox>(stock, "customStockFilterBox")->setChecked(true);
    QCOMPARE(stock->model().rowCount(), 3);
    entry(stock, "refreshEntry")->trigger();
    // Here A2, 红, M is hidden although its target row is another account's: the stock filter looks
    // at target rows of all accounts. Only size L has no partner.
    QCOMPARE(shown(stock), (QStringList{"1|A2|红|L|||1"}));
}

void CustomListsTest::cancelledReadingKeepsTheRowsReadSoFar() {
    TestProgram program;
    MainWindow* w = startWith(program, [] {
        // A recursive query makes 2000 rows, S1 to S2000, in one statement. That is enough for the
        // reading to have a middle at which it can stop.
        runSql(appDb(), "with recursive n(i) as (select 1 union all select i+1 from n where i<2000) "
                        "insert into TB_Source_Stock(outer_id,num) select 'S'||i, i from n");
    });
    QVERIFY(w);
    OperationState& ops = startedApp().operations();
    QStringList captions;
    CustomListPage* page = nullptr;
    {
        // Serves as the context of both connections. When it is destroyed at the end of the block
        // Qt disconnects them, so the refresh further down is neither recorded nor cancelled.
        QObject listening;
        connect(&ops, &OperationState::panelShown, &listening, [&](int panel, const QString& caption) {
            if (panel == OperationState::SourcePanel) {
                captions << caption;
                // Called from inside the signal, when the reading has just announced itself. The
                // request is therefore already set when the reading first looks for it.
                ops.requestCancel(OperationState::SourcePanel); // the seller cancels at once
            }
        });
        connect(&ops, &OperationState::panelCaptionChanged, &listening,
                [&](int, const QString& caption) { captions << caption; });
        page = turnTo(w, CustomListKind::Stock);
    }
    // Cancelling must stop the reading between its steps, so the exact number of rows is left
    // open: more than none and fewer than 2000. The rows read before the stop stay in the list.
    QVERIFY(page->model().rowCount() > 0);
    QVERIFY(page->model().rowCount() < 2000);
    QCOMPARE(captions.first(), QStringLiteral("读取数据中..."));
    // The last caption gives the full number of rows even though the reading ended early.
    QVERIFY2(captions.last().endsWith(QStringLiteral("/2000)")), qPrintable(captions.last()));
    QVERIFY(!ops.isBusy());
    // The request must be withdrawn once the reading has stopped. If it stayed set, the refresh
    // below would be cut short as well.
    QVERIFY(!ops.cancelRequested());
    QCOMPARE(part<QLabel>(page, "customStockCount")->text(),
             QStringLiteral(" 当前显示共 %1 项").arg(page->model().rowCount()));
    entry(page, "refreshEntry")->trigger(); // the next reading is whole again
    QCOMPARE(page->model().rowCount(), 1000 + 1000);
}

// Supplies main() with the application object and runs the class. The .moc include after it is
// needed because a class with Q_OBJECT is defined in this source file rather than in a header.
QTEST_MAIN(CustomListsTest)
#include "tst_customlists.moc"
