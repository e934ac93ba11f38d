// Pairing target and source rows: the association modes, the uniqueness check and filter, the
// view modes and selectors, check marks, keyword search and the formulas inside a refresh.
// Rows are put straight into the store; the refresh runs without a window.
#include "common/DebugLog.h"
#include "comparison/ComparisonRefresh.h"
#include "comparison/ComparisonSql.h"
#include "store/Database.h"
#include "store/SqlRun.h"
#include "support/TestProgram.h"

#include <QScopeGuard>
#include <QTest>

namespace {
// The account that addTarget and settings use by default, so rows and refresh agree unless a test
// names another account.
const QString kUser = QStringLiteral("店主");

// One row for the target or the source tables. The texts start as empty strings and not as null
// ones, since a null QString can reach the store as SQL NULL, which equals nothing in a
// comparison, not even another NULL. By default num and price are 0 on both sides, so a pair of
// untouched items shows no difference.
struct Item {
    QString outerId = QStringLiteral("");
    QString color = QStringLiteral("");
    QString sku = QStringLiteral("");
    QString outerIdSku = QStringLiteral("");
    QString oldcode = QStringLiteral("");
    int num = 0;
    double price = 0;
    QString status = QStringLiteral("onsale");
    QString title = QStringLiteral("连衣裙");
    // The stored mark that incremental refreshes read. Only addTarget writes it; the source tables
    // get no such column.
    int bCheck = 1;
};

// Returns the id of the new row by asking for the highest Uniqid, which is right as long as ids
// grow with each insert. The item and SKU ids are the same for every target, so tests tell rows
// apart by merchant code or size.
qint64 addTarget(const Item& i, const QString& user = kUser) {
    runSql(
        appDb(),
        "insert into TB_Object(UserID,title,outer_id,color,sku,outer_id_sku,oldcode,num,price,approve_status,"
        "num_iid,sku_id,bCheck) values(?,?,?,?,?,?,?,?,?,?,?,?,?)",
        {user, i.title, i.outerId, i.color, i.sku, i.outerIdSku, i.oldcode, i.num, i.price, i.status,
         QStringLiteral("520000000001"), QStringLiteral("4000000001"), i.bCheck});
    return scalarSql(appDb(), "select max(Uniqid) from TB_Object").toLongLong();
}

// Source rows belong to no account, so one source row can pair with targets of several accounts.
void addSource(const Item& i) {
    runSql(appDb(),
           "insert into TB_Source(title,outer_id,color,sku,outer_id_sku,oldcode,num,price,approve_status) "
           "values(?,?,?,?,?,?,?,?,?)",
           {i.title, i.outerId, i.color, i.sku, i.outerIdSku, i.oldcode, i.num, i.price, i.status});
}

// The stock list holds no price, title or status; those fields of the item are dropped here.
void addStock(const Item& i) {
    runSql(appDb(),
           "insert into TB_Source_Stock(outer_id,color,sku,outer_id_sku,oldcode,num) values(?,?,?,?,?,?)",
           {i.outerId, i.color, i.sku, i.outerIdSku, i.oldcode, i.num});
}

// A price list entry has only a merchant code and a price, with no colour, size or quantity.
void addPrice(const QString& outerId, double price) {
    runSql(appDb(), "insert into TB_Source_Price(outer_id,Price) values(?,?)", {outerId, price});
}

// View and mode are what most tests vary; they set the other options on the returned copy before
// calling run.
ComparisonSettings settings(ViewMode view = ViewMode::All, AssociationMode mode = 0) {
    ComparisonSettings s;
    s.view = view;
    s.mode = mode;
    s.accounts = kUser;
    return s;
}

RefreshResult run(const ComparisonSettings& s) {
    return ComparisonRefresh::run(appDb(), s);
}

// "A1+,A2-": each row's merchant code, '+' when checked, '-' when not, in list order.
QString listed(const RefreshResult& r) {
    // The row order is kept, so a test that uses this text also checks the order of the list.
    QStringList out;
    for (const ComparisonRow& row : r.rows)
        out << row.text(ComparisonRow::OuterId) + (row.checked() ? u'+' : u'-');
    return out.join(u',');
}
// As listed(), with "*" after the code of a row paired with several sources; sorted, as the
// order of a target's pairs is the store's.
QString listedSorted(const RefreshResult& r) {
    QStringList out;
    for (const ComparisonRow& row : r.rows)
        out << row.text(ComparisonRow::OuterId) + (row.hasSeveralSources() ? QStringLiteral("*") : QString()) +
                   (row.checked() ? u'+' : u'-');
    // Sorting also puts the marks in a fixed order: two ambiguous X rows and a checked Y row give
    // "X*-,X*-,Y+" however the store returned them.
    out.sort();
    return out.join(u',');
}

// The last two texts default to "" and so become empty, not null, like the defaults of Item.
Item item(const QString& outerId, const QString& color, const QString& sku, const QString& outerIdSku = "",
          const QString& oldcode = "") {
    Item i;
    i.outerId = outerId, i.color = color, i.sku = sku, i.outerIdSku = outerIdSku, i.oldcode = oldcode;
    return i;
}
} // namespace

// Each test follows one path: put rows into the target table and one or more source tables, build
// settings, run the refresh, and compare the resulting rows, mostly as the short text that listed
// or listedSorted makes of them. Nothing is carried from one test to the next, because init and
// cleanup surround each test function and each of its data rows.
class CompareMatchingTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void modePairing_data();
    void modePairing();
    void duplicateGroups_data();
    void duplicateGroups();
    void duplicatesCountWithinOneMerchantCode();
    void uniquenessFilterDropsValuesTwiceOnEitherSide();
    void filterStoresTheAssociationValueInKeyOrder();
    void fullModeViews_data();
    void fullModeViews();
    void customListViews_data();
    void customListViews();
    void incrementalChecksFollowTheStoredMark_data();
    void incrementalChecksFollowTheStoredMark();
    void bothQuantitiesEndingAtZeroAreDropped();
    void formulasShapeSourceColumnsAndChecks();
    void differenceViewsUseTheListsArithmetic_data();
    void differenceViewsUseTheListsArithmetic();
    void storeFormulaAgreesWithTheListEverywhere();
    void quantityToSendAgreesWithTheList();
    void reserveCountsInTheDifferenceViews();
    void priceListGivesEverySkuTheListPrice();
    void targetWithSeveralSourcesIsNeverChecked_data();
    void targetWithSeveralSourcesIsNeverChecked();
    void severalSourcesGoToTheDebugPane();
    void keywordSearch_data();
    void keywordSearch();
    void accountsAreBoundValues();
    void rowCarriesEveryPosition_data();
    void rowCarriesEveryPosition();

private:
    // Owns the program environment with the open store. It must live for the whole test, as the
    // helpers reach the store through appDb().
    std::unique_ptr<TestProgram> program;
};

// Qt Test calls this before each data row too. The expected lists name all rows, so the tables
// have to start empty: fullModeViews, for one, inserts the same five pairs again for each view.
void CompareMatchingTest::init() {
    program = std::make_unique<TestProgram>();
    QVERIFY(program->openStore());
}

// Destroys the environment before the next init builds one. With the assignment in init alone, the
// new object would be constructed while the old one was still alive.
void CompareMatchingTest::cleanup() {
    program.reset();
}

// Each mode compares its own set of parts, without regard to letter case. Modes 0 and 5 need a
// merchant code, mode 1 a SKU code, and modes 6 and 8 an article number; an empty one there pairs
// with nothing. Modes 2, 3 and 4 accept empty codes and treat two of them as equal.
void CompareMatchingTest::modePairing_data() {
    QTest::addColumn<int>("mode");
    QTest::addColumn<QStringList>("target"); // outer_id, color, sku, outer_id_sku, oldcode
    QTest::addColumn<QStringList>("source");
    QTest::addColumn<bool>("pairs");
    // Keeps a case on one line and fixes the column order; the texts are passed in the order
    // outer_id, color, sku, outer_id_sku, oldcode.
    const auto row = [](const char* name, int mode, QStringList t, QStringList s, bool pairs) {
        QTest::newRow(name) << mode << t << s << pairs;
    };
    row("0 equal parts", 0, {"A1", "红", "M", "", ""}, {"A1", "红", "M", "x", "y"}, true);
    row("0 letter case", 0, {"a1", "Red", "m", "", ""}, {"A1", "RED", "M", "", ""}, true);
    row("0 empty merchant code", 0, {"", "红", "M", "", ""}, {"", "红", "M", "", ""}, false);
    // Joined together, both sides would read A1BM. They must still not pair, so the parts have to
    // be compared one at a time.
    row("0 compares part by part", 0, {"A1", "B", "M", "", ""}, {"A1B", "", "M", "", ""}, false);
    row("0 colour differs", 0, {"A1", "红", "M", "", ""}, {"A1", "蓝", "M", "", ""}, false);
    row("1 sku code", 1, {"A1", "红", "M", "S1", ""}, {"B9", "蓝", "L", "s1", ""}, true);
    // Merchant code, colour and size all agree, yet mode 1 looks at the SKU code alone, and an
    // empty one pairs with nothing.
    row("1 empty sku code", 1, {"A1", "红", "M", "", ""}, {"A1", "红", "M", "", ""}, false);
    row("2 empty codes pair", 2, {"", "红", "M", "", ""}, {"", "红", "M", "", ""}, true);
    row("2 sku code differs", 2, {"A1", "红", "M", "S1", ""}, {"A1", "红", "M", "S2", ""}, false);
    // Colour and size differ and both codes are empty: in mode 3 two empty codes count as equal,
    // so the rows pair.
    row("3 both codes empty", 3, {"", "红", "M", "", ""}, {"", "蓝", "L", "", ""}, true);
    row("3 codes", 3, {"A1", "", "", "S1", ""}, {"a1", "x", "y", "S1", ""}, true);
    row("4 codes and colour", 4, {"A1", "红", "M", "S", ""}, {"A1", "红", "L", "S", ""}, true);
    row("4 empty merchant code pairs", 4, {"", "红", "M", "S", ""}, {"", "红", "M", "S", ""}, true);
    row("4 colour differs", 4, {"A1", "红", "M", "S", ""}, {"A1", "蓝", "M", "S", ""}, false);
    row("5 code and size", 5, {"A1", "红", "M", "", ""}, {"A1", "蓝", "M", "", ""}, true);
    row("5 empty merchant code", 5, {"", "红", "M", "", ""}, {"", "红", "M", "", ""}, false);
    row("6 article colour size", 6, {"", "红", "M", "", "K1"}, {"Z", "红", "M", "", "k1"}, true);
    row("6 empty article", 6, {"A1", "红", "M", "", ""}, {"A1", "红", "M", "", ""}, false);
    row("7 article colour", 7, {"", "红", "M", "", "K1"}, {"", "红", "L", "", "K1"}, true);
    row("7 size does not count", 7, {"A", "红", "M", "", "K1"}, {"B", "红", "XL", "", "K1"}, true);
    row("8 article size", 8, {"", "红", "M", "", "K1"}, {"", "蓝", "M", "", "K1"}, true);
    row("8 empty article", 8, {"", "红", "M", "", ""}, {"", "蓝", "M", "", ""}, false);
}

void CompareMatchingTest::modePairing() {
    QFETCH(int, mode);
    QFETCH(QStringList, target);
    QFETCH(QStringList, source);
    QFETCH(bool, pairs);
    // Turns the five texts of a table row into an item; inside this function it hides the helper
    // of the same name.
    const auto item = [](const QStringList& p) {
        Item i;
        i.outerId = p[0], i.color = p[1], i.sku = p[2], i.outerIdSku = p[3], i.oldcode = p[4];
        return i;
    };
    addTarget(item(target));
    addSource(item(source));
    addStock(item(source));
    // The same source row sits in the shop table and in the stock list, and a mode has to give the
    // same answer for both. The view decides which table the refresh reads.
    for (SourceKind kind : {SourceKind::Shop, SourceKind::StockList}) {
        ComparisonSettings s = settings(kind == SourceKind::Shop ? ViewMode::All : ViewMode::StockList, mode);
        s.ignoreCheck = true;
        QCOMPARE(run(s).rows.size(), size_t(pairs ? 1 : 0));
    }
}

// Up to 10 duplicated association values are accepted and the eleventh makes the refresh refuse.
// Ignoring the check or turning the uniqueness filter on avoids the refusal.
void CompareMatchingTest::duplicateGroups_data() {
    QTest::addColumn<int>("groups");
    QTest::addColumn<bool>("ignoreCheck");
    QTest::addColumn<bool>("uniqueOnly");
    QTest::addColumn<bool>("refused");
    QTest::newRow("10 groups fill the list") << 10 << false << false << false;
    QTest::newRow("11 groups refuse") << 11 << false << false << true;
    QTest::newRow("11 groups, check ignored") << 11 << true << false << false;
    QTest::newRow("11 groups, uniqueness filter on") << 11 << false << true << false;
}

void CompareMatchingTest::duplicateGroups() {
    QFETCH(int, groups);
    QFETCH(bool, ignoreCheck);
    QFETCH(bool, uniqueOnly);
    QFETCH(bool, refused);
    // A group is one value used by two targets, such as A0 and a0, with a single source. It
    // therefore yields two pairs and counts as one duplicated value.
    for (int g = 0; g < groups; ++g) {
        Item i = item(QStringLiteral("A%1").arg(g), "红", "M");
        addTarget(i);
        i.outerId = i.outerId.toLower(); // the same value in other letter case
        addTarget(i);
        addSource(i);
    }
    // One pair without a duplicate, the only one left when the uniqueness filter is on.
    addTarget(item("UNIQUE", "红", "M"));
    addSource(item("UNIQUE", "红", "M"));
    ComparisonSettings s = settings();
    s.ignoreCheck = ignoreCheck;
    s.uniqueOnly = uniqueOnly;
    const RefreshResult r = run(s);
    QCOMPARE(r.status, refused ? RefreshResult::TooManyDuplicates : RefreshResult::Filled);
    // A refusal returns no rows at all. Otherwise 10 groups give 2 × 10 + 1 = 21 rows and 11
    // groups give 23, or a single row with the filter.
    if (refused)
        QVERIFY(r.rows.empty());
    else
        QCOMPARE(r.rows.size(), size_t(uniqueOnly ? 1 : 2 * groups + 1));
}

void CompareMatchingTest::duplicatesCountWithinOneMerchantCode() {
    // Eleven SKU codes each used under two merchant codes.
    for (int g = 0; g < 11; ++g) {
        for (const char* code : {"A", "B"}) {
            Item i = item(code, "红", "M", QStringLiteral("S%1").arg(g));
            addTarget(i);
            addSource(i);
        }
    }
    // Mode 1 pairs by SKU code alone. S0 to S10 each occur once under A and once under B, and by
    // default a repeat counts only within one merchant code, so no duplicates are found.
    ComparisonSettings s = settings(ViewMode::All, 1);
    QCOMPARE(run(s).status, RefreshResult::Filled);
    // Leaves the merchant code out of the count. Each of the eleven SKU codes now occurs twice,
    // one more value than the limit of 10 allows.
    s.noMainOuterId = true;
    QCOMPARE(run(s).status, RefreshResult::TooManyDuplicates);
}

// X1 is unique, X2 is doubled among the targets and X3 among the sources. The filter must drop a
// value for a repeat on either side, and must see through letter case to notice it.
void CompareMatchingTest::uniquenessFilterDropsValuesTwiceOnEitherSide() {
    addTarget(item("X1", "红", "M"));
    addSource(item("X1", "红", "M"));
    addTarget(item("X2", "红", "M")); // twice on the target side
    addTarget(item("x2", "红", "M"));
    addSource(item("X2", "红", "M"));
    addTarget(item("X3", "红", "M")); // twice on the source side, in two spellings
    addSource(item("X3", "红", "M"));
    addSource(item("x3", "红", "m"));
    // Another account's rows do not make this account's value a duplicate.
    addTarget(item("X4", "红", "M"));
    // Same value under another account. X4 has to survive the filter, because only rows of the
    // accounts being compared count as repeats.
    addTarget(item("X4", "红", "M"), QStringLiteral("别人"));
    addSource(item("X4", "红", "M"));

    ComparisonSettings s = settings();
    s.uniqueOnly = true;
    // Both rows are unchecked because the quantities are 0 on both sides.
    QCOMPARE(listed(run(s)), QStringLiteral("X1-,X4-"));
    // Without the filter every pair shows, a target paired with two sources twice.
    s.uniqueOnly = false;
    s.ignoreCheck = true;
    QCOMPARE(listed(run(s)), QStringLiteral("X1-,X2-,x2-,X3-,X3-,X4-"));

    // The same filter over the custom stock list.
    addStock(item("X1", "红", "M"));
    // X4 passed the filter against the shop but is twice in the stock list, so the result depends
    // on the source table in use and only X1 remains.
    addStock(item("X4", "红", "M"));
    addStock(item("X4", "红", "M"));
    s = settings(ViewMode::StockList);
    s.uniqueOnly = true;
    QCOMPARE(listed(run(s)), QStringLiteral("X1-"));
}

// No source row is needed: the refresh runs for its side effect, the value written to
// TB_Object_Tmp. Mode 4 joins merchant code, SKU code and colour in that order, so A1, S and 红
// give A1S红. The size M takes no part.
void CompareMatchingTest::filterStoresTheAssociationValueInKeyOrder() {
    addTarget(item("A1", "红", "M", "S"));
    ComparisonSettings s = settings(ViewMode::All, 4);
    s.uniqueOnly = true;
    run(s);
    QCOMPARE(scalarSql(appDb(), "select PKValue from TB_Object_Tmp").toString(), QStringLiteral("A1S红"));
}

// The five pairs differ so that each view picks its own subset. In the plain list the check mark
// follows the quantities: A2 to A4 differ and are checked, A1 and A5 are equal and are not.
void CompareMatchingTest::fullModeViews_data() {
    QTest::addColumn<int>("view");
    QTest::addColumn<QString>("expected");
    QTest::newRow("显示所有") << int(ViewMode::All) << "A1-,A2+,A3+,A4+,A5-";
    QTest::newRow("有库存差异") << int(ViewMode::QuantityDiffers) << "A2+,A3+,A4+";
    QTest::newRow("无库存差异") << int(ViewMode::QuantityEqual) << "A1-,A5-";
    // A3 and A5 are both delisted at the source and so both listed. A5 is delisted at the target
    // as well, so nothing is left to delist and it stays unchecked.
    QTest::newRow("源已下架: on sale at the target is checked") << int(ViewMode::SourceDelisted) << "A3+,A5-";
    QTest::newRow("源销售中目标已下架") << int(ViewMode::TargetDelisted) << "A4+";
    QTest::newRow("源价大于目标价") << int(ViewMode::SourcePriceHigher) << "A2+";
    QTest::newRow("源价小于目标价") << int(ViewMode::SourcePriceLower) << "A3+";
}

void CompareMatchingTest::fullModeViews() {
    QFETCH(int, view);
    QFETCH(QString, expected);
    Item a1 = item("A1", "红", "M");
    // The same item serves both sides. Adding it writes its current values to the store, so the
    // changes made after addTarget affect only the source row.
    a1.num = 5, a1.price = 10;
    addTarget(a1);
    addSource(a1);
    Item a2 = item("A2", "红", "M");
    a2.num = 3, a2.price = 10;
    addTarget(a2);
    a2.num = 8, a2.price = 12;
    addSource(a2);
    Item a3 = item("A3", "红", "M");
    a3.num = 7, a3.price = 15;
    addTarget(a3);
    // The source is lower in quantity (2 against 7) and price (9 against 15) and is delisted,
    // which puts A3 into three of the filtered views.
    a3.num = 2, a3.price = 9, a3.status = "instock";
    addSource(a3);
    Item a4 = item("A4", "红", "M");
    a4.num = 0, a4.price = 20, a4.status = "instock";
    addTarget(a4);
    // The price stays at 20 on both sides, which keeps A4 out of both price views.
    a4.num = 4, a4.status = "onsale";
    addSource(a4);
    // Delisted on both sides: not a listing candidate, no longer a delisting one.
    Item a5 = item("A5", "红", "M");
    a5.num = 1, a5.price = 5, a5.status = "instock";
    addTarget(a5);
    addSource(a5);
    QCOMPARE(listed(run(settings(ViewMode(view)))), expected);
}

// Selector 0 shows all pairs, 1 those that differ and 2 those that are equal. The difference is
// one of price in the price list and of quantity in the stock list, and it also sets the check
// mark.
void CompareMatchingTest::customListViews_data() {
    QTest::addColumn<int>("view");
    QTest::addColumn<int>("selector");
    QTest::addColumn<QString>("expected");
    QTest::newRow("价格列表 显示所有") << int(ViewMode::PriceList) << 0 << "A1-,A2+";
    QTest::newRow("价格列表 有价格差异") << int(ViewMode::PriceList) << 1 << "A2+";
    QTest::newRow("价格列表 无价格差异") << int(ViewMode::PriceList) << 2 << "A1-";
    QTest::newRow("库存列表 显示所有") << int(ViewMode::StockList) << 0 << "A1-,A2+";
    QTest::newRow("库存列表 有库存差异") << int(ViewMode::StockList) << 1 << "A2+";
    QTest::newRow("库存列表 无库存差异") << int(ViewMode::StockList) << 2 << "A1-";
    QTest::newRow("不在库存列表") << int(ViewMode::AbsentFromStock) << 0 << "A3-";
}

void CompareMatchingTest::customListViews() {
    QFETCH(int, view);
    QFETCH(int, selector);
    QFETCH(QString, expected);
    for (const char* code : {"A1", "A2", "A3"}) {
        Item i = item(code, "红", "M");
        i.num = 5, i.price = 10;
        addTarget(i);
    }
    // Written in lower case on purpose: the price list has to find merchant code A1 regardless of
    // letter case.
    addPrice("a1", 10);
    addPrice("A2", 10.5);
    Item stock = item("A1", "红", "M");
    stock.num = 5;
    addStock(stock);
    // Quantity 9 against the target's 5 makes A2 the differing row. A3 gets neither a stock row
    // nor a price, so only the view of targets absent from stock lists it.
    stock.outerId = "A2", stock.num = 9;
    addStock(stock);
    ComparisonSettings s = settings(ViewMode(view));
    // Both selectors get the same value, so one statement serves the price and the stock views.
    s.showPrice = s.showDigit = selector;
    const RefreshResult r = run(s);
    QCOMPARE(listed(r), expected);
    for (const ComparisonRow& row : r.rows) {
        QCOMPARE(row.text(ComparisonRow::SourceStatus), QString()); // only the shop has a status
        // A custom list lacks one of the two numbers, and the source column then shows the
        // target's own value: quantity 5 for the price list, price 10 for the stock list and for
        // targets without a stock row.
        if (ViewMode(view) == ViewMode::PriceList)
            QCOMPARE(row.text(ComparisonRow::SourceQuantity), QStringLiteral("5"));
        else
            QCOMPARE(row.text(ComparisonRow::SourcePrice), QStringLiteral("10"));
    }
}

// With incremental on, the two quantity views change meaning: they select by the stored mark, 1
// for rows still to be uploaded and 0 for uploaded ones. The price view filters nothing, so it
// lists the same rows as the full list.
void CompareMatchingTest::incrementalChecksFollowTheStoredMark_data() {
    QTest::addColumn<int>("view");
    QTest::addColumn<QString>("expected");
    QTest::newRow("未上传") << int(ViewMode::QuantityDiffers) << "A1+,A3+";
    QTest::newRow("已上传") << int(ViewMode::QuantityEqual) << "A2-";
    QTest::newRow("显示所有") << int(ViewMode::All) << "A1+,A2-,A3+";
    QTest::newRow("源价大于目标价 adds nothing") << int(ViewMode::SourcePriceHigher) << "A1+,A2-,A3+";
}

void CompareMatchingTest::incrementalChecksFollowTheStoredMark() {
    QFETCH(int, view);
    QFETCH(QString, expected);
    // Quantities agree everywhere: only the stored mark decides.
    for (auto [code, mark] : {std::pair{"A1", 1}, {"A2", 0}, {"A3", 1}}) {
        Item i = item(code, "红", "M");
        // The mark goes to the target row only. With 4 on both sides, a check mark taken from the
        // quantities would leave all three rows unchecked.
        i.num = 4, i.bCheck = mark;
        addTarget(i);
        addSource(i);
    }
    ComparisonSettings s = settings(ViewMode(view));
    s.incremental = true;
    QCOMPARE(listed(run(s)), expected);
}

// The source's 2 − 5 = −3 is held at 0 and the target has 0 too. The raw quantities differ, but
// the view compares what the formula leaves, and there is nothing to send.
void CompareMatchingTest::bothQuantitiesEndingAtZeroAreDropped() {
    Item i = item("A1", "红", "M");
    i.num = 0;
    addTarget(i);
    i.num = 2;
    addSource(i);
    ComparisonSettings s = settings(ViewMode::QuantityDiffers);
    s.quantity = {true, 1.0, -5, QuantityRounding::Round};
    QVERIFY(run(s).rows.empty());
    // Shown in "显示所有", with the source quantity held at 0.
    s.view = ViewMode::All;
    const RefreshResult all = run(s);
    QCOMPARE(all.rows.size(), size_t(1));
    QCOMPARE(all.rows[0].text(ComparisonRow::SourceQuantity), QStringLiteral("0"));
    QVERIFY(!all.rows[0].checked());
}

// The raw numbers differ in quantity and price, but after the formulas both equal the target's.
// The list must show the computed values, and the row must be unchecked because 4 equals 4.
void CompareMatchingTest::formulasShapeSourceColumnsAndChecks() {
    Item i = item("A1", "红", "M");
    i.num = 4, i.price = 21.99;
    addTarget(i);
    i.num = 7, i.price = 19.99;
    addSource(i);
    ComparisonSettings s = settings(ViewMode::All);
    s.quantity = {true, 0.5, 0, QuantityRounding::Round}; // 3.5 → 4
    s.price = {true, 1.1, 0, PriceRounding::None};        // 21.989 → 21.99
    RefreshResult r = run(s);
    QCOMPARE(r.rows.size(), size_t(1));
    QCOMPARE(r.rows[0].text(ComparisonRow::SourceQuantity), QStringLiteral("4"));
    QCOMPARE(r.rows[0].text(ComparisonRow::SourcePrice), QStringLiteral("21.99"));
    QVERIFY(!r.rows[0].checked());
    // The store's rounding in the difference views: 3.5 is 4 there as well.
    s.view = ViewMode::QuantityEqual;
    QCOMPARE(listed(run(s)), QStringLiteral("A1-"));
    s.view = ViewMode::QuantityDiffers;
    QVERIFY(run(s).rows.empty());
    // The same 3.5 now becomes 3. The row moves into the view of differences and is checked, so
    // the rounding choice has to reach the store's comparison too.
    s.quantity.rounding = QuantityRounding::Truncate; // 3 against 4
    QCOMPARE(listed(run(s)), QStringLiteral("A1+"));
}

// Each case is a source quantity with a formula and the number the list shows for it. The views
// select rows inside the store while the list computes in C++, and these inputs are where two ways
// of rounding most easily part.
void CompareMatchingTest::differenceViewsUseTheListsArithmetic_data() {
    QTest::addColumn<int>("quantity");
    QTest::addColumn<double>("multiplier");
    QTest::addColumn<int>("addend");
    QTest::addColumn<bool>("truncate");
    QTest::addColumn<int>("result"); // what the list shows as the source quantity
    // Binary floating point makes 100 × 0.29 = 28.999…, which a cast cuts to 28.
    QTest::newRow("抹零 100 × 0.29") << 100 << 0.29 << 0 << true << 29;
    QTest::newRow("抹零 10 × 0.57") << 10 << 0.57 << 0 << true << 5;
    QTest::newRow("抹零 300 × 0.07 + 1") << 300 << 0.07 << 1 << true << 22;
    QTest::newRow("抹零 below zero") << 2 << 1.0 << -5 << true << 0;
    // Exact halves go to the even neighbour, where the store's ROUND goes away from zero.
    QTest::newRow("取整 5 × 0.5") << 5 << 0.5 << 0 << false << 2;
    QTest::newRow("取整 7 × 0.5") << 7 << 0.5 << 0 << false << 4;
    QTest::newRow("取整 10 × 0.25") << 10 << 0.25 << 0 << false << 2;
    // 10 × 1.15 = 11.5 goes up to the even 12, whereas 2.5 above goes down to 2, so a rule that
    // always drops the half would fail here.
    QTest::newRow("取整 10 × 1.15") << 10 << 1.15 << 0 << false << 12;
    QTest::newRow("取整 100 × 0.29") << 100 << 0.29 << 0 << false << 29;
    QTest::newRow("取整 below zero") << 2 << 1.0 << -5 << false << 0;
}

// A row is in "无库存差异" exactly when the list shows equal quantities, and in "有库存差异" otherwise.
void CompareMatchingTest::differenceViewsUseTheListsArithmetic() {
    QFETCH(int, quantity);
    QFETCH(double, multiplier);
    QFETCH(int, addend);
    QFETCH(bool, truncate);
    QFETCH(int, result);
    const QuantityFormula formula{true, multiplier, addend,
                                  truncate ? QuantityRounding::Truncate : QuantityRounding::Round};
    // Checks the list's arithmetic by itself first. A failure further down then points to the
    // selection by the store and not to the expected number.
    QCOMPARE(formula.applyTo(quantity), qint64(result));
    Item equal = item("EQ", "红", "M");
    equal.num = result;
    addTarget(equal);
    Item differs = item("NE", "红", "M");
    // One more than the formula gives, the smallest possible difference. For 100 × 0.29 the
    // targets hold 29 and 30, so a store that cut the product to 28 would put EQ into the wrong
    // view.
    differs.num = result + 1;
    addTarget(differs);
    for (const char* code : {"EQ", "NE"}) {
        Item source = item(code, "红", "M");
        source.num = quantity;
        addSource(source);
    }
    ComparisonSettings s = settings(ViewMode::QuantityEqual);
    s.quantity = formula;
    // This also covers results of 0: a pair with 0 on both sides still belongs to the view of
    // equal quantities, though the other view leaves it out.
    QCOMPARE(listed(run(s)), QStringLiteral("EQ-"));
    s.view = ViewMode::QuantityDiffers;
    QCOMPARE(listed(run(s)), QStringLiteral("NE+"));
}

// The formula inside a statement and the list's own arithmetic, for every multiplier the box can
// hold up to 2.99 and every quantity below 1000.
void CompareMatchingTest::storeFormulaAgreesWithTheListEverywhere() {
    {
        // One transaction spans the thousand inserts, which would otherwise be committed one at a
        // time. The block ends it before the queries start.
        Transaction tx(appDb());
        for (int quantity = 0; quantity < 1000; ++quantity)
            runSql(appDb(), "insert into TB_Source(num) values(?)", {quantity});
        tx.commit();
    }
    // Disagreements are counted and the first one is kept as text, so a failure tells how
    // widespread the problem is. Two roundings, two addends, 299 multipliers and 1000 quantities
    // make 1196000 comparisons, too many to report singly.
    int wrong = 0;
    QString first;
    for (QuantityRounding rounding : {QuantityRounding::Truncate, QuantityRounding::Round}) {
        // With −3 the small quantities fall below 0, so the hold at 0 is compared as well as the
        // rounding.
        for (int addend : {0, -3}) {
            // Counting in whole hundredths and dividing gives the double nearest to each
            // two-decimal multiplier. Adding 0.01 in a loop would build up an error and test other
            // numbers.
            for (int hundredths = 1; hundredths <= 299; ++hundredths) {
                const QuantityFormula formula{true, hundredths / 100.0, addend, rounding};
                // The expression comes as text plus the values bound to its placeholders. Both
                // parts have to go to runSql together, and nothing bound may stand before the
                // expression in the select list.
                const SqlStatement expression = quantityFormulaSql(formula, QStringLiteral("num"));
                QSqlQuery q = runSql(appDb(), "select num," + expression.text() + " from TB_Source",
                                     expression.values);
                while (q.next()) {
                    const qint64 quantity = q.value(0).toLongLong();
                    if (q.value(1).toLongLong() == formula.applyTo(quantity))
                        continue;
                    if (wrong++ == 0)
                        first = QStringLiteral("%1 × %2 + %3 (%4): store %5, list %6")
                                    .arg(quantity)
                                    .arg(formula.multiplier)
                                    .arg(addend)
                                    .arg(rounding == QuantityRounding::Round ? "round" : "truncate")
                                    .arg(q.value(1).toLongLong())
                                    .arg(formula.applyTo(quantity));
                }
            }
        }
    }
    QVERIFY2(wrong == 0, qPrintable(QStringLiteral("%1 disagree, first %2").arg(wrong).arg(first)));
}

// What the push sends (the formula, then the reserve, never below 0) inside a statement and in the
// list: the difference views compare the value the list shows and the push sends.
void CompareMatchingTest::quantityToSendAgreesWithTheList() {
    {
        Transaction tx(appDb());
        for (int quantity = 0; quantity < 200; ++quantity)
            runSql(appDb(), "insert into TB_Source(num) values(?)", {quantity});
        tx.commit();
    }
    QStringList wrong;
    for (bool formulaOn : {false, true}) {
        // 150 lies inside the range of stored quantities and 1000 above all of them, so results
        // that stay positive and results held at 0 both occur.
        for (qint64 reserve : {0, 1, 3, 150, 1000}) {
            ComparisonSettings s = settings(ViewMode::QuantityDiffers);
            // When the formula is off, its multiplier and addend must be ignored while the reserve
            // still applies. For quantity 7 and reserve 3 that gives 7 − 3 = 4; with the formula
            // on, 7 × 0.5 + 2 = 5.5 rounds to 6 and leaves 3.
            s.quantity = QuantityFormula{formulaOn, 0.5, 2, QuantityRounding::Round};
            s.reserve = reserve;
            const SqlStatement expression = quantityToSendSql(s, QStringLiteral("num"));
            QSqlQuery q =
                runSql(appDb(), "select num," + expression.text() + " from TB_Source", expression.values);
            while (q.next()) {
                const qint64 quantity = q.value(0).toLongLong();
                if (q.value(1).toLongLong() != s.quantityToSend(quantity))
                    wrong << QStringLiteral("%1 formula %2 reserve %3: store %4, list %5")
                                 .arg(quantity)
                                 .arg(formulaOn)
                                 .arg(reserve)
                                 .arg(q.value(1).toLongLong())
                                 .arg(s.quantityToSend(quantity));
            }
        }
    }
    // Prints at most five disagreements to keep the message readable.
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong.mid(0, 5).join(u'\n')));
}

// A target at what the push would send, reserve included, is no difference, in the shop's view and
// in the stock list's.
void CompareMatchingTest::reserveCountsInTheDifferenceViews() {
    // Both rows share merchant code and colour, so the size is what pairs them and what the checks
    // below use to tell them apart.
    Item kept = item("A1", "红", "S");
    kept.num = 7; // the source's 10 less the reserve
    Item off = item("A1", "红", "M");
    off.num = 10;
    for (const Item& i : {kept, off}) {
        addTarget(i);
        // Both sources hold 10, whatever the target holds. With a reserve of 3 the push would send
        // 7, so size S is already right and size M, at 10, is the one that differs.
        Item source = i;
        source.num = 10;
        addSource(source);
        addStock(source);
    }
    ComparisonSettings s = settings(ViewMode::QuantityDiffers);
    s.reserve = 3;
    RefreshResult r = run(s);
    QCOMPARE(r.rows.size(), size_t(1));
    QCOMPARE(r.rows.front().text(ComparisonRow::Sku), QStringLiteral("M"));
    // The source column shows 7, the quantity after the reserve, and not the 10 in the source
    // table.
    QCOMPARE(r.rows.front().sourceQuantity(), qint64(7));
    s.view = ViewMode::StockList;
    // The stock list has its own selector: 1 keeps the rows that differ, and 2 further down keeps
    // the equal ones. The reserve must count in both, which leaves M and then S.
    s.showDigit = 1;
    r = run(s);
    QCOMPARE(r.rows.size(), size_t(1));
    QCOMPARE(r.rows.front().text(ComparisonRow::Sku), QStringLiteral("M"));
    s.showDigit = 2;
    r = run(s);
    QCOMPARE(r.rows.size(), size_t(1));
    QCOMPARE(r.rows.front().text(ComparisonRow::Sku), QStringLiteral("S"));
}

// The price list pairs by merchant code alone, so its single entry for A1 reaches all three sizes.
// Mode 6 would pair nothing by itself here, as the article numbers are empty.
void CompareMatchingTest::priceListGivesEverySkuTheListPrice() {
    for (const char* size : {"S", "M", "L"}) {
        Item i = item("A1", "红", size);
        i.num = 2, i.price = 30;
        addTarget(i);
    }
    addPrice("A1", 25.5);
    const RefreshResult r = run(settings(ViewMode::PriceList, 6)); // the mode does not matter here
    QCOMPARE(r.rows.size(), size_t(3));
    for (const ComparisonRow& row : r.rows) {
        QCOMPARE(row.text(ComparisonRow::SourcePrice), QStringLiteral("25.5"));
        QCOMPARE(row.text(ComparisonRow::TargetPrice), QStringLiteral("30"));
        // Checked because 25.5 differs from 30; the price list has no quantity to compare.
        QVERIFY(row.checked());
    }
}

// A target with several sources has no single right value to send, so its rows are marked as
// ambiguous and left unchecked in each view. Y, with one source, is checked in the same runs,
// which shows that the block applies to the ambiguous target only.
void CompareMatchingTest::targetWithSeveralSourcesIsNeverChecked_data() {
    QTest::addColumn<int>("view");
    QTest::addColumn<bool>("incremental");
    QTest::addColumn<QString>("expected");
    QTest::newRow("显示所有") << int(ViewMode::All) << false << "X*-,X*-,Y+";
    // Only the pair that differs is listed: it must still count as ambiguous.
    QTest::newRow("有库存差异") << int(ViewMode::QuantityDiffers) << false << "X*-,Y+";
    // Only X's source with 10 equals the target, so one of its two pairs is listed. Y is absent
    // because 3 is not 10.
    QTest::newRow("无库存差异") << int(ViewMode::QuantityEqual) << false << "X*-";
    QTest::newRow("源已下架") << int(ViewMode::SourceDelisted) << false << "X*-,X*-,Y+";
    QTest::newRow("源价大于目标价") << int(ViewMode::SourcePriceHigher) << false << "X*-,X*-,Y+";
    QTest::newRow("价格列表") << int(ViewMode::PriceList) << false << "X*-,X*-,Y+";
    QTest::newRow("库存列表") << int(ViewMode::StockList) << false << "X*-,X*-,Y+";
    // The stored mark selects here and both targets carry 1, so both of X's pairs appear although
    // one of them has equal quantities.
    QTest::newRow("增量 未上传") << int(ViewMode::QuantityDiffers) << true << "X*-,X*-,Y+";
    QTest::newRow("增量 显示所有") << int(ViewMode::All) << true << "X*-,X*-,Y+";
}

// Target X is paired with two source rows (10 and 5), target Y with one (3); both targets hold 10.
void CompareMatchingTest::targetWithSeveralSourcesIsNeverChecked() {
    QFETCH(int, view);
    QFETCH(bool, incremental);
    QFETCH(QString, expected);
    for (const char* code : {"X", "Y"}) {
        Item target = item(code, "红", "M");
        target.num = 10, target.price = 20;
        addTarget(target);
    }
    for (auto [code, num, price] : {std::tuple{"X", 10, 25.0}, {"X", 5, 26.0}, {"Y", 3, 25.0}}) {
        Item source = item(code, "红", "M");
        // Delisted at the source while the targets are on sale, and dearer than their 20: this
        // lets the same rows pass the delisted and the price views.
        source.num = num, source.price = price, source.status = "instock";
        addSource(source);
        addStock(source);
        // Called twice for X, so the price list holds 25 and 26 for one code and is ambiguous in
        // the same way as the other two sources.
        addPrice(code, price);
    }
    ComparisonSettings s = settings(ViewMode(view));
    s.incremental = incremental;
    s.ignoreCheck = true;
    QCOMPARE(listedSorted(run(s)), expected);
}

void CompareMatchingTest::severalSourcesGoToTheDebugPane() {
    Item target = item("X", "红", "M");
    target.num = 10;
    addTarget(target);
    for (int num : {3, 5}) {
        Item source = item("X", "红", "M");
        source.num = num, source.price = 12.5;
        addSource(source);
    }
    DebugLog& log = DebugLog::instance();
    // The log is one shared instance. Clearing it first makes sure the lines counted below come
    // from this refresh.
    log.clear();
    log.setEnabled(true);
    // A failing QCOMPARE returns from the function at once. The guard turns the log off on that
    // path too, so it does not stay on for later tests.
    const auto off = qScopeGuard([&log] { log.setEnabled(false); });
    // 3 and 5 both differ from the target's 10, so both pairs are listed, unchecked.
    QCOMPARE(listedSorted(run(settings(ViewMode::QuantityDiffers))), QStringLiteral("X*-,X*-"));
    const QStringList lines = log.history().filter(QStringLiteral("多个源"));
    // One line per ambiguous target, with its sources side by side, and not one line per pair.
    QCOMPARE(lines.size(), 1);
    // The store may return the two sources in either order, so the one with 3 can be numbered
    // first or second.
    QVERIFY2(lines[0].contains(QStringLiteral("源1: 源数量 3, 源价格 12.5")) ||
                 lines[0].contains(QStringLiteral("源2: 源数量 3, 源价格 12.5")),
             qPrintable(lines[0]));
    QVERIFY2(lines[0].contains(QStringLiteral("源数量 5, 源价格 12.5")), qPrintable(lines[0]));
    // The SKU id that addTarget writes, so the line tells which target is meant.
    QVERIFY2(lines[0].contains(QStringLiteral("4000000001")), qPrintable(lines[0]));
}

// Without searchOnly the keyword is looked for inside the texts of a row, and an empty one leaves
// the list unfiltered. With searchOnly it applies to the chosen field alone.
void CompareMatchingTest::keywordSearch_data() {
    QTest::addColumn<bool>("searchOnly");
    QTest::addColumn<int>("field");
    QTest::addColumn<QString>("keyword");
    QTest::addColumn<QString>("expected");
    QTest::newRow("anywhere, with a quote") << false << 0 << "10'5"
                                            << "Q1-";
    // Found in lower case although the code is Q2.
    QTest::newRow("anywhere, merchant code") << false << 0 << "q2"
                                             << "Q2-";
    QTest::newRow("anywhere, empty keyword") << false << 0 << ""
                                             << "Q1-,Q2-,Q3-";
    // The % is a wildcard in this kind of search: the title starts with 10'5 and goes on after it.
    QTest::newRow("仅搜索 title pattern") << true << int(SearchField::Title) << "10'5%"
                                          << "Q1-";
    // An empty keyword is a real condition here. It asks for rows whose article number is empty,
    // which excludes Q2 with K2.
    QTest::newRow("仅搜索 empty 货号") << true << int(SearchField::OldCode) << ""
                                       << "Q1-,Q3-";
    QTest::newRow("仅搜索 货号") << true << int(SearchField::OldCode) << "K2"
                                 << "Q2-";
    QTest::newRow("仅搜索 SKU商家编码") << true << int(SearchField::OuterIdSku) << "S-3"
                                        << "Q3-";
    // The whole keyword is taken as text to look for. No row contains it, so the list is empty;
    // had it become part of the statement, the condition would have matched all rows.
    QTest::newRow("a quote cannot end the statement") << false << 0 << "' or 1=1 --"
                                                      << "";
}

void CompareMatchingTest::keywordSearch() {
    QFETCH(bool, searchOnly);
    QFETCH(int, field);
    QFETCH(QString, keyword);
    QFETCH(QString, expected);
    Item q1 = item("Q1", "红", "M");
    q1.title = QStringLiteral("10'5 连衣裙");
    Item q2 = item("Q2", "红", "M");
    q2.oldcode = "K2";
    Item q3 = item("Q3", "红", "M", "S-3");
    for (const Item& i : {q1, q2, q3}) {
        addTarget(i);
        addSource(i);
    }
    ComparisonSettings s = settings();
    s.searchOnly = searchOnly;
    s.searchField = SearchField(field);
    s.keyword = keyword;
    QCOMPARE(listed(run(s)), expected);
}

// Account names go to the store as values, so one with a quote in it works like the others. All
// three targets have a source, so only the choice of accounts can keep a row out of the list.
void CompareMatchingTest::accountsAreBoundValues() {
    const QString quoted = QStringLiteral("店主'小号");
    addTarget(item("A1", "红", "M"), quoted);
    addTarget(item("A2", "红", "M"), QStringLiteral("二号"));
    addTarget(item("A3", "红", "M"), QStringLiteral("三号"));
    for (const char* code : {"A1", "A2", "A3"})
        addSource(item(code, "红", "M"));
    ComparisonSettings s = settings();
    s.accounts = quoted;
    QCOMPARE(listed(run(s)), QStringLiteral("A1-"));
    // Several accounts are given in one text, separated by a comma; the rows of both must appear.
    s.accounts = QStringLiteral("二号,三号");
    s.ignoreCheck = true;
    QCOMPARE(listed(run(s)), QStringLiteral("A2-,A3-"));
}

// A title and a pair of status words go in, and the status texts shown for target and source come
// out. The titles hold characters that joining or formatting of texts could trip over.
void CompareMatchingTest::rowCarriesEveryPosition_data() {
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("targetStatus");
    QTest::addColumn<QString>("sourceStatus");
    QTest::addColumn<QString>("targetText");
    QTest::addColumn<QString>("sourceText");
    QTest::newRow("plain") << "夏装"
                           << "onsale"
                           << "instock"
                           << "销售中"
                           << "已下架";
    // The texts travel joined by this character; a text that holds it still lands in its place.
    QTest::newRow("unit separator in a text") << "夏\x1f装"
                                              << "onsale"
                                              << "instock"
                                              << "销售中"
                                              << "已下架";
    // A text used as a format string would lose or replace these signs; the title must come
    // through unchanged.
    QTest::newRow("format signs in a text") << "100%纯棉 %s%d"
                                            << "onsale"
                                            << "instock"
                                            << "销售中"
                                            << "已下架";
    // Blanks, tabs and line breaks around a status word are ignored.
    QTest::newRow("status words with blanks") << "夏装"
                                              << " onsale\t"
                                              << "\ninstock "
                                              << "销售中"
                                              << "已下架";
    // Status words are matched with their letter case, so ONSALE is not on sale. An unknown word
    // counts as delisted on the target side and gives an empty text on the source side.
    QTest::newRow("other words") << "夏装"
                                 << "ONSALE"
                                 << "sold"
                                 << "已下架"
                                 << "";
}

void CompareMatchingTest::rowCarriesEveryPosition() {
    QFETCH(QString, title);
    QFETCH(QString, targetStatus);
    QFETCH(QString, sourceStatus);
    QFETCH(QString, targetText);
    QFETCH(QString, sourceText);
    Item i = item("A1", "红", "M", "A1-M", "K1");
    i.num = 3, i.price = 12.5, i.title = title, i.status = targetStatus;
    const qint64 id = addTarget(i);
    // Sets two columns that addTarget leaves out. It has no where clause, which is fine only
    // because the table holds this single row.
    runSql(appDb(), "update TB_Object set sku_properties='1627207:28320',is_fenxiao=1");
    // Quantity, price and status change for the source row, so target and source positions that
    // were swapped would show up in the comparison.
    i.num = 6, i.price = 9.9, i.status = sourceStatus;
    addSource(i);
    const RefreshResult r = run(settings());
    QCOMPARE(r.rows.size(), size_t(1));
    const ComparisonRow& row = r.rows[0];
    // The caption goes first, then the positions from 0 up. Comparing them as one list catches a
    // shifted or missing position as well as a wrong text.
    QStringList texts{row.caption()};
    for (int p = 0; p < ComparisonRow::kPositions; ++p)
        texts << row.text(p);
    // The order is fixed: target before source for quantity and for price, and the id from
    // addTarget at the end. The expected list has 17 texts after the caption, so a new position
    // must be added here too.
    QCOMPARE(texts, (QStringList{kUser, title, "A1", "红", "M", "3", "6", "12.5", "9.9", "A1-M",
                                 "520000000001", "4000000001", targetText, "1627207:28320", "K1", "",
                                 sourceText, QString::number(id)}));
    // The icon number follows the is_fenxiao value of 1 set above.
    QCOMPARE(row.icon(), 1);
    // Checked because the source's 6 differs from the target's 3.
    QVERIFY(row.checked());
}

// The generated main creates a core application without a GUI, which is enough because the refresh
// needs no window.
QTEST_GUILESS_MAIN(CompareMatchingTest)
#include "tst_compare_matching.moc"
