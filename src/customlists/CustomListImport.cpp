#include "customlists/CustomListImport.h"

#include "customlists/CsvRecordReader.h"
#include "store/SqlRun.h"
#include "store/SqliteCursor.h"

#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
#include <QVariantList>
#include <limits>
#include <vector>

namespace {
constexpr int kProgressIntervalMs = 100;

struct CheckedRow {
    int line;
    QVariantList values;
};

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

// The record's values ready to bind, or the reason it is refused.
QString checkRecord(const CustomListShape& shape, const CsvRecord& record, QVariantList& values) {
    if (record.fields.size() != shape.fieldCount())
        return QStringLiteral("有 %1 个字段,应为 %2 个").arg(record.fields.size()).arg(shape.fieldCount());
    values.clear();
    values.reserve(shape.fieldCount());
    for (int i = 0; i < shape.fieldCount(); ++i) {
        const QString& field = record.fields[i];
        if (i == shape.numberColumn) {
            const CustomNumber number = ParseCustomNumber(shape, field);
            if (!number.ok)
                return number.reason;
            values << (shape.numberIsInteger ? QVariant(number.quantity) : QVariant(number.price));
            continue;
        }
        const QString tooLong = CustomTextTooLong(shape, i, field);
        if (!tooLong.isEmpty())
            return tooLong;
        values << field;
    }
    return {};
}
} // namespace

QString CustomListImportResult::failureText() const {
    return line > 0 ? QStringLiteral("第 %1 行: %2").arg(line).arg(reason) : reason;
}

CustomNumber ParseCustomNumber(const CustomListShape& shape, const QString& field) {
    // Blanks around the number are allowed; signs and a decimal point as a person writes them.
    static const QRegularExpression decimal(QStringLiteral("^[+-]?(\\d+(\\.\\d*)?|\\.\\d+)$"));
    static const QRegularExpression integer(QStringLiteral("^[+-]?\\d+$"));
    const QString caption = shape.columns[shape.numberColumn].caption;
    const QString text = field.trimmed();
    CustomNumber n;
    if (shape.numberIsInteger) {
        bool fits = false;
        const qint64 value = text.toLongLong(&fits);
        if (!integer.match(text).hasMatch() || !fits || value > std::numeric_limits<qint32>::max() ||
            value < std::numeric_limits<qint32>::min()) {
            n.reason = QStringLiteral("%1不是整数: %2").arg(caption, field);
            return n;
        }
        n.quantity = value;
    } else {
        bool fits = false;
        const double value = text.toDouble(&fits);
        if (!decimal.match(text).hasMatch() || !fits || value > 1e12 || value < -1e12) {
            n.reason = QStringLiteral("%1不是数字: %2").arg(caption, field);
            return n;
        }
        n.price = value;
    }
    n.ok = true;
    return n;
}

QString CustomTextTooLong(const CustomListShape& shape, int index, const QString& text) {
    const CustomListColumn& column = shape.columns[index];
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
    const QString text = DecodeCsvBytes(file.readAll());
    return importText(db, kind, text, options, progress);
}

CustomListImportResult CustomListImport::importText(const QSqlDatabase& db, CustomListKind kind, QStringView text,
                                                    const CustomListImportOptions& options,
                                                    const Progress& progress) {
    const CustomListShape& shape = customListShape(kind);
    CsvRecordReader reader(text);
    QElapsedTimer clock;
    clock.start();
    qint64 lastReport = -kProgressIntervalMs;

    // Every line is checked before the store is touched.
    std::vector<CheckedRow> rows;
    CsvRecord record;
    bool first = true;
    while (reader.next(record)) {
        const bool title = first && options.hasTitle;
        first = false;
        if (title || record.blank)
            continue;
        if (progress && clock.elapsed() - lastReport >= kProgressIntervalMs) {
            lastReport = clock.elapsed();
            progress(record.line, reader.lineCount());
        }
        CheckedRow row{record.line, {}};
        const QString refused = checkRecord(shape, record, row.values);
        if (!refused.isEmpty())
            return failure(record.line, refused);
        rows.push_back(std::move(row));
    }
    if (!reader.error().isEmpty())
        return failure(record.line, reader.error());

    int line = 0;
    try {
        Transaction tx(db);
        if (!options.append)
            runSql(db, QStringLiteral("delete from %1").arg(QLatin1String(shape.table)));
        if (!rows.empty()) {
            SqliteCursor insert(db, insertStatement(shape), {});
            for (const CheckedRow& row : rows) {
                line = row.line;
                insert.execAgain(row.values);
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
