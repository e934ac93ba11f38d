/*
 * Decides for each cell style whether its numbers are dates. ReadXlsxDateStyles collects the
 * file's own format codes as it meets them, judged by IsDateFormatCode, then looks up each cell
 * format's id there and otherwise among the built-in ones. This takes one pass because a styles
 * entry lists its number formats ahead of the cell formats.
 */
#include "customlists/XlsxStyles.h"

#include "customlists/XlsxXml.h"

#include <QHash>

bool IsBuiltInDateFormat(int id) {
    return (id >= 14 && id <= 17) || id == 22 || (id >= 27 && id <= 31) || id == 36 || (id >= 50 && id <= 58);
}

bool IsDateFormatCode(QStringView code) {
    // "yyyy-mm-dd" sets date and month and is a date; "h:mm" sets month and time and is not; "mmm"
    // sets month alone and is. A day or year wins even beside a time, as in "m/d/yy h:mm".
    bool date = false, month = false, time = false;
    for (qsizetype i = 0; i < code.size(); ++i) {
        const char16_t c = QChar::toLower(code[i].unicode());
        if (c == u';') // the first section, for positive numbers, is enough
            break;
        if (c == u'"') { // quoted text
            const qsizetype end = code.indexOf(u'"', i + 1);
            // Jumps to the closing quote, so letters in the text are not read as codes. Without
            // one the rest of the code is skipped.
            i = end < 0 ? code.size() : end;
        } else if (c == u'[') { // colour, locale or condition ([Red], [$-804], [h])
            const qsizetype end = code.indexOf(u']', i + 1);
            // The h of "[h]:mm" is skipped as well, but "[h]:mm:ss" still counts as a time through
            // its s.
            i = end < 0 ? code.size() : end;
        } else if (c == u'\\' || c == u'_' || c == u'*') { // the next character is literal
            ++i;
        } else if (c == u'y' || c == u'd') {
            date = true;
        } else if (c == u'm') {
            month = true;
        } else if (c == u'h' || c == u's') {
            time = true;
        }
    }
    return date || (month && !time);
}

bool ReadXlsxDateStyles(const QByteArray& bytes, const QString& entry, QList<bool>& dateStyles,
                        QString& error) {
    QHash<int, bool> customDate; // numFmtId → its code shows a date
    bool inCellXfs = false;
    QXmlStreamReader xml(bytes);
    while (NextXlsxToken(xml, entry, error)) {
        if (xml.isEndElement() && xml.name() == u"cellXfs")
            inCellXfs = false;
        if (!xml.isStartElement())
            continue;
        if (xml.name() == u"numFmt") {
            customDate.insert(XlsxAttribute(xml, u"numFmtId").toInt(),
                              IsDateFormatCode(XlsxAttribute(xml, u"formatCode")));
        } else if (xml.name() == u"cellXfs") {
            inCellXfs = true;
        } else if (xml.name() == u"xf" && inCellXfs) { // cellStyleXfs holds xf elements too
            const int id = XlsxAttribute(xml, u"numFmtId").toInt();
            // A code given in the file goes before the built-in ranges.
            const auto custom = customDate.constFind(id);
            // Each xf adds an entry, date or not, because a cell's s="…" is a position in this
            // list.
            dateStyles.append(custom != customDate.cend() ? *custom : IsBuiltInDateFormat(id));
        }
    }
    return error.isEmpty();
}
