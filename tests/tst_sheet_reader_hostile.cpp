// Hostile workbooks, each refused with a message for the seller and neither a crash nor a runaway:
// no zip, a damaged one, a zip bomb (also one whose headers claim it is small), DTDs and entities,
// malformed XML, merged cells, a sheet past Excel's size or spread thin over too many cells.
#include "customlists/SheetReader.h"
#include "support/XlsxWorkbookFixture.h"

#include <QTest>

// Table-driven: hostile_data() builds one workbook per row with the limits to read it under, and
// hostile() runs once for each row, expecting a refusal that contains the row's text.
class SheetReaderHostileTest : public QObject {
    Q_OBJECT
private slots:
    void hostile_data();
    void hostile();

private:
    // Belongs to the test object, which QTest keeps for the whole run, so the rows share it.
    XlsxTempFiles files;
};

void SheetReaderHostileTest::hostile_data() {
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<qint64>("maxEntryBytes");
    QTest::addColumn<qint64>("maxCells");
    QTest::addColumn<QString>("reason");
    // The default limits. Rows that do not probe a limit pass them on unchanged, so that the
    // workbook's content is what gets it refused.
    const SheetReadLimits limits;
    const QByteArray good = Zipped(XlsxOneSheet("<row r=\"1\"><c r=\"A1\"><v>1</v></c></row>"));
    auto sheetWith = [](const QByteArray& sheet) {
        return Zipped(XlsxWorkbookEntries({{QStringLiteral("Sheet1"), sheet}}));
    };

    QTest::newRow("not a zip") << QByteArray("货号,数量\r\nZY2301,10\r\n") << limits.maxEntryBytes
                               << limits.maxCells << "不是 Excel 工作簿";
    QTest::newRow("empty file") << QByteArray() << limits.maxEntryBytes << limits.maxCells
                                << "不是 Excel 工作簿";
    // A zip keeps its directory of entries at the end, so the first half alone has none.
    QTest::newRow("cut short") << good.left(good.size() / 2) << limits.maxEntryBytes << limits.maxCells
                               << "不是 Excel 工作簿";
    // Flipping bytes inside the sheet's deflated data: the inflater or the checksum notices.
    QByteArray flipped =
        Zipped(XlsxOneSheet(QByteArray("<row r=\"1\"><c r=\"A1\"><v>1</v></c></row>").repeated(200)));
    // The entry name is 24 characters long, so an offset of 40 starts 16 bytes past the end of the
    // name. The 40 bytes from there are changed without altering the file's length.
    const qsizetype sheetData = flipped.indexOf("xl/worksheets/sheet1.xml") + 40;
    for (qsizetype i = sheetData; i < sheetData + 40; ++i)
        flipped[i] = char(flipped[i] ^ 0x5a);
    QTest::newRow("damaged data") << flipped << limits.maxEntryBytes << limits.maxCells << "sheet1.xml";
    QTest::newRow("no workbook") << Zipped({{QStringLiteral("word/document.xml"), QByteArray("<w/>")}})
                                 << limits.maxEntryBytes << limits.maxCells
                                 << "缺少 xl/_rels/workbook.xml.rels";

    // A few kilobytes that inflate to megabytes, past a lowered limit.
    const QByteArray bomb = Zipped(XlsxOneSheet(QByteArray(4 * 1024 * 1024, ' ')));
    // Guards the premise of the next two rows: 4 MB of blanks must really have been deflated to
    // under 64 KB.
    QVERIFY(bomb.size() < 64 * 1024);
    QTest::newRow("zip bomb") << bomb << qint64(1024 * 1024) << limits.maxCells << "解压后超过 1 MB";
    // The claimed 100 bytes lie under the 1 MB limit, so a reader trusting the header would go on
    // to inflate 4 MB.
    QTest::newRow("zip bomb claiming to be small")
        << WithClaimedSize(bomb, QStringLiteral("xl/worksheets/sheet1.xml"), 100) << qint64(1024 * 1024)
        << limits.maxCells << "sheet1.xml";

    // This DTD declares nothing; its mere presence has to be enough for a refusal.
    QTest::newRow("DTD") << sheetWith(kXlsxDeclaration + "<!DOCTYPE worksheet><worksheet/>")
                         << limits.maxEntryBytes << limits.maxCells << "DTD";
    // The entity b expands to eight times ten letters, only 80 characters, so the refusal cannot
    // come from the size.
    const QByteArray laughs =
        "<!DOCTYPE sst [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;\">]>"
        "<sst><si><t>&b;</t></si></sst>";
    // The cell points at shared string 0, which makes the shared strings part matter to the sheet.
    // The loop binds by reference and so replaces that part's bytes in the list itself.
    XlsxEntries entityEntries = XlsxOneSheet("<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c></row>");
    for (auto& [name, bytes] : entityEntries)
        if (name == u"xl/sharedStrings.xml")
            bytes = kXlsxDeclaration + laughs;
    QTest::newRow("entity declarations")
        << Zipped(entityEntries) << limits.maxEntryBytes << limits.maxCells << "DTD";
    // Without a DTD, XML knows only its five predefined entities, so &x; is an error of form.
    QTest::newRow("undeclared entity")
        << sheetWith(XlsxSheet("<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>&x;</t></is></c></row>"))
        << limits.maxEntryBytes << limits.maxCells << "格式错误";
    QTest::newRow("malformed XML") << sheetWith(XlsxSheet("<row r=\"1\"><c r=\"A1\"><v>1</c></row>"))
                                   << limits.maxEntryBytes << limits.maxCells << "格式错误";

    QTest::newRow("merged cells") << sheetWith(XlsxSheet(
                                         "<row r=\"1\"><c r=\"A1\"><v>1</v></c></row>",
                                         "<mergeCells count=\"1\"><mergeCell ref=\"A1:B2\"/></mergeCells>"))
                                  << limits.maxEntryBytes << limits.maxCells
                                  << "表格中有合并的单元格 (如 A1:B2), 请取消合并后再导入";
    // The cell carries no reference of its own, so the row number, one past 1,048,576, has to be
    // noticed by itself.
    QTest::newRow("row past Excel's last")
        << sheetWith(XlsxSheet("<row r=\"1048577\"><c><v>1</v></c></row>")) << limits.maxEntryBytes
        << limits.maxCells << "表格超过 1,048,576 行";
    // XFD is column 24*676 + 6*26 + 4 = 16,384, the last one; XFE is the next.
    QTest::newRow("column past Excel's last")
        << sheetWith(XlsxSheet("<row r=\"1\"><c r=\"XFE1\"><v>1</v></c></row>")) << limits.maxEntryBytes
        << limits.maxCells << "表格超过 16,384 列";
    // Few stored cells that would spread into many empty ones.
    QTest::newRow("cells far apart") << sheetWith(XlsxSheet("<row r=\"1\"><c r=\"XFD1\"><v>1</v></c></row>"
                                                            "<row r=\"2\"><c r=\"A2\"><v>1</v></c></row>"))
                                     << limits.maxEntryBytes << qint64(20000) << "超过 20,000 个单元格";
    // One row reaching XFD spans 16,384 cells, past the 1,000 allowed here. In the case above the
    // limit of 20,000 has room for one such row but not for two, which make 32,768.
    QTest::newRow("row wider than the cells allowed")
        << sheetWith(XlsxSheet("<row r=\"1\"><c r=\"XFD1\"><v>1</v></c></row>")) << limits.maxEntryBytes
        << qint64(1000) << "超过 1,000 个单元格";
    // A cell of type s holds an index into the shared strings, and the message has to repeat the
    // index that leads nowhere.
    QTest::newRow("shared string that is not there")
        << sheetWith(XlsxSheet("<row r=\"1\"><c r=\"A1\" t=\"s\"><v>4</v></c></row>")) << limits.maxEntryBytes
        << limits.maxCells << "不存在的共享字符串 4";
}

void SheetReaderHostileTest::hostile() {
    QFETCH(QByteArray, file);
    QFETCH(qint64, maxEntryBytes);
    QFETCH(qint64, maxCells);
    QFETCH(QString, reason);
    SheetReadLimits limits;
    limits.maxEntryBytes = maxEntryBytes;
    limits.maxCells = maxCells;
    const SheetReadResult result = ReadXlsxSheet(files.write(file), {}, limits);
    QVERIFY(!result.ok);
    // A refusal hands over no partial rows, even where some cells were readable.
    QVERIFY(result.rows.isEmpty());
    QVERIFY2(result.error.startsWith(QStringLiteral("无法读取表格文件 ")) && result.error.contains(reason),
             qPrintable(result.error));
}

QTEST_GUILESS_MAIN(SheetReaderHostileTest)
#include "tst_sheet_reader_hostile.moc"
