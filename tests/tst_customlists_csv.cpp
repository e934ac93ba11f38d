// Reading the records of the custom lists' CSV files: line ends, blank lines, quoted fields as
// spreadsheets write them, quotes that are ordinary characters, and malformed quoting.
#include "customlists/CsvRecordReader.h"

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

void CustomListsCsvTest::decoding() {
    // UTF-8 only with its byte-order mark; the same bytes without it are read as GBK.
    const QByteArray utf8 = QStringLiteral("连衣裙,9").toUtf8();
    QCOMPARE(DecodeCsvBytes("\xEF\xBB\xBF" + utf8), QStringLiteral("连衣裙,9"));
    QVERIFY(DecodeCsvBytes(utf8) != QStringLiteral("连衣裙,9"));
    QStringEncoder gbk("GBK");
    QCOMPARE(DecodeCsvBytes(gbk.encode(QStringLiteral("连衣裙,9"))), QStringLiteral("连衣裙,9"));
}

QTEST_GUILESS_MAIN(CustomListsCsvTest)
#include "tst_customlists_csv.moc"
