// The comparison list's model: the compact row record, header sorting (numbers of any length
// by value), check marks, writing back and removing rows, red text, selection through a sort.
#include "comparison/ComparisonModel.h"
#include "comparison/ListSorting.h"

#include <QItemSelectionModel>
#include <QSignalSpy>
#include <QTest>

namespace {
// A row whose texts are "<position>:<tag>" unless given; numbers and statuses only where given.
ComparisonRow makeRow(const QString& tag, qint64 id, const QMap<int, QString>& texts = {}) {
    // Slot p + 1 holds position p: the caption at -1 goes to slot 0 and position 15 to slot 16.
    // The key is no part of the array; it comes in as id and reads back as the text of position
    // 16.
    std::array<QString, 17> all;
    for (int p = ComparisonRow::kCaption; p < 16; ++p)
        all[size_t(p + 1)] = texts.contains(p) ? texts[p] : QStringLiteral("%1:%2").arg(p).arg(tag);
    return ComparisonRow::fromTexts(all, id);
}

// Tags count from 0 and keys from 1, so a row's key minus one is its place before any sort or
// removal.
std::vector<ComparisonRow> rowsWith(int position, const QStringList& values) {
    std::vector<ComparisonRow> rows;
    for (int i = 0; i < values.size(); ++i)
        rows.push_back(makeRow(QString::number(i), i + 1, {{position, values[i]}}));
    return rows;
}

// Reads in the model's current row order, so the result shows what a sort or a removal did.
QStringList textsAt(const ComparisonModel& m, int position) {
    QStringList out;
    for (int r = 0; r < m.rowCount(); ++r)
        out << m.text(r, position);
    return out;
}
} // namespace

// Qt Test runs each private slot as a test, and a slot ending in _data first fills the table for
// the slot it is named after. Tests build what they need locally and share no state, so their
// order does not matter.
class CompareModelTest : public QObject {
    Q_OBJECT
private slots:
    void rowKeepsEveryPosition();
    void compareTexts_data();
    void compareTexts();
    void sortsColumnsByValue_data();
    void sortsColumnsByValue();
    void sortIsStableAndSelectionFollows();
    void checkMarks();
    void rowWithSeveralSourcesTakesNoCheck();
    void writeBackAndRedText();
    void removeRows();
    void totalsAndMemory();
};

// Reads one row back position by position, then edits texts in the middle, then tries values that
// the typed positions must refuse. The steps build on each other: the last checks still expect the
// check mark, icon and numbers set earlier.
void CompareModelTest::rowKeepsEveryPosition() {
    ComparisonRow row = makeRow("x", 4200000000123LL,
                                {{ComparisonRow::Title, "夏装'A"},
                                 {ComparisonRow::TargetQuantity, "3"},
                                 {ComparisonRow::SourceQuantity, "-2"},
                                 {ComparisonRow::TargetPrice, "12.50"},
                                 {ComparisonRow::SourcePrice, "0.35"},
                                 {ComparisonRow::Status, "已下架"},
                                 {ComparisonRow::Unnamed, ""},
                                 {ComparisonRow::SourceStatus, "销售中"}});
    QStringList texts{row.caption()};
    for (int p = 0; p < ComparisonRow::kPositions; ++p)
        texts << row.text(p);
    // A price does not keep its spelling, so "12.50" returns as "12.5", while the negative
    // quantity keeps its sign. The last entry is the key, at position 16.
    QCOMPARE(texts, (QStringList{"-1:x", "夏装'A", "1:x", "2:x", "3:x", "3", "-2", "12.5", "0.35", "8:x",
                                 "9:x", "10:x", "已下架", "12:x", "13:x", "", "销售中", "4200000000123"}));
    // One past the last position gives an empty text, not a failure.
    QCOMPARE(row.text(17), QString());

    // A longer and a shorter text in the middle leave the neighbours as they were.
    row.setChecked(true);
    // The check mark and icon are set before the text edits, so that the checks after them prove
    // that moving texts about leaves both alone.
    row.setIcon(1);
    QVERIFY(row.setText(ComparisonRow::Color, QStringLiteral("深蓝色/加长款")));
    // Emptying a text must not merge it with its neighbours or shift the positions behind it.
    QVERIFY(row.setText(ComparisonRow::OuterId, QString()));
    QCOMPARE(row.text(ComparisonRow::Color), QStringLiteral("深蓝色/加长款"));
    QCOMPARE(row.text(ComparisonRow::OuterId), QString());
    QCOMPARE(row.text(ComparisonRow::Sku), QStringLiteral("3:x"));
    QCOMPARE(row.text(ComparisonRow::OldCode), QStringLiteral("13:x"));
    QCOMPARE(row.caption(), QStringLiteral("-1:x"));
    // The separating character and characters of four UTF-8 bytes inside a text.
    const QString odd = QStringLiteral("a\x1f😀b");
    QVERIFY(row.setText(ComparisonRow::SkuProperties, odd));
    QCOMPARE(row.text(ComparisonRow::SkuProperties), odd);
    QCOMPARE(row.text(ComparisonRow::SkuId), QStringLiteral("10:x"));
    QCOMPARE(row.text(ComparisonRow::OldCode), QStringLiteral("13:x"));
    QVERIFY(row.checked());
    QCOMPARE(row.icon(), 1);

    // Numbers and statuses take only what they can hold.
    QVERIFY(row.setText(ComparisonRow::TargetQuantity, QStringLiteral("123456789012")));
    // Twelve digits do not fit in 32 bits, and the quantity must come back digit for digit.
    QCOMPARE(row.text(ComparisonRow::TargetQuantity), QStringLiteral("123456789012"));
    // A refused text returns false and must leave the old value standing, which the comparisons
    // below confirm.
    QVERIFY(!row.setText(ComparisonRow::TargetQuantity, QStringLiteral("12a")));
    QVERIFY(!row.setText(ComparisonRow::TargetPrice, QStringLiteral("abc")));
    // The row takes the displayed words, such as "已下架", not the word "onsale" that the store's
    // tables use.
    QVERIFY(!row.setText(ComparisonRow::Status, QStringLiteral("onsale")));
    QVERIFY(!row.setText(ComparisonRow::Unnamed, QStringLiteral("x")));
    QCOMPARE(row.text(ComparisonRow::TargetQuantity), QStringLiteral("123456789012"));
    QCOMPARE(row.text(ComparisonRow::TargetPrice), QStringLiteral("12.5"));
    QCOMPARE(row.uniqid(), 4200000000123LL);
}

// The expected value is exactly -1, 0 or 1, the sign of a against b. The test also tries each pair
// the other way round, so one direction per case is enough.
void CompareModelTest::compareTexts_data() {
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("b");
    QTest::addColumn<int>("expected");
    QTest::newRow("9 before 10") << "9"
                                 << "10" << -1;
    // Equal by value although the lengths differ, so digits cannot simply be counted before
    // leading zeros are dropped.
    QTest::newRow("leading zeros") << "007"
                                   << "7" << 0;
    // 4294967296 is 2 to the power 32; cut to 32 bits it would become 0 and sort below its
    // neighbour.
    QTest::newRow("beyond 32 bits") << "4294967296"
                                    << "4294967295" << 1;
    // Twenty-one digits exceed 64 bits, and as doubles the two would be equal. Only a comparison
    // digit by digit tells them apart.
    QTest::newRow("item ids") << "520000000000000000001"
                              << "520000000000000000002" << -1;
    QTest::newRow("longer id is larger") << "99999999999"
                                         << "100000000000" << -1;
    // Fractions compare place by place: 5 tenths beat 2 tenths, although 25 is more than 5 as a
    // whole number.
    QTest::newRow("decimals") << "1.5"
                              << "1.25" << 1;
    QTest::newRow("trailing zeros") << "12.50"
                                    << "12.5" << 0;
    // As text "19.9" would be the larger, since 9 follows 2 in the second place.
    QTest::newRow("prices") << "19.9"
                            << "120" << -1;
    // With case counted, "abc" would come after "ABD", because capitals have the lower codes.
    QTest::newRow("text without case") << "abc"
                                       << "ABD" << -1;
    QTest::newRow("same text other case") << "Abc"
                                          << "aBC" << 0;
    QTest::newRow("negative is text") << "-5"
                                      << "3" << -1;
    // One side is no number, so both compare as text and "1" comes before "9". Reading the leading
    // digits as 10 and 9 would turn the result round.
    QTest::newRow("number against text") << "10"
                                         << "9a" << -1;
    QTest::newRow("empty before number") << ""
                                         << "0" << -1;
}

// Swapping the arguments must flip the sign and keep a zero at zero; a sort relies on that to get
// a consistent order.
void CompareModelTest::compareTexts() {
    QFETCH(QString, a);
    QFETCH(QString, b);
    QFETCH(int, expected);
    QCOMPARE(CompareListTexts(a, b), expected);
    QCOMPARE(CompareListTexts(b, a), -expected);
}

// Only the descending order is listed; the test gets the ascending one by reversing it.
void CompareModelTest::sortsColumnsByValue_data() {
    QTest::addColumn<int>("position");
    QTest::addColumn<QStringList>("values");
    QTest::addColumn<QStringList>("descending");
    // By text the descending order would be 9, 2, 100, 10.
    QTest::newRow("数量") << int(ComparisonRow::TargetQuantity) << QStringList{"9", "10", "2", "100"}
                          << QStringList{"100", "10", "9", "2"};
    QTest::newRow("商品数字ID") << int(ComparisonRow::NumIid)
                                << QStringList{"5200000000", "620000000000", "4294967297", "4294967296"}
                                << QStringList{"620000000000", "5200000000", "4294967297", "4294967296"};
    QTest::newRow("价格") << int(ComparisonRow::TargetPrice) << QStringList{"19.9", "120", "9.95", "0"}
                          << QStringList{"120", "19.9", "9.95", "0"};
    // A negative number is not a decimal text: it sorts as text, before the digits.
    QTest::newRow("源数量 with negatives")
        << int(ComparisonRow::SourceQuantity) << QStringList{"-5", "3", "10", "-12"}
        << QStringList{"10", "3", "-5", "-12"};
    QTest::newRow("宝贝名称") << int(ComparisonRow::Title) << QStringList{"b", "A", "c"}
                              << QStringList{"c", "b", "A"};
}

void CompareModelTest::sortsColumnsByValue() {
    QFETCH(int, position);
    QFETCH(QStringList, values);
    QFETCH(QStringList, descending);
    ComparisonModel m;
    m.setRows(rowsWith(position, values));
    // Column 0 shows the caption, so every position sits one column further right. The next line
    // checks this mapping before the sorts depend on it.
    const int column = position + 1;
    QCOMPARE(ComparisonModel::positionOfColumn(column), position);
    m.sort(column, Qt::DescendingOrder);
    QCOMPARE(textsAt(m, position), descending);
    QStringList ascending = descending;
    // Reversing is right only while no two values of a case compare equal yet read differently, as
    // "A" and "a" would: a stable sort keeps such a pair in its old order both ways.
    std::reverse(ascending.begin(), ascending.end());
    m.sort(column, Qt::AscendingOrder);
    QCOMPARE(textsAt(m, position), ascending);
}

void CompareModelTest::sortIsStableAndSelectionFollows() {
    ComparisonModel m;
    m.setRows(rowsWith(ComparisonRow::TargetQuantity, {"5", "1", "5", "3", "5"}));
    // A selection model holds persistent indexes, so the selection follows its row only if the
    // model updates those indexes when it sorts.
    QItemSelectionModel selection(&m);
    selection.select(m.index(3, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows); // the "3"
    m.setChecked(1, true);                                                                    // the "1"
    m.sort(ComparisonRow::TargetQuantity + 1, Qt::DescendingOrder);
    // Equal values keep their order: ids 1, 3, 5 were the fives.
    QStringList ids;
    for (int r = 0; r < m.rowCount(); ++r)
        ids << m.text(r, ComparisonRow::Uniqid);
    // The quantities 5, 1, 5, 3, 5 carry keys 1 to 5. Descending gives the fives 1, 3, 5 in their
    // old order, then key 4 with the 3 and key 2 with the 1.
    QCOMPARE(ids, (QStringList{"1", "3", "5", "4", "2"}));
    QCOMPARE(selection.selectedRows().size(), 1);
    QCOMPARE(selection.selectedRows().first().row(), 3);
    // The check mark belongs to the row and not to its place: the "1" was checked at row 1 and is
    // now at row 4.
    QCOMPARE(m.checkedRows(), QList<int>{4});
}

// Sets check marks through the item interface that a view uses and through the model's own
// methods; both must work on the same marks.
void CompareModelTest::checkMarks() {
    ComparisonModel m;
    m.setRows(rowsWith(0, {"a", "b", "c", "d"}));
    // -1 stands for no checked row.
    QCOMPARE(m.firstCheckedRow(), -1);
    QVERIFY(m.setData(m.index(2, 0), Qt::Checked, Qt::CheckStateRole));
    QCOMPARE(m.data(m.index(2, 0), Qt::CheckStateRole).toInt(), int(Qt::Checked));
    // The check box belongs to column 0; the title column next to it must not offer one.
    QVERIFY(!(m.flags(m.index(2, 1)) & Qt::ItemIsUserCheckable));
    QVERIFY(m.flags(m.index(2, 0)) & Qt::ItemIsUserCheckable);
    QCOMPARE(m.firstCheckedRow(), 2);
    m.setRowsChecked({0, 3}, true);
    // Row 2 keeps its mark from setData(), as setRowsChecked() touches only the rows it is given.
    // The result is in ascending order.
    QCOMPARE(m.checkedRows(), (QList<int>{0, 2, 3}));
    m.uncheck(0);
    QCOMPARE(m.firstCheckedRow(), 2);
    m.setAllChecked(true);
    QCOMPARE(m.checkedRows().size(), 4);
    m.setAllChecked(false);
    QVERIFY(m.checkedRows().isEmpty());
}

// Every way of checking leaves a row paired with several sources unchecked; the others check.
void CompareModelTest::rowWithSeveralSourcesTakesNoCheck() {
    ComparisonModel m;
    std::vector<ComparisonRow> rows = rowsWith(ComparisonRow::Title, {"a", "b", "c"});
    // The flag is set on the record before the model takes over the rows.
    rows[1].setSeveralSources(true);
    m.setRows(std::move(rows));
    // Gives one digit per row, so "101" means the outer two are checked and the middle one is not.
    const auto checks = [&m] {
        return QString::number(m.isChecked(0)) + QString::number(m.isChecked(1)) + QString::number(m.isChecked(2));
    };
    QVERIFY(!(m.flags(m.index(1, 0)) & Qt::ItemIsUserCheckable));
    QVERIFY(m.flags(m.index(0, 0)) & Qt::ItemIsUserCheckable);
    // Either answer will do: setData() may refuse, or accept and change nothing, as long as the
    // row stays unchecked.
    QVERIFY(!m.setData(m.index(1, 0), Qt::Checked, Qt::CheckStateRole) || !m.isChecked(1));
    m.setChecked(1, true);
    QCOMPARE(checks(), QStringLiteral("000"));
    m.setRowsChecked({0, 1, 2}, true);
    QCOMPARE(checks(), QStringLiteral("101"));
    // Clearing first makes sure the marks that follow come from setAllChecked(true) and are not
    // left from the call before.
    m.setAllChecked(false);
    m.setAllChecked(true);
    QCOMPARE(checks(), QStringLiteral("101"));
    QCOMPARE(m.checkedRows(), (QList<int>{0, 2}));
    QVERIFY(m.row(1).hasSeveralSources());
}

void CompareModelTest::writeBackAndRedText() {
    ComparisonModel m;
    std::vector<ComparisonRow> rows;
    rows.push_back(makeRow("a", 1,
                           {{ComparisonRow::TargetQuantity, "3"},
                            {ComparisonRow::SourceQuantity, "8"},
                            {ComparisonRow::TargetPrice, "10"},
                            {ComparisonRow::SourcePrice, "10"}}));
    m.setRows(std::move(rows));
    // With both switches off the quantities decide: 3 against 8 is red, although both prices are
    // 10.
    m.setRedRule(false, false);
    QVERIFY(m.isRedRow(0));
    // Attached after the rows are loaded, so it counts only the write, which must announce itself
    // exactly once.
    QSignalSpy changed(&m, &QAbstractItemModel::dataChanged);
    m.setTargetQuantity(0, QStringLiteral("8"));
    QCOMPARE(changed.size(), 1);
    QVERIFY(!m.isRedRow(0));
    QCOMPARE(m.data(m.index(0, ComparisonRow::TargetQuantity + 1)).toString(), QStringLiteral("8"));
    // With the custom price list the prices decide.
    m.setRedRule(false, true);
    QVERIFY(!m.isRedRow(0));
    m.setTargetPrice(0, QStringLiteral("12.5"));
    QVERIFY(m.isRedRow(0));
    // In incremental mode a checked row is red.
    m.setRedRule(true, false);
    // The prices still differ, 12.5 against 10, but in this mode an unchecked row is not red.
    QVERIFY(!m.isRedRow(0));
    m.setChecked(0, true);
    QVERIFY(m.isRedRow(0));
}

void CompareModelTest::removeRows() {
    ComparisonModel m;
    m.setRows(rowsWith(0, {"a", "b", "c", "d", "e", "f"}));
    QSignalSpy removed(&m, &QAbstractItemModel::rowsRemoved);
    // The numbers come unsorted, with 4 twice, and all refer to the list as it was before the
    // call. So b, c and e go, and the duplicate must not take a further row.
    m.removeRowsAt({4, 1, 2, 4});
    QCOMPARE(textsAt(m, 0), (QStringList{"a", "d", "f"}));
    QCOMPARE(removed.size(), 2); // the run 1..2 and row 4
    m.removeRowsAt({0, 1, 2});
    QCOMPARE(m.rowCount(), 0);

    // Many scattered rows go in one pass: every other row of 100 (50 runs), plus numbers that
    // are no rows. The others stay, in order, and a view hears one reset.
    QStringList values;
    for (int i = 0; i < 100; ++i)
        values << QString::number(i);
    m.setRows(rowsWith(0, values));
    // Created after setRows(), so that only a reset caused by the removal counts. Clearing the
    // other spy likewise drops the signals of the removals above.
    QSignalSpy reset(&m, &QAbstractItemModel::modelReset);
    removed.clear();
    // -1 and 100 lie just outside the list, and 7 comes again in the loop below.
    QList<int> odd{-1, 100, 7};
    for (int i = 1; i < 100; i += 2)
        odd << i;
    m.removeRowsAt(odd);
    QStringList even;
    for (int i = 0; i < 100; i += 2)
        even << QString::number(i);
    QCOMPARE(textsAt(m, 0), even);
    QCOMPARE(reset.size(), 1);
    // A reset replaces the row signals: a view must not hear about the same removal twice.
    QCOMPARE(removed.size(), 0);
    QCOMPARE(m.row(1).uniqid(), 3); // the rows themselves moved, not only their texts
}

void CompareModelTest::totalsAndMemory() {
    ComparisonModel m;
    std::vector<ComparisonRow> rows;
    for (int i = 0; i < 1000; ++i) {
        // The source quantity is the target quantity plus i % 2, so exactly the odd rows differ,
        // 500 of 1000.
        rows.push_back(makeRow(QString::number(i), i,
                               {{ComparisonRow::TargetQuantity, QString::number(i % 7)},
                                {ComparisonRow::SourceQuantity, QString::number(i % 7 + i % 2)}}));
    }
    m.setRows(std::move(rows));
    QCOMPARE(m.differingQuantityCount(), 500);
    // Short texts: the record and its buffer, well under a kilobyte a row.
    QVERIFY(m.memoryBytes() > 1000 * qsizetype(sizeof(ComparisonRow) + 100));
    // The bounds are at least the record plus 100 bytes of texts per row, and less than 600 bytes
    // per row in all.
    QVERIFY(m.memoryBytes() < 1000 * 600);
    QCOMPARE(ComparisonModel::columnCaptions().size(), ComparisonModel::kColumnCount);
    // Column 5 is position 4, the target quantity, because the caption takes column 0.
    QCOMPARE(m.headerData(5, Qt::Horizontal).toString(), QStringLiteral("数量"));
}

// The model and the selection model need no windows, so this main creates only a core application.
// The generated moc source is included below because the Q_OBJECT class is defined in this file
// and must be known first.
QTEST_GUILESS_MAIN(CompareModelTest)
#include "tst_compare_model.moc"
