#pragma once
// What the lists' popup menus share: the export file chosen and written, a column of the
// selected rows copied, an item's page copied or opened.
#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <functional>

// The save dialog with prefix + local time ("sExport20261215093000") suggested; empty when
// cancelled. ".csv" is added when the seller typed no extension.
QString ChooseExportFile(const QString& prefix);
// Writes the records; a file that cannot be written is reported and false returned.
bool WriteExportFile(const QString& path, const QList<QStringList>& records);

// The whole export: the save dialog with `prefix`, the captions as the first record, then for each
// of `rows` the texts of every column (textAt(row, column)), the file written and `doneMessage`
// shown. Cancelling writes nothing; a failure is reported instead of the message.
void ExportRows(const QString& prefix, const QStringList& captions, const QList<int>& rows,
                const std::function<QString(int row, int column)>& textAt, const QString& doneMessage);
// 0 .. count-1: every row of a list.
QList<int> AllRows(int count);

// The texts joined by CR LF onto the clipboard, empty ones before the first text left out; the
// clipboard is left alone when nothing remains.
void CopyLines(QStringList texts);

// The item's page on the marketplace, from the item page setting.
QUrl ItemPageUrl(const QString& numIid);
// Hands a web page to the system's browser: only http and https, so a stored address can never
// start a local program.
void OpenWebPage(const QUrl& page);
