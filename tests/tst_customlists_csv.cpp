// Reading the records of the custom lists' CSV files: line ends, blank lines, quoted fields as
// spreadsheets write them, quotes that are ordinary characters, and malformed quoting; the bytes
// read as UTF-8 or GBK, or refused.
#include "customlists/CsvRecordReader.h"
#include "customlists/CsvTextDecoding.h"

#include <QStringEncoder>
#include <QTest>

namespace {
// Records as "line:field|field", blank lines as "line:(blank)", a failure as "line:!reason".
QStringList readAll(const QString& text, int* lineCount = nullptr) {
    CsvRecordReader reader(text);
    QStringList out;
    CsvRecord record;
    while (reader.next(record)) {
        QStringList fields;
        for (QStringView field : record.fields)
            fields << field.toString();
        out << QString::number(record.line) + u':' + (record.blank ? QStringLiteral("(blank)") : fields.join(u'|'));
    }
    if (!reader.error().isEmpty())
        out << QString::number(record.line) + QStringLiteral(":!") + reader.error();
    if (lineCount)
        *lineCount = reader.lineCount();
    return out;
}
} // namespace

class CustomListsCsvTest : public QObject {
    Q_OBJECT
private slots:
    void records_data();
    void records();
    void decoding_data();
    void decoding();
};

void CustomListsCsvTest::records_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<int>("lines");
    QTest::newRow("CR LF, LF and CR ends") << "a,1\r\nb,2\nc,3\rd,4" << QStringList{"1:a|1", "2:b|2", "3:c|3", "4:d|4"} << 4;
    QTest::newRow("break at the end adds no line") << "a,1\r\n" << QStringList{"1:a|1"} << 1;
    QTest::newRow("blank lines") << "a,1\r\n \t\r\n\r\n\nb,2"
                                 << QStringList{"1:a|1", "2:(blank)", "3:(blank)", "4:(blank)", "5:b|2"} << 5;
    QTest::newRow("blanks kept in fields") << " A1 , 12 " << QStringList{"1: A1 | 12 "} << 1;
    QTest::newRow("empty last field") << "a," << QStringList{"1:a|"} << 1;
    QTest::newRow("quote inside a plain field") << "12\"寸,O'Neil\"" << QStringList{"1:12\"寸|O'Neil\""} << 1;
    QTest::newRow("quoted comma and doubled quote")
        << "\"A,1\",\"红\"\"亮\"\"\",\"\"" << QStringList{"1:A,1|红\"亮\"|"} << 1;
    QTest::newRow("quoted line break") << "\"x\r\ny\",1\r\nz,2" << QStringList{"1:x\r\ny|1", "3:z|2"} << 3;
    QTest::newRow("unclosed quote") << "a,1\r\n\"b,2\r\nc,3" << QStringList{"1:a|1", "2:!" + kUnclosedQuote} << 3;
    QTest::newRow("text after closing quote") << "a,1\r\n\"b\"x,2" << QStringList{"1:a|1", "2:!" + kTextAfterQuote}
                                              << 2;
    QTest::newRow("empty text") << "" << QStringList{} << 0;
}

void CustomListsCsvTest::records() {
    QFETCH(QString, text);
    QFETCH(QStringList, expected);
    QFETCH(int, lines);
    int lineCount = -1;
    QCOMPARE(readAll(text, &lineCount), expected);
    QCOMPARE(lineCount, lines);
}

void CustomListsCsvTest::decoding_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");          // as read; not compared when the bytes are refused
    QTest::addColumn<int>("undecodableLine"); // 0: read
    QStringEncoder gbk("GBK");
    const QString dress = QStringLiteral("连衣裙,黑色,9\r\n");
    QTest::newRow("UTF-8 with its byte-order mark") << "\xEF\xBB\xBF" + dress.toUtf8() << dress << 0;
    QTest::newRow("UTF-8 without a byte-order mark") << dress.toUtf8() << dress << 0;
    QTest::newRow("GBK") << QByteArray(gbk.encode(dress)) << dress << 0;
    QTest::newRow("plain ASCII") << QByteArray("A1,9\r\n") << QStringLiteral("A1,9\r\n") << 0;
    // 0xFF starts nothing in either; GBK reads it as a private character.
    QTest::newRow("neither, lines ended by CR LF") << QByteArray(gbk.encode(dress)) + "A1,\xFF\r\n" << QString() << 2;
    QTest::newRow("neither, lines ended by CR and LF")
        << QByteArray(gbk.encode(QStringLiteral("黑色\r白色\n"))) + "\r\n\xFF" << QString() << 4;
    QTest::newRow("neither, a GBK character cut at the end")
        << QByteArray(gbk.encode(QStringLiteral("黑色\n黑"))) + "\xC9" << QString() << 2;
    QTest::newRow("UTF-8 after its byte-order mark, but broken")
        << QByteArray("\xEF\xBB\xBF") + "a\nb\xE9\xBB" << QString() << 2;
}

// UTF-8 with or without its byte-order mark; other bytes as GBK; bytes that are neither are
// refused with the first line that holds them.
void CustomListsCsvTest::decoding() {
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    QFETCH(int, undecodableLine);
    const DecodedCsv decoded = DecodeCsvBytes(bytes);
    QCOMPARE(decoded.undecodableLine, undecodableLine);
    if (undecodableLine == 0)
        QCOMPARE(decoded.text, text);
}

QTEST_GUILESS_MAIN(CustomListsCsvTest)
#include "tst_customlists_csv.moc"
