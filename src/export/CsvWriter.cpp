/*
 * Builds the file from the inside out: CsvField() quotes, CsvRecord() joins, CsvFileBytes() adds
 * line ends and encodes. WriteCsvFile() has all the bytes in memory before it opens anything.
 */
#include "export/CsvWriter.h"

#include <QFileInfo>
#include <QSaveFile>
#include <QStringEncoder>

QString CsvField(const QString& text) {
    const bool needsQuotes =
        text.contains(u',') || text.contains(u'"') || text.contains(u'\r') || text.contains(u'\n');
    if (!needsQuotes)
        return text;
    QString quoted = text;
    // Inner quotes are doubled before the outer pair is added, so the outer ones stay single:
    // a,"b" becomes "a,""b""".
    quoted.replace(u'"', QStringLiteral("\"\""));
    return u'"' + quoted + u'"';
}

QString CsvRecord(const QStringList& fields) {
    QStringList written;
    written.reserve(fields.size());
    for (const QString& field : fields)
        written.append(CsvField(field));
    return written.join(u',');
}

QByteArray CsvFileBytes(const QList<QStringList>& records) {
    QString text;
    for (const QStringList& record : records) {
        text += CsvRecord(record);
        text += QStringLiteral("\r\n");
    }
    QStringEncoder gbk("GBK");
    return gbk.encode(text);
}

bool WriteCsvFile(const QString& path, const QList<QStringList>& records, QString* error) {
    QSaveFile file(path);
    const QByteArray bytes = CsvFileBytes(records);
    // The data goes to a temporary file that only commit() renames over `path`. The chain stops at
    // the first failure, and without a commit the temporary file is dropped.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        if (error)
            *error = file.errorString();
        return false;
    }
    return true;
}

QString WithCsvExtension(const QString& chosen) {
    // An empty path means a cancelled dialog and must stay empty, or callers would take ".csv" for
    // a chosen file.
    if (chosen.isEmpty() || !QFileInfo(chosen).suffix().isEmpty())
        return chosen;
    return chosen + QStringLiteral(".csv");
}
