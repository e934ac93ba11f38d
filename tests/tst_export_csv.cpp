// The one CSV writer of every export: field quoting, line ends, code page, failures.
#include "export/CsvWriter.h"

#include <QFile>
#include <QStringDecoder>
#include <QTemporaryDir>
#include <QTest>

// Checks the CSV export in steps, from the text of a single field, through the bytes of a record
// in memory, to a file in a temporary folder that is read back raw. The expected quoting, GBK
// bytes and line ends are written out by hand, so a change in any of them shows up as a
// difference. Every test builds its own data, so the slots do not depend on their order.
class ExportCsvTest : public QObject {
    Q_OBJECT
private slots:
    void fields_data();
    void fields();
    void fileIsGbkWithCrLfAfterEveryLine();
    void recordsKeepTheirColumnsWhateverTheText();
    void failedWriteLeavesOldFileAndSaysWhy();
    void extensionAddedOnlyWhenMissing_data();
    void extensionAddedOnlyWhenMissing();
};

void ExportCsvTest::fields_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("written");
    QTest::newRow("plain") << "ZY2301"
                           << "ZY2301";
    QTest::newRow("empty") << ""
                           << "";
    // Blanks at either end neither cause quoting nor get trimmed.
    QTest::newRow("chinese and blanks") << " 连帽卫衣 女 "
                                        << " 连帽卫衣 女 ";
    QTest::newRow("single quote") << "O'Neil"
                                  << "O'Neil";
    QTest::newRow("comma") << "加厚,男款"
                           << "\"加厚,男款\"";
    // Inner quotes are doubled and the whole field is enclosed, so two quotes in the text become
    // six in the file.
    QTest::newRow("double quote") << "【\"暖冬\"特惠】"
                                  << "\"【\"\"暖冬\"\"特惠】\"";
    QTest::newRow("line feed") << "曜石\n黑"
                               << "\"曜石\n黑\"";
    QTest::newRow("carriage return") << "a\rb"
                                     << "\"a\rb\"";
    // Four quotes result: the opening one, the single quote doubled, and the closing one.
    QTest::newRow("only a quote") << "\""
                                  << "\"\"\"\"";
}

void ExportCsvTest::fields() {
    QFETCH(QString, text);
    QFETCH(QString, written);
    QCOMPARE(CsvField(text), written);
}

void ExportCsvTest::fileIsGbkWithCrLfAfterEveryLine() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("out.csv"));
    QString error;
    // The last record has two null strings. It must still give a line with its comma, so that the
    // column count stays the same.
    QVERIFY(WriteCsvFile(path,
                         {{QStringLiteral("主商家编码"), QStringLiteral("宝贝名称")},
                          {QStringLiteral("A-1"), QStringLiteral("连衣裙")},
                          {QString(), QString()}},
                         &error));
    // Opened without the Text flag, because that would turn CR LF into LF on reading and hide a
    // wrong line end.
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    // "主商家编码,宝贝名称" in GBK, then the rows; the last line is ended too.
    QByteArray expected = QByteArray::fromHex("d6f7c9ccbcd2b1e0c2eb2cb1a6b1b4c3fbb3c6") + "\r\nA-1," +
                          QByteArray::fromHex("c1acd2c2c8b9") + "\r\n,\r\n";
    QCOMPARE(bytes.toHex(), expected.toHex());
}

void ExportCsvTest::recordsKeepTheirColumnsWhateverTheText() {
    // Only the middle field holds a comma and quotes, so it alone is enclosed; the address with
    // its colon, slashes and question mark stays bare.
    const QByteArray bytes = CsvFileBytes({{QStringLiteral("T1"), QStringLiteral("加厚,男款 \"冬季\""),
                                            QStringLiteral("http://item.taobao.com/item.htm?id=1")}});
    const QString text = QStringDecoder("GBK").decode(bytes);
    QCOMPARE(text, QStringLiteral("T1,\"加厚,男款 \"\"冬季\"\"\",http://item.taobao.com/item.htm?id=1\r\n"));
}

void ExportCsvTest::failedWriteLeavesOldFileAndSaysWhy() {
    QTemporaryDir dir;
    QString error;
    // The parent folders do not exist, so the call has to fail and fill in the error text.
    QVERIFY(!WriteCsvFile(dir.filePath(QStringLiteral("missing/folder/out.csv")), {{QStringLiteral("a")}},
                          &error));
    QVERIFY(!error.isEmpty());

    const QString path = dir.filePath(QStringLiteral("kept.csv"));
    QVERIFY(WriteCsvFile(path, {{QStringLiteral("old")}}, &error));
    // Without write permission the folder takes no new or renamed files, although kept.csv itself
    // could still be opened for writing.
    QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    const bool written = WriteCsvFile(path, {{QStringLiteral("new")}}, &error);
    // Permission is given back before any check can leave the function, otherwise QTemporaryDir
    // could not delete the folder's contents.
    QFile::setPermissions(dir.path(),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    if (written)
        QSKIP("the folder stays writable for this user (running as root)");
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray("old\r\n"));
}

void ExportCsvTest::extensionAddedOnlyWhenMissing_data() {
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<QString>("used");
    // An empty name stands for a cancelled file dialog and must stay empty; turning it into ".csv"
    // would look like a chosen file.
    QTest::newRow("cancelled") << ""
                               << "";
    QTest::newRow("no extension") << "/tmp/urlExport20260102030405"
                                  << "/tmp/urlExport20260102030405.csv";
    QTest::newRow("csv") << "/tmp/a.csv"
                         << "/tmp/a.csv";
    QTest::newRow("other extension") << "/tmp/a.txt"
                                     << "/tmp/a.txt";
}

void ExportCsvTest::extensionAddedOnlyWhenMissing() {
    QFETCH(QString, chosen);
    QFETCH(QString, used);
    QCOMPARE(WithCsvExtension(chosen), used);
}

QTEST_GUILESS_MAIN(ExportCsvTest)
#include "tst_export_csv.moc"
