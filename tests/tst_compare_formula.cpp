// The quantity and price formulas: rounding of exact halves, negative results, the price
// rounding choices, and the stored forms of parameters 30 and 31.
#include "comparison/Formula.h"

#include <QTest>

// Checks the quantity and price formulas, the text form in which their settings are stored, and
// the plain printing of money values. Qt Test runs a slot once per row of the matching _data slot;
// the slot fetches the columns by name, builds a formula from them and compares the text it
// returns. The two enums are registered as metatypes so that they can be table columns. The tests
// share no state, so their order does not matter.
Q_DECLARE_METATYPE(QuantityRounding)
Q_DECLARE_METATYPE(PriceRounding)

class CompareFormulaTest : public QObject {
    Q_OBJECT
private slots:
    void quantity_data();
    void quantity();
    void price_data();
    void price();
    void offLeavesTheSourceTextAlone();
    void storedText();
    void readStoredQuantity_data();
    void readStoredQuantity();
    void readStoredPrice_data();
    void readStoredPrice();
    void moneyText_data();
    void moneyText();
};

// The expected values follow round-half-to-even. The row for 3.5 would also pass with halves
// rounded up; the rows for 2.5 and 4.5 tell the two rules apart, as rounding up would give 3 and
// 5.
void CompareFormulaTest::quantity_data() {
    QTest::addColumn<QString>("source");
    QTest::addColumn<double>("multiplier");
    QTest::addColumn<int>("addend");
    QTest::addColumn<QuantityRounding>("rounding");
    QTest::addColumn<QString>("expected");
    const auto R = QuantityRounding::Round;
    const auto T = QuantityRounding::Truncate;
    QTest::newRow("7 × 0.5 = 3.5 rounds up to even 4") << "7" << 0.5 << 0 << R << "4";
    QTest::newRow("5 × 0.5 = 2.5 rounds down to even 2") << "5" << 0.5 << 0 << R << "2";
    QTest::newRow("7 × 0.5 truncated") << "7" << 0.5 << 0 << T << "3";
    QTest::newRow("5 × 0.5 truncated") << "5" << 0.5 << 0 << T << "2";
    QTest::newRow("10 × 0.15 = 1.5 exactly") << "10" << 0.15 << 0 << R << "2";
    QTest::newRow("30 × 0.15 = 4.5 exactly") << "30" << 0.15 << 0 << R << "4";
    QTest::newRow("3 × 0.7 = 2.1") << "3" << 0.7 << 0 << R << "2";
    // 2 × 1 − 5 is −3, and an enabled formula holds a negative result at 0.
    QTest::newRow("2 + (−5) below 0") << "2" << 1.0 << -5 << R << "0";
    QTest::newRow("negative source") << "-4" << 1.0 << 0 << T << "0";
    QTest::newRow("addend only") << "0" << 1.0 << 12 << R << "12";
    // 3000000000 is beyond a signed 32-bit integer, whose maximum is 2147483647, so the result has
    // to be carried in something wider.
    QTest::newRow("large quantity") << "2000000000" << 1.5 << 0 << R << "3000000000";
}

void CompareFormulaTest::quantity() {
    QFETCH(QString, source);
    QFETCH(double, multiplier);
    QFETCH(int, addend);
    QFETCH(QuantityRounding, rounding);
    QFETCH(QString, expected);
    // The braces fill the fields in declaration order: enabled, multiplier, addend, rounding.
    const QuantityFormula f{true, multiplier, addend, rounding};
    QCOMPARE(f.apply(source), expected);
}

void CompareFormulaTest::price_data() {
    QTest::addColumn<QString>("source");
    QTest::addColumn<double>("multiplier");
    QTest::addColumn<double>("addend");
    QTest::addColumn<PriceRounding>("rounding");
    QTest::addColumn<QString>("expected");
    const auto N = PriceRounding::None;
    const auto R = PriceRounding::Round;
    const auto T = PriceRounding::Truncate;
    // The product is 21.989. Without whole-number rounding it still goes to two decimals, 21.99;
    // the other two choices turn the same product into 22 and 21.
    QTest::newRow("19.99 × 1.1 无") << "19.99" << 1.1 << 0.0 << N << "21.99";
    QTest::newRow("19.99 × 1.1 取整") << "19.99" << 1.1 << 0.0 << R << "22";
    QTest::newRow("19.99 × 1.1 抹零") << "19.99" << 1.1 << 0.0 << T << "21";
    // 1.015 as a double lies slightly below the half, so rounding the bare binary value would give
    // 1.01. The decimal reading has 101.5 hundredths, which go to the even 102.
    QTest::newRow("half a hundredth up to even") << "1.015" << 1.0 << 0.0 << N << "1.02";
    QTest::newRow("half a hundredth down to even") << "1.025" << 1.0 << 0.0 << N << "1.02";
    // 12 × 1.5 + 0.5 = 18.5: the addend goes in before the rounding, or the result would be 18.5
    // and not a whole number.
    QTest::newRow("18.5 rounds to even 18") << "12" << 1.5 << 0.5 << R << "18";
    QTest::newRow("19.5 rounds to even 20") << "13" << 1.5 << 0.0 << R << "20";
    QTest::newRow("shortest form") << "10" << 1.25 << 0.0 << N << "12.5";
    QTest::newRow("small value") << "0.5" << 0.7 << 0.0 << N << "0.35";
    QTest::newRow("below 0 becomes 0") << "10" << 1.0 << -20.0 << N << "0";
    QTest::newRow("addend with cents") << "9.9" << 1.0 << 0.15 << N << "10.05";
}

void CompareFormulaTest::price() {
    QFETCH(QString, source);
    QFETCH(double, multiplier);
    QFETCH(double, addend);
    QFETCH(PriceRounding, rounding);
    QFETCH(QString, expected);
    const PriceFormula f{true, multiplier, addend, rounding};
    QCOMPARE(f.apply(source), expected);
}

// A disabled formula hands back the source text as it is: −7 is not held at 0, and the multiplier,
// addend and rounding have no effect.
void CompareFormulaTest::offLeavesTheSourceTextAlone() {
    QCOMPARE((QuantityFormula{false, 0.5, 3, QuantityRounding::Round}).apply("-7"), QStringLiteral("-7"));
    QCOMPARE((PriceFormula{false, 2.0, 1.0, PriceRounding::Round}).apply("19.99"), QStringLiteral("19.99"));
}

// The fields are the on flag, the multiplier with two decimals, the addend, then one flag per
// rounding choice, of which exactly one is 1. Quantities have two such flags (round, truncate) and
// a whole addend; prices have three (none, round, truncate) and an addend with two decimals.
void CompareFormulaTest::storedText() {
    QCOMPARE(QuantityFormula().storedText(), QStringLiteral("0;1.00;0;1;0"));
    QCOMPARE(PriceFormula().storedText(), QStringLiteral("0;1.00;0.00;1;0;0"));
    QCOMPARE((QuantityFormula{true, 0.5, -3, QuantityRounding::Truncate}).storedText(),
             QStringLiteral("1;0.50;-3;0;1"));
    QCOMPARE((PriceFormula{true, 1.1, 2.5, PriceRounding::Round}).storedText(),
             QStringLiteral("1;1.10;2.50;0;1;0"));
    QCOMPARE((PriceFormula{false, 1, 0, PriceRounding::Truncate}).storedText(),
             QStringLiteral("0;1.00;0.00;0;0;1"));
    // What is written reads back as it was.
    const QuantityFormula q{true, 0.75, 4, QuantityRounding::Truncate};
    // The formula read into starts with the defaults, and q differs from them in each field, so a
    // field that the reader skipped would fail the comparison. The price pair below works the same
    // way.
    QuantityFormula qBack;
    readStoredQuantityFormula(q.storedText(), qBack);
    QCOMPARE(qBack, q);
    const PriceFormula p{true, 1.2, -0.5, PriceRounding::Round};
    PriceFormula pBack;
    readStoredPriceFormula(p.storedText(), pBack);
    QCOMPARE(pBack, p);
}

// Where a row expects 3.0 and 7, the stored text gave no usable number and the values set before
// reading must survive. The rounding has no such fallback: anything but 1 in the round flag, even
// a missing field, gives Truncate.
void CompareFormulaTest::readStoredQuantity_data() {
    QTest::addColumn<QString>("stored");
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<double>("multiplier");
    QTest::addColumn<int>("addend");
    QTest::addColumn<QuantityRounding>("rounding");
    QTest::newRow("default row") << "0;1;0;1;0" << false << 1.0 << 0 << QuantityRounding::Round;
    QTest::newRow("on, truncate") << "1;0.50;2;0;1" << true << 0.5 << 2 << QuantityRounding::Truncate;
    QTest::newRow("round flag not 1 means truncate")
        << "1;2;0;;" << true << 2.0 << 0 << QuantityRounding::Truncate;
    QTest::newRow("a number that is not one keeps the box")
        << "1;x;y;1;0" << true << 3.0 << 7 << QuantityRounding::Round;
    // Only the on flag is present. Multiplier and addend stay at 3.0 and 7, but the rounding
    // changes from the preset Round to Truncate.
    QTest::newRow("short value") << "1" << true << 3.0 << 7 << QuantityRounding::Truncate;
}

void CompareFormulaTest::readStoredQuantity() {
    QFETCH(QString, stored);
    QFETCH(bool, enabled);
    QFETCH(double, multiplier);
    QFETCH(int, addend);
    QFETCH(QuantityRounding, rounding);
    QuantityFormula f{false, 3.0, 7, QuantityRounding::Round}; // what the boxes held before
    readStoredQuantityFormula(stored, f);
    QCOMPARE(f, (QuantityFormula{enabled, multiplier, addend, rounding}));
}

// The last three fields are the flags for none, round and truncate. The first of them is decisive
// when set, and Truncate is the result when no flag is set.
void CompareFormulaTest::readStoredPrice_data() {
    QTest::addColumn<QString>("stored");
    QTest::addColumn<PriceRounding>("rounding");
    QTest::addColumn<double>("addend");
    QTest::newRow("无") << "1;1;0.5;1;0;0" << PriceRounding::None << 0.5;
    QTest::newRow("取整") << "1;1;0;0;1;0" << PriceRounding::Round << 0.0;
    QTest::newRow("抹零") << "1;1;0;0;0;1" << PriceRounding::Truncate << 0.0;
    QTest::newRow("无 wins over the others") << "1;1;0;1;1;1" << PriceRounding::None << 0.0;
    QTest::newRow("no flag set") << "1;1;-2;0;0;0" << PriceRounding::Truncate << -2.0;
}

void CompareFormulaTest::readStoredPrice() {
    QFETCH(QString, stored);
    QFETCH(PriceRounding, rounding);
    QFETCH(double, addend);
    // Starts from the defaults, where the formula is off. The rows all store 1 in the first field,
    // so the check of enabled proves that it was read.
    PriceFormula f;
    readStoredPriceFormula(stored, f);
    QVERIFY(f.enabled);
    QCOMPARE(f.rounding, rounding);
    QCOMPARE(f.addend, addend);
}

// Up to four decimals survive here, unlike the result of a price formula, which goes to two.
// Trailing zeros, a minus sign on zero, exponents and the tail of 0.1 + 0.2 (0.30000000000000004)
// must not show.
void CompareFormulaTest::moneyText_data() {
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("expected");
    QTest::newRow("whole") << 12.0 << "12";
    QTest::newRow("one place") << 12.5 << "12.5";
    QTest::newRow("two places") << 0.35 << "0.35";
    QTest::newRow("four places") << 19.9999 << "19.9999";
    QTest::newRow("binary noise") << 0.1 + 0.2 << "0.3";
    QTest::newRow("zero") << 0.0 << "0";
    QTest::newRow("negative zero") << -0.0 << "0";
    QTest::newRow("large") << 123456789.5 << "123456789.5";
}

void CompareFormulaTest::moneyText() {
    QFETCH(double, value);
    QFETCH(QString, expected);
    // The leading :: is needed because the test slot of the same name hides the free function
    // inside the class.
    QCOMPARE(::moneyText(value), expected);
}

QTEST_GUILESS_MAIN(CompareFormulaTest)
#include "tst_compare_formula.moc"
