/*
 * Reads a seller's file into checked rows in memory, then writes them to the list's table.
 * importFile() decodes the bytes and passes the text to importText(), which runs each record
 * through checkRecord() and keeps the compact result. Only when the whole text has passed does a
 * transaction open, in which bindRow() feeds one prepared insert row by row. The list's shape
 * drives both halves: field order, text limits and the kind of number. The field checks are shared
 * with the editing of single cells.
 */
#include "customlists/CustomListImport.h"

#include "common/PlatformPrice.h"
#include "customlists/CsvRecordReader.h"
#include "customlists/CsvTextDecoding.h"
#include "customlists/CustomListRow.h"
#include "store/SqlRun.h"
#include "store/SqliteCursor.h"

#include <QElapsedTimer>
#include <QFile>
#include <array>
#include <limits>
#include <vector>

namespace {
constexpr int kProgressIntervalMs = 100;

// A checked line, compact: its text fields as UTF-8 one after another, and its number.
struct CheckedRow {
    int line = 0;
    QByteArray texts;
    // For the price record "A1,12.8" the texts are "A1" and the starts 0, 2, 2: the number column
    // takes up an empty range.
    std::array<int, CustomListRow::kMaxFields + 1> starts{}; // field i is texts[starts[i], starts[i+1])
    CustomNumber number;
};

// For the price list this gives "insert into TB_Source_Price(outer_id,Price) values(?,?)". The
// placeholders follow the column order, which bindRow() relies on.
QString insertStatement(const CustomListShape& shape) {
    QStringList names;
    for (const CustomListColumn& c : shape.columns)
        names << QLatin1String(c.name);
    return QStringLiteral("insert into %1(%2) values(%3)")
        .arg(QLatin1String(shape.table), names.join(u','), QStringList(names.size(), QStringLiteral("?")).join(u','));
}

CustomListImportResult failure(int line, const QString& reason) {
    CustomListImportResult r;
    r.line = line;
    r.reason = reason;
    return r;
}

// The record ready to bind, or the reason it is refused.
QString checkRecord(const CustomListShape& shape, const CsvRecord& record, CheckedRow& row) {
    // Has to come first, since the loop below indexes the record's fields by the shape's columns.
    if (record.fields.size() != shape.fieldCount())
        return QStringLiteral("有 %1 个字段,应为 %2 个").arg(record.fields.size()).arg(shape.fieldCount());
    row.line = record.line;
    for (int i = 0; i < shape.fieldCount(); ++i) {
        const QStringView field = record.fields[i];
        row.starts[size_t(i)] = int(row.texts.size());
        if (i == shape.numberColumn) {
            row.number = ParseCustomNumber(shape, field);
            if (!row.number.ok)
                return row.number.reason;
            continue;
        }
        const QString tooLong = CustomTextTooLong(shape, i, field);
        if (!tooLong.isEmpty())
            return tooLong;
        row.texts += field.toUtf8();
    }
    // The closing offset gives the last field an end, so bindRow() needs no special case for it.
    row.starts[size_t(shape.fieldCount())] = int(row.texts.size());
    return {};
}

// Placeholders count from 1 and fields from 0, hence i + 1. Each placeholder is bound anew for
// every row, so no value carries over from the row before.
void bindRow(const CustomListShape& shape, const CheckedRow& row, SqliteCursor& insert) {
    for (int i = 0; i < shape.fieldCount(); ++i) {
        if (i != shape.numberColumn) {
            const int from = row.starts[size_t(i)];
            insert.bindUtf8(i + 1, QByteArrayView(row.texts).sliced(from, row.starts[size_t(i) + 1] - from));
        } else if (shape.numberIsInteger) {
            insert.bindInteger(i + 1, row.number.quantity);
        } else {
            insert.bindReal(i + 1, row.number.price);
        }
    }
    insert.run();
}

// Blanks around, an optional sign, digits with at most one point ("12", "12.", ".5", "-3").
bool isPlainNumber(QStringView text, bool whole) {
    // The caller has already trimmed the blanks, so one found here refuses the text.
    qsizetype i = 0;
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-'))
        ++i;
    int digits = 0;
    bool point = false;
    for (; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c >= u'0' && c <= u'9')
            ++digits;
        else if (c == u'.' && !point && !whole)
            point = true;
        else
            return false;
    }
    // At least one digit is required, which refuses an empty field, a lone sign and a lone point.
    return digits > 0;
}
} // namespace

QString CustomListImportResult::failureText() const {
    // The reason is filled in last because it may quote the file: a "%1" in it stays as it is.
    return line > 0 ? QStringLiteral("第 %1 行: %2").arg(line).arg(reason) : reason;
}

CustomNumber ParseCustomNumber(const CustomListShape& shape, QStringView field) {
    const QString caption = shape.columns[shape.numberColumn].caption;
    const QStringView text = field.trimmed();
    CustomNumber n;
    if (shape.numberIsInteger) {
        bool fits = false;
        const qint64 value = text.toLongLong(&fits);
        // Both tests are needed: the first refuses "5.0" by its form, the second a number that 64
        // bits or the 32-bit range cannot hold.
        if (!isPlainNumber(text, true) || !fits || value > std::numeric_limits<qint32>::max() ||
            value < std::numeric_limits<qint32>::min()) {
            n.reason = QStringLiteral("%1不是整数: %2").arg(caption, field.toString());
            return n;
        }
        n.quantity = value;
    } else {
        if (!isPlainNumber(text, false)) {
            n.reason = QStringLiteral("%1不是数字: %2").arg(caption, field.toString());
            return n;
        }
        // The list's price replaces the source's and is pushed as it stands. A number too large to
        // read is beyond the range too.
        const std::optional<qint64> units = PriceUnits(text);
        // A negative price such as "-3" has a valid form and gets as far as this range check.
        if (!units || !IsPlatformPrice(*units)) {
            n.reason = caption + kPriceOutOfRangeText + QStringLiteral(": ") + field.toString();
            return n;
        }
        // Units are ten-thousandths: 128000 is stored as 12.8.
        n.price = double(*units) / 10000.0;
    }
    n.ok = true;
    return n;
}

QString CustomTextTooLong(const CustomListShape& shape, int index, QStringView text) {
    const CustomListColumn& column = shape.columns[index];
    // A limit of 0 means no check. The length is in UTF-16 units, so a character outside the basic
    // plane counts as two; with a limit of 128, 128 units pass and 129 do not.
    if (column.maxLength > 0 && text.size() > column.maxLength)
        return QStringLiteral("%1超过 %2 个字符").arg(column.caption).arg(column.maxLength);
    return {};
}

CustomListImportResult CustomListImport::importFile(const QSqlDatabase& db, CustomListKind kind, const QString& path,
                                                    const CustomListImportOptions& options,
                                                    const Progress& progress) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return failure(0, QStringLiteral("无法读取文件 %1: %2").arg(path, file.errorString()));
    const DecodedCsv decoded = DecodeCsvBytes(file.readAll());
    if (decoded.undecodableLine > 0)
        return failure(decoded.undecodableLine, kUndecodableText);
    return importText(db, kind, decoded.text, options, progress);
}

CustomListImportResult CustomListImport::importText(const QSqlDatabase& db, CustomListKind kind, QStringView text,
                                                    const CustomListImportOptions& options,
                                                    const Progress& progress) {
    const CustomListShape& shape = customListShape(kind);
    CsvRecordReader reader(text);
    QElapsedTimer clock;
    clock.start();
    // One interval in the past, so the first data record reports at once instead of after 100 ms.
    qint64 lastReport = -kProgressIntervalMs;

    // Every line is checked before the store is touched.
    std::vector<CheckedRow> rows;
    CsvRecord record;
    bool first = true;
    while (reader.next(record)) {
        // The title is the first record, not the first line: captions with quoted line breaks are
        // skipped whole. It is skipped before the field check, so its captions need not match the
        // shape.
        const bool title = first && options.hasTitle;
        first = false;
        if (title || record.blank)
            continue;
        if (progress && clock.elapsed() - lastReport >= kProgressIntervalMs) {
            lastReport = clock.elapsed();
            progress(record.line, reader.lineCount());
        }
        // The row copies its texts, because the record's views end with the next call of the
        // reader.
        CheckedRow row;
        const QString refused = checkRecord(shape, record, row);
        if (!refused.isEmpty())
            return failure(record.line, refused);
        rows.push_back(std::move(row));
    }
    if (!reader.error().isEmpty())
        return failure(record.line, reader.error());

    // Stays 0 until the first row is bound, so a failing delete is reported without a line number.
    int line = 0;
    try {
        Transaction tx(db);
        // Runs even when no data rows were read: a file with only a title empties the table and
        // succeeds with 0 imported.
        if (!options.append)
            runSql(db, QStringLiteral("delete from %1").arg(QLatin1String(shape.table)));
        if (!rows.empty()) {
            SqliteCursor insert(db, insertStatement(shape), {});
            for (const CheckedRow& row : rows) {
                line = row.line;
                bindRow(shape, row, insert);
            }
        }
        tx.commit();
    } catch (const SqlError& e) {
        return failure(line, e.text());
    }
    CustomListImportResult done;
    done.ok = true;
    done.imported = int(rows.size());
    return done;
}
