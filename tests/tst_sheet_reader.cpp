// Reading a supplier's .xlsx sheet into rows of text cells: shared and inline strings, cells placed
// by their references, numbers and dates as the sheet shows them, formulas by their cached value,
// sheets by name, and a large sheet against the same rows as CSV.
#include "customlists/CsvRecordReader.h"
#include "customlists/CsvTextDecoding.h"
#include "customlists/SheetReader.h"
#include "customlists/XlsxCellText.h"
#include "customlists/XlsxStyles.h"
#include "support/XlsxWorkbookFixture.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

// Builds small workbooks in memory, writes them to temporary files and reads them back through
// ReadXlsxSheet, comparing the rows with their expected text. Most cases are rows of cells_data,
// which give the XML inside a sheet and the cells it must turn into. The rules for date formats
// and cell references are also tested directly, without a file. Two further tests use CSV as the
// yardstick: the same content goes through DecodeCsvBytes and CsvRecordReader, and the sheet must
// yield equal rows. Shared string numbers and style numbers in the XML refer to tables in the
// workbook fixture, so the two must change together.
class SheetReaderTest : public QObject {
    Q_OBJECT
private slots:
    void cells_data();
    void cells();
    void dateFormatCodes_data();
    void dateFormatCodes();
    void cellReferences_data();
    void cellReferences();
    void dates1904();
    void sheetsByName();
    void largeSheetReadsAsItsCsv();
    void libreOfficeSheetMatchesCsv();

private:
    // Writes bytes to a file and returns its path, which the tests hand straight to the reader.
    XlsxTempFiles files;
};

// `expected` has one string per sheet row with its cells joined by "|", so "1||3" is three cells
// with the middle one empty, and an empty string is a row without text.
void SheetReaderTest::cells_data() {
    QTest::addColumn<QByteArray>("rows");
    QTest::addColumn<QStringList>("expected");
    // Attributes and content go in as raw XML, so a test text must be escaped by hand, as in
    // A&amp;B.
    auto cell = [](const char* r, const char* attributes, const char* inner) {
        return QByteArray("<c r=\"") + r + "\" " + attributes + ">" + inner + "</c>";
    };
    auto row = [](int r, const QByteArray& cells) {
        return "<row r=\"" + QByteArray::number(r) + "\">" + cells + "</row>";
    };
    auto one = [&](const char* attributes, const char* inner) {
        return row(1, cell("A1", attributes, inner));
    };

    // With t="s" the value is a zero-based index into the shared string table: 0 is 货号, and the
    // next three rows read entries 1 to 3 of the fixture.
    QTest::newRow("shared string") << one("t=\"s\"", "<v>0</v>") << QStringList{"货号"};
    QTest::newRow("shared rich text runs") << one("t=\"s\"", "<v>1</v>") << QStringList{"黑色"};
    // The reading aid is stored beside the text in the same entry; taken along, it would end up in
    // the cell as extra characters.
    QTest::newRow("shared text without its phonetic guide")
        << one("t=\"s\"", "<v>2</v>") << QStringList{"東京"};
    QTest::newRow("shared text keeps its blanks") << one("t=\"s\"", "<v>3</v>") << QStringList{" S / M "};
    QTest::newRow("inline string") << one("t=\"inlineStr\"", "<is><t>ZY2301-BK-S</t></is>")
                                   << QStringList{"ZY2301-BK-S"};
    QTest::newRow("inline rich text")
        << one("t=\"inlineStr\"", "<is><r><t>尺码:</t></r><r><t>S</t></r></is>") << QStringList{"尺码:S"};
    QTest::newRow("escaped characters")
        << one("t=\"inlineStr\"", "<is><t>A&amp;B &lt;1&gt;</t></is>") << QStringList{"A&B <1>"};
    // A1 is column 1 and D1 is column 4, so B and C must appear as empty cells. Merely appending
    // the cells in order would put the 7 in column 2.
    QTest::newRow("skipped columns stay empty")
        << row(1, cell("A1", "t=\"s\"", "<v>0</v>") + cell("D1", "", "<v>7</v>")) << QStringList{"货号|||7"};
    // A cell without a reference goes one column after the previous one: 1 and 2 land in A and B,
    // E1 jumps to column 5, and the 6 follows in column 6.
    QTest::newRow("cells without references follow each other")
        << row(1, "<c><v>1</v></c><c><v>2</v></c>" + cell("E1", "", "<v>5</v>") + "<c><v>6</v></c>")
        << QStringList{"1|2|||5|6"};
    // Rows 2 and 3 are absent from the XML but kept as empty records, so an index in the result
    // still matches the row number in the sheet.
    QTest::newRow("skipped rows are empty records")
        << row(1, cell("A1", "", "<v>1</v>")) + row(4, cell("A4", "", "<v>4</v>"))
        << QStringList{"1", "", "", "4"};
    // The same rule for rows: after row 2 an unnumbered row is row 3, and the absent row 1 comes
    // out empty.
    QTest::newRow("rows without numbers follow each other")
        << row(2, cell("A2", "", "<v>2</v>")) + "<row><c><v>3</v></c></row>" << QStringList{"", "2", "3"};
    // The widest row has three columns, so the second is padded on the right: B2 gives "|2|".
    QTest::newRow("rows as wide as the widest")
        << row(1, cell("A1", "", "<v>1</v>") + cell("C1", "", "<v>3</v>")) +
               row(2, cell("B2", "", "<v>2</v>"))
        << QStringList{"1||3", "|2|"};
    // Only content sets the size. F1 would otherwise widen the sheet to six columns and row 9
    // would stretch it to nine rows.
    QTest::newRow("styled empty cells and rows add nothing")
        << row(1, cell("A1", "", "<v>1</v>") + "<c r=\"F1\" s=\"1\"/>") + "<row r=\"9\" ht=\"20\"/>"
        << QStringList{"1"};
    QTest::newRow("empty sheet") << QByteArray() << QStringList{};

    QTest::newRow("whole number stored with a point") << one("", "<v>12.0</v>") << QStringList{"12"};
    QTest::newRow("whole number with an exponent") << one("", "<v>1.2E1</v>") << QStringList{"12"};
    QTest::newRow("plain decimals") << row(1, cell("A1", "", "<v>0.1</v>") + cell("B1", "", "<v>59.9</v>") +
                                                  cell("C1", "t=\"n\"", "<v>-3.75</v>"))
                                    << QStringList{"0.1|59.9|-3.75"};
    // Files may store a double with 17 digits. Rounded to 15 significant digits,
    // 59.899999999999999 becomes 59.9 and 0.30000000000000004 becomes 0.3, as the spreadsheet
    // shows them.
    QTest::newRow("float noise of 17 digits")
        << row(1, cell("A1", "", "<v>0.10000000000000001</v>") + cell("B1", "", "<v>59.899999999999999</v>") +
                      cell("C1", "", "<v>0.30000000000000004</v>"))
        << QStringList{"0.1|59.9|0.3"};
    QTest::newRow("barcode digits") << one("", "<v>6308712450021</v>") << QStringList{"6308712450021"};
    // 6.308712450021E+12 must be written out as its 13 digits; a barcode left in exponent form
    // would match nothing.
    QTest::newRow("barcode with an exponent")
        << one("", "<v>6.308712450021E+12</v>") << QStringList{"6308712450021"};
    QTest::newRow("negative whole number") << one("", "<v>-40</v>") << QStringList{"-40"};
    // Large and tiny values are spelled out too: 1E+20 is a 1 with twenty zeros, and 1.5E-7 gets
    // its leading zeros after the point.
    QTest::newRow("beyond 15 digits") << one("", "<v>1E+20</v>") << QStringList{"100000000000000000000"};
    QTest::newRow("tiny number without an exponent") << one("", "<v>1.5E-7</v>") << QStringList{"0.00000015"};
    // Only date formats change how a number is read; with any other style the stored value counts,
    // not its displayed form.
    QTest::newRow("number format does not change the value")
        << one("s=\"4\"", "<v>10</v>") << QStringList{"10"};

    QTest::newRow("built-in date") << one("s=\"1\"", "<v>45292</v>") << QStringList{"2024-01-01"};
    // 45322 is 30 days after 45292, hence 31 January. The .75 is 18:00 and is dropped, as dates
    // are given without a time.
    QTest::newRow("date with a time of day")
        << one("s=\"1\"", "<v>45322.75</v>") << QStringList{"2024-01-31"};
    QTest::newRow("custom date format") << one("s=\"2\"", "<v>45351</v>") << QStringList{"2024-02-29"};
    QTest::newRow("Chinese built-in date") << one("s=\"5\"", "<v>44927</v>") << QStringList{"2023-01-01"};
    // A pure time format has no day to show, so the value stays a number and does not turn into a
    // date at the start of the calendar.
    QTest::newRow("time of day is a number") << one("s=\"3\"", "<v>0.5</v>") << QStringList{"0.5"};
    // Excel counts a 29 February 1900 that never existed: 59 is 28 February, 60 is that day and 61
    // is 1 March. QDate can't represent day 60, so it can't come from plain date arithmetic.
    QTest::newRow("first days of 1900")
        << row(1, cell("A1", "s=\"1\"", "<v>1</v>") + cell("B1", "s=\"1\"", "<v>59</v>") +
                      cell("C1", "s=\"1\"", "<v>60</v>") + cell("D1", "s=\"1\"", "<v>61</v>"))
        << QStringList{"1900-01-01|1900-02-28|1900-02-29|1900-03-01"};
    // Excel's last date, 9999-12-31, is number 2958465. 3000000 lies beyond it, so the number is
    // kept.
    QTest::newRow("date style on a number past Excel's dates")
        << one("s=\"1\"", "<v>3000000</v>") << QStringList{"3000000"};
    QTest::newRow("ISO date cell") << one("t=\"d\"", "<v>2024-03-05T00:00:00</v>")
                                   << QStringList{"2024-03-05"};

    // The formula is not computed. B1 does not exist in this sheet, so 24 can only come from the
    // cached value.
    QTest::newRow("formula's cached number") << one("", "<f>B1*2</f><v>24</v>") << QStringList{"24"};
    QTest::newRow("formula's cached text")
        << one("t=\"str\"", "<f>A2&amp;\"-S\"</f><v>ZY2301-S</v>") << QStringList{"ZY2301-S"};
    // The cached 45292 also keeps this row independent of the day the test runs, in spite of
    // TODAY().
    QTest::newRow("formula's cached date")
        << one("s=\"1\"", "<f>TODAY()</f><v>45292</v>") << QStringList{"2024-01-01"};
    // With no cached value the cell is empty but still takes its column, so the 1 stays in B.
    QTest::newRow("formula never computed")
        << row(1, cell("A1", "", "<f>1+1</f>") + cell("B1", "", "<v>1</v>")) << QStringList{"|1"};
    QTest::newRow("formula error") << one("t=\"e\"", "<f>1/0</f><v>#DIV/0!</v>") << QStringList{"#DIV/0!"};
    QTest::newRow("booleans") << row(1, cell("A1", "t=\"b\"", "<v>1</v>") + cell("B1", "t=\"b\"", "<v>0</v>"))
                              << QStringList{"TRUE|FALSE"};
}

// XlsxOneSheet puts the rows into a complete workbook, Zipped packs it and the reader gets only a
// path, so a row exercises the whole way from archive to text.
void SheetReaderTest::cells() {
    QFETCH(QByteArray, rows);
    QFETCH(QStringList, expected);
    const SheetReadResult result = ReadXlsxSheet(files.write(Zipped(XlsxOneSheet(rows))));
    QVERIFY2(result.ok, qPrintable(result.error));
    QCOMPARE(ShownRows(result.rows), expected);
}

// A code is a date when it shows a year, a day or a month. The hard part is telling those letters
// from minutes, quoted text and bracketed parts.
void SheetReaderTest::dateFormatCodes_data() {
    QTest::addColumn<QString>("code");
    QTest::addColumn<bool>("date");
    QTest::newRow("year month day") << "yyyy-mm-dd" << true;
    QTest::newRow("month and day") << "m/d" << true;
    QTest::newRow("month name") << "mmm" << true;
    QTest::newRow("date and time") << "yyyy/m/d h:mm" << true;
    // The bracketed locale and the quoted characters are skipped; the y, m and d between them
    // decide.
    QTest::newRow("Chinese date with a locale") << "[$-804]yyyy\"年\"m\"月\"d\"日\"" << true;
    // Next to hours or seconds an m means minutes, while alone, as in "mmm", or beside a day it
    // means the month.
    QTest::newRow("time: m is minutes") << "h:mm" << false;
    QTest::newRow("minutes and seconds") << "mm:ss" << false;
    QTest::newRow("elapsed hours") << "[h]:mm:ss" << false;
    QTest::newRow("General") << "General" << false;
    // [Red] contains a d, so colour names in brackets must not be searched for date letters.
    QTest::newRow("decimals with colours") << "[Red]0.00;[Blue]-0.00" << false;
    QTest::newRow("letters in quotes") << "0\" day\"" << false;
    // The code is 0\d: the backslash makes the d literal text.
    QTest::newRow("escaped letter") << "0\\d" << false;
    QTest::newRow("scientific") << "0.00E+00" << false;
}

void SheetReaderTest::dateFormatCodes() {
    QFETCH(QString, code);
    QFETCH(bool, date);
    QCOMPARE(IsDateFormatCode(code), date);
}

// Columns count from 1 in base 26: AA is 1 * 26 + 1 = 27, and XFD is 24 * 676 + 6 * 26 + 4 =
// 16384. For invalid references the row and column values are not compared.
void SheetReaderTest::cellReferences_data() {
    QTest::addColumn<QString>("reference");
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("column");
    QTest::addColumn<bool>("valid");
    QTest::newRow("A1") << "A1" << 1 << 1 << true;
    QTest::newRow("AA10") << "AA10" << 10 << 27 << true;
    QTest::newRow("last cell") << "XFD1048576" << 1048576 << 16384 << true;
    // Past the limit a reference still parses and gives the limit plus one, which lets the caller
    // tell a cell too far out from a malformed reference.
    QTest::newRow("column past the last") << "XFE1" << 1 << 16385 << true;
    // Twenty nines don't fit in 64 bits. The count must stop at 1048576 + 1 and not overflow into
    // a number that looks valid; the forty letters below test the same for columns.
    QTest::newRow("endless row number") << "A99999999999999999999" << 1048577 << 1 << true;
    QTest::newRow("endless column letters") << QString(40, u'Z') + "1" << 1 << 16385 << true;
    // Row 0 means that no row was given; real rows start at 1.
    QTest::newRow("no row") << "B" << 0 << 2 << true;
    QTest::newRow("lower case") << "a1" << 0 << 0 << false;
    QTest::newRow("digits first") << "1A" << 0 << 0 << false;
    QTest::newRow("absolute") << "$A$1" << 0 << 0 << false;
}

void SheetReaderTest::cellReferences() {
    QFETCH(QString, reference);
    QFETCH(int, row);
    QFETCH(int, column);
    QFETCH(bool, valid);
    const std::optional<XlsxCellPosition> at =
        ParseXlsxCellReference(reference, kMaxSheetRows, kMaxSheetColumns);
    QCOMPARE(at.has_value(), valid);
    if (at) {
        QCOMPARE(at->row, row);
        QCOMPARE(at->column, column);
    }
}

// In the 1904 system day numbers are 1462 lower than in the 1900 one: 43830 + 1462 = 45292, which
// is 2024-01-01. Read without the workbook's flag, the date would be four years too early.
void SheetReaderTest::dates1904() {
    const XlsxEntries entries = XlsxWorkbookEntries(
        {{QStringLiteral("Sheet1"), XlsxSheet("<row r=\"1\"><c r=\"A1\" s=\"1\"><v>43830</v></c></row>")}},
        "<workbookPr date1904=\"1\"/>");
    const SheetReadResult result = ReadXlsxSheet(files.write(Zipped(entries)));
    QVERIFY2(result.ok, qPrintable(result.error));
    QCOMPARE(ShownRows(result.rows), QStringList{"2024-01-01"});
}

void SheetReaderTest::sheetsByName() {
    const QString path = files.write(Zipped(XlsxWorkbookEntries({
        {QStringLiteral("说明"),
         XlsxSheet("<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>见库存表</t></is></c></row>")},
        {QStringLiteral("库存"), XlsxSheet("<row r=\"1\"><c r=\"A1\"><v>10</v></c></row>")},
    })));
    const QStringList names{"说明", "库存"};

    // Without a name the first sheet in workbook order is read, and its name is reported along
    // with the full list.
    const SheetReadResult first = ReadXlsxSheet(path);
    QVERIFY2(first.ok, qPrintable(first.error));
    QCOMPARE(first.sheetNames, names);
    QCOMPARE(first.sheetName, QStringLiteral("说明"));
    QCOMPARE(ShownRows(first.rows), QStringList{"见库存表"});

    const SheetReadResult named = ReadXlsxSheet(path, QStringLiteral("库存"));
    QVERIFY2(named.ok, qPrintable(named.error));
    QCOMPARE(named.sheetName, QStringLiteral("库存"));
    QCOMPARE(ShownRows(named.rows), QStringList{"10"});

    // An unknown name must not fall back to the first sheet. The read fails without rows, but the
    // sheet names are still filled in, and the message quotes both the missing name and the ones
    // to choose from.
    const SheetReadResult unknown = ReadXlsxSheet(path, QStringLiteral("价格"));
    QVERIFY(!unknown.ok);
    QVERIFY(unknown.rows.isEmpty());
    QCOMPARE(unknown.sheetNames, names);
    QVERIFY2(unknown.error.contains(QStringLiteral("“价格”")) &&
                 unknown.error.contains(QStringLiteral("“说明”、“库存”")),
             qPrintable(unknown.error));
}

// 100,000 rows of a stock list, read from .xlsx and from the same rows as CSV: the same cells.
// Sanitized builds spend their time in the allocator: fewer rows there.
void SheetReaderTest::largeSheetReadsAsItsCsv() {
    // gcc announces the sanitizer by a macro and clang through __has_feature. The clang test is
    // nested because a compiler without __has_feature could not parse the call in the same
    // condition.
    bool sanitized = false;
#if defined(__SANITIZE_ADDRESS__) // gcc
    sanitized = true;
#elif defined(__has_feature) // clang
#if __has_feature(address_sanitizer)
    sanitized = true;
#endif
#endif
    const bool kSanitized = sanitized;
    const int kRows = kSanitized ? 10'000 : 100'000;
    QByteArray rows, shared, csv;
    // About 300 bytes a row, 30 MB for the full run, set aside at once so that the string isn't
    // moved again and again while it grows.
    rows.reserve(kRows * 300);
    for (int i = 1; i <= kRows; ++i) {
        const QByteArray n = QByteArray::number(i);
        const QByteArray code = "ZY" + n;
        // Two shared strings per row, so row i uses entries 2i - 2 and 2i - 1: row 1 takes 0 and
        // 1, row 3 takes 4 and 5. The indexes written into the cells below rely on this order.
        shared += "<si><t>" + code + "</t></si><si><t>" + code + "-BK-S</t></si>";
        rows += "<row r=\"" + n + "\"><c r=\"A" + n + "\" t=\"s\"><v>" + QByteArray::number(2 * i - 2) +
                "</v></c>" + "<c r=\"B" + n + "\" t=\"inlineStr\"><is><t>黑色</t></is></c><c r=\"C" + n +
                "\" t=\"s\"><v>" + QByteArray::number(2 * i - 1) + "</v></c><c r=\"D" + n + "\"><v>" +
                QByteArray::number(i % 500) + "</v></c><c r=\"E" + n + "\"><v>" +
                QByteArray::number(i % 1000) + ".9</v></c></row>";
        // The same five columns in the same order; row 1500 ends in 0 and 500.9 in both files. No
        // value holds a comma or a quote, so none needs quoting.
        csv += code + ",黑色," + code + "-BK-S," + QByteArray::number(i % 500) + "," +
               QByteArray::number(i % 1000) + ".9\r\n";
    }
    XlsxEntries entries = XlsxOneSheet(rows);
    // The fixture's short string table is replaced in place through the reference. Left as it was,
    // the indexes above would run past its end.
    for (auto& [name, bytes] : entries)
        if (name == u"xl/sharedStrings.xml")
            bytes = kXlsxDeclaration + "<sst xmlns=\"" + kXlsxMainNs + "\">" + shared + "</sst>";
    const QString xlsxPath = files.write(Zipped(entries));
    const QString csvPath = files.write(csv, QStringLiteral("供货商.csv"));

    QFile csvFile(csvPath);
    QVERIFY(csvFile.open(QIODevice::ReadOnly));
    const DecodedCsv decoded = DecodeCsvBytes(csvFile.readAll());
    CsvRecordReader reader(decoded.text);
    CsvRecord record;
    QList<QStringList> csvRows;
    while (reader.next(record)) {
        QStringList fields;
        // The fields are views, so they are copied into strings before the next record is read.
        for (QStringView field : record.fields)
            fields << field.toString();
        csvRows << fields;
    }
    // Its speed against the CSV reader's is measured by the benchmark, not here.
    const SheetReadResult sheet = ReadXlsxSheet(xlsxPath);
    QVERIFY2(sheet.ok, qPrintable(sheet.error));
    // The row count is checked first: a lost or extra row then shows as two numbers and not as a
    // difference somewhere in a huge list.
    QCOMPARE(sheet.rows.size(), kRows);
    QCOMPARE(sheet.rows, csvRows);
}

// A sheet as LibreOffice writes it, from the demo stock list: the same rows as the CSV.
void SheetReaderTest::libreOfficeSheetMatchesCsv() {
    // Looked up on PATH. Without LibreOffice the test is skipped, not failed, so machines that
    // lack it can still run the suite.
    const QString soffice = QStandardPaths::findExecutable(QStringLiteral("soffice"));
    if (soffice.isEmpty())
        QSKIP("LibreOffice (soffice) is not installed");
    const QString csvPath = QStringLiteral(ORVELLO_SOURCE_DIR "/scripts/demo-data/custom-stock.csv");
    QFile csvFile(csvPath);
    QVERIFY(csvFile.open(QIODevice::ReadOnly));
    const DecodedCsv decoded = DecodeCsvBytes(csvFile.readAll());
    // The CSV is the yardstick here, so it must have decoded without a bad line before its rows
    // are compared with anything.
    QVERIFY(decoded.undecodableLine == 0);
    QList<QStringList> csvRows;
    CsvRecordReader reader(decoded.text);
    CsvRecord record;
    while (reader.next(record)) {
        QStringList fields;
        for (QStringView field : record.fields)
            fields << field.toString();
        csvRows << fields;
    }

    // Removed with its contents at the end of the test, so the converted sheet has to be read
    // before then.
    QTemporaryDir out;
    // Every column is imported as text because LibreOffice would otherwise turn codes made of
    // digits into numbers: 007 would become 7 and no longer equal the CSV's field.
    QProcess convert;
    // The demo file is GBK: comma-separated, GBK (character set 936), first line on line 1, every column as
    // text.
    convert.start(soffice, {QStringLiteral("--headless"),
                            QStringLiteral("--infilter=CSV:44,34,936,1,1/2/2/2/3/2/4/2/5/2/6/2"),
                            QStringLiteral("--convert-to"), QStringLiteral("xlsx"),
                            QStringLiteral("--outdir"), out.path(), csvPath});
    // False when the program could not be started or is still running after 120 seconds; the
    // generous limit allows for a slow first start.
    QVERIFY(convert.waitForFinished(120'000));
    // LibreOffice keeps the base name of the input and changes only the extension, so
    // custom-stock.csv becomes custom-stock.xlsx in the output folder.
    const SheetReadResult sheet = ReadXlsxSheet(out.filePath(QStringLiteral("custom-stock.xlsx")));
    QVERIFY2(sheet.ok, qPrintable(sheet.error));
    QCOMPARE(sheet.rows, csvRows);
}

QTEST_GUILESS_MAIN(SheetReaderTest)
#include "tst_sheet_reader.moc"
