/*
 * Checks the text helper functions against fixed inputs, mostly through QtTest data tables. A
 * method ending in _data fills the rows, and the method of the same name without that ending runs
 * once for each row and fetches the columns by name, so names and types must agree in both. The
 * rows share no state and can run in any order or alone. Many of them pin down edge cases, such as
 * empty text, missing markers and separators at either end.
 */
#include "common/TextHelpers.h"

#include <QTest>

class TextHelpersTest : public QObject {
    Q_OBJECT
private slots:
    void extractBetween_data();
    void extractBetween();
    void splitText_data();
    void splitText();
    void splitSimple();
    void countOccurrences_data();
    void countOccurrences();
    void nthCharPosition_data();
    void nthCharPosition();
    void quoteSql_data();
    void quoteSql();
    void isDecimalText_data();
    void isDecimalText();
    void enterAsTab();
};

// A missing marker and an empty value both give an empty string, so a caller cannot tell them
// apart by the result.
void TextHelpersTest::extractBetween_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("end");
    QTest::addColumn<QString>("expected");
    QTest::newRow("plain") << "<num>=12\r<price>=3" << "<num>=" << "\r" << "12";
    QTest::newRow("first start marker wins") << "a=1;a=2;" << "a=" << ";" << "1";
    QTest::newRow("no start marker") << "abc" << "x" << "c" << "";
    // The end marker is searched for only behind the start marker: the "c" at the beginning does
    // not count, and none follows "a=".
    QTest::newRow("no end marker after start") << "c..a=1" << "a=" << "c" << "";
    QTest::newRow("end marker only before start") << ";a=1" << "a=" << ";" << "";
    // An empty marker stands for the matching edge of the text, not for a failed search.
    QTest::newRow("empty start is beginning") << "abc;def" << "" << ";" << "abc";
    QTest::newRow("empty end is end of text") << "x=tail" << "x=" << "" << "tail";
    QTest::newRow("empty value") << "<a>=\r" << "<a>=" << "\r" << "";
    QTest::newRow("chinese") << "top_session=会话&x" << "top_session=" << "&" << "会话";
}

void TextHelpersTest::extractBetween() {
    QFETCH(QString, text);
    QFETCH(QString, start);
    QFETCH(QString, end);
    QFETCH(QString, expected);
    QCOMPARE(ExtractBetween(text, start, end), expected);
}

// The maximum counts the cuts, not the pieces: 2 turns "a,b,c,d" into three pieces, the last being
// the uncut rest "c,d". Zero means no limit.
void TextHelpersTest::splitText_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("separator");
    QTest::addColumn<int>("maximum");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("no separator") << "abc" << "--" << 0 << QStringList{"abc"};
    QTest::newRow("ends in separator") << "a--b--" << "--" << 0 << QStringList{"a", "b", ""};
    QTest::newRow("begins with separator") << "--a" << "--" << 0 << QStringList{"", "a"};
    QTest::newRow("maximum keeps rest") << "a,b,c,d" << "," << 2 << QStringList{"a", "b", "c,d"};
    QTest::newRow("maximum above count") << "a,b" << "," << 99999 << QStringList{"a", "b"};
    // Empty text still gives one empty piece, so code that reads the first piece finds one.
    QTest::newRow("empty text") << "" << "," << 0 << QStringList{""};
    QTest::newRow("multi-line separator") << "x\r\n====\r\ny" << "\r\n====\r\n" << 99999 << QStringList{"x", "y"};
}

void TextHelpersTest::splitText() {
    QFETCH(QString, text);
    QFETCH(QString, separator);
    QFETCH(int, maximum);
    QFETCH(QStringList, expected);
    QCOMPARE(SplitText(text, separator, maximum), expected);
}

void TextHelpersTest::splitSimple() {
    // Empty pieces between and after separators are kept, so five come back. The extra parentheses
    // keep the macro from splitting the braced list at its commas.
    QCOMPARE(SplitSimple("a;b;;c;", u';'), (QStringList{"a", "b", "", "c", ""}));
    QCOMPARE(SplitSimple("abc", u';'), QStringList{"abc"});
}

// Matches may overlap: "aa" is found in "aaa" at index 0 and again at index 1. A search that jumps
// past each match would count 1.
void TextHelpersTest::countOccurrences_data() {
    QTest::addColumn<QString>("sub");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("expected");
    QTest::newRow("overlapping") << "aa" << "aaa" << 2;
    QTest::newRow("none") << "x" << "aaa" << 0;
    QTest::newRow("separate") << "ab" << "abcab" << 2;
    QTest::newRow("chinese") << "颜色" << "颜色分类:颜色" << 2;
}

void TextHelpersTest::countOccurrences() {
    QFETCH(QString, sub);
    QFETCH(QString, text);
    QFETCH(int, expected);
    QCOMPARE(CountOccurrences(sub, text), expected);
}

// Positions count from 1, which leaves 0 free for "not found". In "a:b:c" the colons have the
// indexes 1 and 3, hence 2 and 4.
void TextHelpersTest::nthCharPosition_data() {
    QTest::addColumn<int>("n");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("expected");
    QTest::newRow("first") << 1 << "a:b:c" << 2;
    QTest::newRow("second") << 2 << "a:b:c" << 4;
    QTest::newRow("fewer") << 3 << "a:b:c" << 0;
    QTest::newRow("none") << 1 << "abc" << 0;
}

void TextHelpersTest::nthCharPosition() {
    QFETCH(int, n);
    QFETCH(QString, text);
    QFETCH(int, expected);
    QCOMPARE(NthCharPosition(n, u':', text), expected);
}

// Quotes inside the text are doubled, but no enclosing quotes are added; those remain the caller's
// task.
void TextHelpersTest::quoteSql_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    QTest::newRow("one quote") << "O'Brien" << "O''Brien";
    QTest::newRow("no quote") << "小店" << "小店";
    QTest::newRow("two quotes") << "''" << "''''";
}

void TextHelpersTest::quoteSql() {
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(QuoteSql(text), expected);
}

void TextHelpersTest::isDecimalText_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("expected");
    QTest::newRow("100.5") << "100.5" << true;
    QTest::newRow("0.5") << "0.5" << true;
    QTest::newRow("digits") << "30475196" << true;
    QTest::newRow("empty") << "" << false;
    QTest::newRow("leading dot") << ".5" << false;
    QTest::newRow("trailing dot") << "5." << false;
    QTest::newRow("two dots") << "1.2.3" << false;
    QTest::newRow("minus") << "-5" << false;
    QTest::newRow("letters") << "12a" << false;
    // QChar::isDigit() accepts full-width digits, so the test has to be limited to ASCII.
    QTest::newRow("full-width digit") << "１２" << false;
}

void TextHelpersTest::isDecimalText() {
    QFETCH(QString, text);
    QFETCH(bool, expected);
    QCOMPARE(IsDecimalText(text), expected);
}

void TextHelpersTest::enterAsTab() {
    // The expected value is wrapped in QChar so that both sides of the comparison have the same
    // type.
    QCOMPARE(EnterAsTab(u'\r'), QChar(u'\t'));
    QCOMPARE(EnterAsTab(u'a'), QChar(u'a'));
}

QTEST_GUILESS_MAIN(TextHelpersTest)
#include "tst_texthelpers.moc"
