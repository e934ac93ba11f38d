/*
 * Splits a text into comma-separated records in one forward pass. next() also consumes the line
 * break that ends a record, so each call starts at the beginning of a line, and it hands quoted
 * fields to readQuoted(). Code that steps over a line break also counts it, which keeps the
 * reported line right after a field that spans several lines. The first malformed field sets the
 * failure text, and from then on next() returns false.
 */
#include "customlists/CsvRecordReader.h"

namespace {
// CR counts only when no LF follows, so CR LF is one break: "a", CR LF, "b" gives 2 lines, and
// "a", CR LF gives 1.
int countLines(QStringView text) {
    int n = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == u'\n' || (c == u'\r' && (i + 1 >= text.size() || text[i + 1] != u'\n')))
            ++n;
    }
    const bool endsWithBreak = !text.isEmpty() && (text.back() == u'\n' || text.back() == u'\r');
    return endsWithBreak ? n : n + 1;
}

bool isBlankLine(QStringView line) {
    for (QChar c : line)
        if (c.unicode() > u' ')
            return false;
    return true;
}
} // namespace

CsvRecordReader::CsvRecordReader(QStringView text) : text(text), lines(text.isEmpty() ? 0 : countLines(text)) {}

bool CsvRecordReader::atLineBreak() const {
    return pos < text.size() && (text[pos] == u'\r' || text[pos] == u'\n');
}

void CsvRecordReader::skipLineBreak() {
    // CR LF, CR or LF: one break.
    if (pos < text.size() && text[pos] == u'\r')
        ++pos;
    if (pos < text.size() && text[pos] == u'\n')
        ++pos;
    ++line;
}

bool CsvRecordReader::readQuoted(QString& field) {
    ++pos; // the opening quote
    qsizetype from = pos;
    for (;;) {
        const qsizetype quote = text.indexOf(u'"', pos);
        if (quote < 0) {
            failure = kUnclosedQuote;
            return false;
        }
        for (qsizetype i = pos; i < quote; ++i) // line breaks inside the field
            if (text[i] == u'\n' || (text[i] == u'\r' && (i + 1 >= text.size() || text[i + 1] != u'\n')))
                ++line;
        // A doubled quote: the text up to and including the first of the pair is copied and
        // reading resumes after the second, so "a""b" yields a"b.
        if (quote + 1 < text.size() && text[quote + 1] == u'"') {
            field += text.mid(from, quote + 1 - from);
            pos = from = quote + 2;
            continue;
        }
        field += text.mid(from, quote - from);
        pos = quote + 1;
        if (pos < text.size() && text[pos] != u',' && !atLineBreak()) {
            failure = kTextAfterQuote;
            return false;
        }
        return true;
    }
}

bool CsvRecordReader::next(CsvRecord& record) {
    if (pos >= text.size() || !failure.isEmpty())
        return false;
    // Cleared, not replaced: the lists keep their room for the next record.
    record.fields.clear();
    record.unquoted.clear();
    record.blank = false;
    record.line = line;
    qsizetype lineEnd = pos;
    while (lineEnd < text.size() && text[lineEnd] != u'\r' && text[lineEnd] != u'\n')
        ++lineEnd;
    // Tested before the fields are split: a line of spaces is blank, while a lone "," is a record
    // of two empty fields.
    if (isBlankLine(text.mid(pos, lineEnd - pos))) {
        record.blank = true;
        pos = lineEnd;
        skipLineBreak();
        return true;
    }
    for (;;) {
        if (pos < text.size() && text[pos] == u'"') {
            QString field;
            if (!readQuoted(field))
                return false;
            record.unquoted.append(field);
            record.fields.append(record.unquoted.last()); // its characters stay where they are
        } else {
            const qsizetype start = pos;
            while (pos < text.size() && text[pos] != u',' && !atLineBreak())
                ++pos;
            record.fields.append(text.mid(start, pos - start));
        }
        if (pos < text.size() && text[pos] == u',') {
            ++pos;
            // Goes round even at the end of the text, so "a," ends with an empty second field.
            continue;
        }
        if (pos < text.size())
            skipLineBreak();
        return true;
    }
}
