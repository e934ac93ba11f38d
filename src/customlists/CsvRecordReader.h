#pragma once
// Reads the records of a comma-separated text the way the sellers' files come: lines end with
// CR LF, CR or LF; a field is split off at every ",". A field that begins with a double quote is
// quoted, as spreadsheets and our own CSV writer write them: it runs to the next lone quote, ""
// inside stands for one quote, and commas and line breaks inside belong to the field. Quotes
// anywhere else are ordinary characters.
#include <QString>
#include <QStringList>
#include <QStringView>

struct CsvRecord {
    int line = 0; // 1-based line the record begins on
    // Views into the reader's text, or into `unquoted` for quoted fields; valid until the next record.
    QList<QStringView> fields;
    bool blank = false; // nothing but blanks and control characters: no fields
    QStringList unquoted;
};

class CsvRecordReader {
public:
    explicit CsvRecordReader(QStringView text);

    // The next record; false at the end of the text, or when the record is malformed (error()
    // then says why and record.line says where).
    bool next(CsvRecord& record);
    QString error() const { return failure; }
    // Lines of the text (a line break at the very end starts no new line).
    int lineCount() const { return lines; }

private:
    bool atLineBreak() const;
    void skipLineBreak();
    bool readQuoted(QString& field);

    QStringView text;
    qsizetype pos = 0;
    int line = 1;
    int lines = 0;
    QString failure;
};

inline const QString kUnclosedQuote = QStringLiteral("引号没有结束");
inline const QString kTextAfterQuote = QStringLiteral("引号后面应为逗号或行尾");
