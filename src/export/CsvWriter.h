#pragma once
// Comma-separated files as the sellers' spreadsheets open them: GBK text, one record per line,
// every line ended by CR LF (the last one too), fields joined by ",".
//
// A field goes out as it stands unless it holds a comma, a double quote or a line break: such a
// field is enclosed in double quotes with its own quotes doubled, so a title with a comma stays
// one field instead of shifting the rest of its line.
#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

// One field as written.
QString CsvField(const QString& text);
// One record without its line end.
QString CsvRecord(const QStringList& fields);
// The whole file: every record followed by CR LF, encoded as GBK (characters GBK lacks become "?").
QByteArray CsvFileBytes(const QList<QStringList>& records);

// Writes the file at once, replacing what was there. On failure returns false with the
// system's reason in `error` and leaves an existing file untouched.
bool WriteCsvFile(const QString& path, const QList<QStringList>& records, QString* error);

// The save dialog's filter of every export, and the extension it adds.
inline const QString kCsvFileFilter = QStringLiteral("csv 文件(*.csv)");
// `chosen` with ".csv" added when the user typed no extension.
QString WithCsvExtension(const QString& chosen);
