/*
 * Streams a worksheet's XML once and places each cell's text by row and column. A <row> selects
 * the current row, a <c> is read to its end by cellValue and turned into text by cellText, and
 * rows grow only as far as their last cell with text. After the stream, empty rows at the end are
 * cut and the others padded to a common width. The cell limit is checked twice, before rows grow
 * and before they are padded.
 */
#include "customlists/XlsxSheetCells.h"

#include "customlists/SheetReader.h"
#include "customlists/XlsxCellText.h"
#include "customlists/XlsxXml.h"

#include <algorithm>

namespace {
const QString kTooManyRows = QStringLiteral("表格超过 %L1 行").arg(kMaxSheetRows);
const QString kTooManyColumns = QStringLiteral("表格超过 %L1 列").arg(kMaxSheetColumns);

QString tooManyCells(qint64 maxCells) {
    return QStringLiteral("表格太大: 超过 %L1 个单元格").arg(maxCells);
}

// The stored value of a cell as the sheet shows it; `value` is what <v> or <is> held.
bool cellText(const XlsxSheetContext& context, QStringView type, int style, const QString& value,
              QString& text, QString& error) {
    // These types hold their text directly. An empty value ends here too, so a blank cell with a
    // date or number style stays blank.
    if (value.isEmpty() || type == u"str" || type == u"inlineStr" || type == u"e") {
        text = value;
    } else if (type == u"s") {
        bool ok = false;
        const int index = value.toInt(&ok);
        // The index comes from the file and must lie within the table.
        if (!ok || index < 0 || index >= context.sharedStrings.size()) {
            error = QStringLiteral("工作表引用了不存在的共享字符串 %1").arg(value);
            return false;
        }
        text = context.sharedStrings[index];
    } else if (type == u"b") {
        text = value == u"1" ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
    } else if (type == u"d") { // ISO 8601, "2024-01-31T00:00:00"
        text = value.left(value.indexOf(u'T') < 0 ? value.size() : value.indexOf(u'T'));
    } else {
        // Style -1, for a cell without one, and an index past the table count as no date. With a
        // date style "45292" becomes 2024-01-01, while "0.5" lies before the first day and falls
        // back to the number text "0.5".
        const bool date = style >= 0 && style < context.dateStyles.size() && context.dateStyles[style];
        const std::optional<QString> day = date ? XlsxDateText(value, context.date1904) : std::nullopt;
        text = day ? *day : XlsxNumberText(value);
    }
    return true;
}

// At the start of a <c>: its <v>, or the text of its <is>; ends on the cell's end.
QString cellValue(QXmlStreamReader& xml, const QString& entry, QString& error) {
    // A formula's <f> is passed over, so its stored <v> counts. On a read error the value may be
    // partial; the caller looks at `error` before using it.
    QString value;
    while (NextXlsxToken(xml, entry, error)) {
        if (xml.isEndElement() && xml.name() == u"c")
            break;
        if (!xml.isStartElement())
            continue;
        if (xml.name() == u"v")
            value = xml.readElementText();
        else if (xml.name() == u"is")
            value = ReadXlsxRichText(xml);
    }
    return value;
}

// A row's number from its r="…", or the one after the previous row; past the limit when too large.
int rowNumber(QStringView r, int previous, bool& ok) {
    ok = true;
    if (r.isEmpty())
        return previous + 1;
    qint64 n = 0;
    for (const QChar c : r) {
        if (c < u'0' || c > u'9') {
            ok = false;
            return 0;
        }
        // Capped at every digit, so a long number cannot overflow: it stays at 1,048,577, which
        // the caller refuses as too many rows.
        n = std::min<qint64>(n * 10 + (c.unicode() - u'0'), qint64(kMaxSheetRows) + 1);
    }
    ok = n >= 1;
    return int(n);
}
} // namespace

bool ReadXlsxSheetCells(const QByteArray& bytes, const QString& entry, const XlsxSheetContext& context,
                        QList<QStringList>& rows, QString& error) {
    QXmlStreamReader xml(bytes);
    QStringList* row = nullptr;
    int lastRow = 0;
    // Column of the last cell seen, from which a cell without a reference takes its place.
    int column = 0;
    int width = 0;
    // Sum of the row lengths so far, including the empty cells between.
    qint64 cells = 0;
    while (NextXlsxToken(xml, entry, error)) {
        if (!xml.isStartElement())
            continue;
        const QStringView name = xml.name();
        if (name == u"row") {
            bool ok = false;
            const int number = rowNumber(xml.attributes().value(QLatin1String("r")), lastRow, ok);
            if (!ok) {
                error =
                    QStringLiteral("工作表中的行号无效: %1").arg(xml.attributes().value(QLatin1String("r")));
                return false;
            }
            if (number > kMaxSheetRows) {
                error = kTooManyRows;
                return false;
            }
            // Row 5 after row 2 resizes to 5 and leaves rows 3 and 4 empty, which keeps index and
            // sheet number in step. The limit is checked first, so a row number cannot demand more
            // memory than that.
            if (rows.size() < number)
                rows.resize(number);
            // Taken after the resize, which may move the rows. The pointer holds until the next
            // <row>, as nothing else in the loop resizes `rows`.
            row = &rows[number - 1];
            lastRow = number;
            column = 0;
        } else if (name == u"c" && row) {
            // A copy, because `type` below points into it and is still needed after cellValue has
            // moved the reader on.
            const QXmlStreamAttributes attributes = xml.attributes();
            const QStringView reference = attributes.value(QLatin1String("r"));
            int at = column + 1;
            if (!reference.isEmpty()) {
                const std::optional<XlsxCellPosition> position =
                    ParseXlsxCellReference(reference, kMaxSheetRows, kMaxSheetColumns);
                if (!position) {
                    error = QStringLiteral("工作表中的单元格位置无效: %1").arg(reference);
                    return false;
                }
                // Only the column is used; the cell goes into the current <row> whatever row its
                // reference names.
                at = position->column;
            }
            if (at > kMaxSheetColumns) {
                error = kTooManyColumns;
                return false;
            }
            const QStringView type = attributes.value(QLatin1String("t"));
            const int style = attributes.hasAttribute(QLatin1String("s"))
                                  ? attributes.value(QLatin1String("s")).toInt()
                                  : -1;
            const QString value = cellValue(xml, entry, error);
            QString text;
            if (!error.isEmpty() || !cellText(context, type, style, value, text, error))
                return false;
            // Set before the blank check, so that a blank cell still moves the next cell without a
            // reference along, though it adds nothing to the row or the width.
            column = at;
            if (text.isEmpty())
                continue;
            // Only growth is counted, and before memory is taken. In an empty row a cell at column
            // 5 adds 5, and one at column 7 then adds 2. A column the row already has is
            // overwritten.
            if (at > row->size()) {
                cells += at - row->size();
                if (cells > context.maxCells) {
                    error = tooManyCells(context.maxCells);
                    return false;
                }
                row->resize(at - 1);
                row->append(std::move(text));
            } else {
                (*row)[at - 1] = std::move(text);
            }
            width = std::max(width, at);
        } else if (name == u"mergeCell") {
            // Merged cells are listed after the sheet's data, so this refusal comes once the rows
            // are already filled.
            error = QStringLiteral("表格中有合并的单元格 (如 %1), 请取消合并后再导入")
                        .arg(xml.attributes().value(QLatin1String("ref")));
            return false;
        }
    }
    if (!error.isEmpty())
        return false;

    while (!rows.isEmpty() && rows.last().isEmpty())
        rows.removeLast();
    // Padding can need far more than was counted: 10,000 rows with one cell each, one of them at
    // column 16,384, count under 30,000 cells but would pad to 163,840,000.
    const qint64 filled =
        std::count_if(rows.cbegin(), rows.cend(), [](const QStringList& r) { return !r.isEmpty(); });
    if (filled * width > context.maxCells) {
        error = tooManyCells(context.maxCells);
        return false;
    }
    // Empty rows are skipped so that they remain records without fields.
    for (QStringList& r : rows)
        if (!r.isEmpty())
            r.resize(width);
    return true;
}
