/*
 * Turns one sheet of a workbook file into rows of text by running the package, workbook, shared
 * string, style and cell readers in turn. Shared strings and date styles are loaded into the
 * context before the cells, because each cell's text is settled while the sheet is streamed. The
 * first step that fails ends the run, and its reason goes through failed into the result.
 */
#include "customlists/SheetReader.h"

#include "customlists/XlsxPackage.h"
#include "customlists/XlsxSharedStrings.h"
#include "customlists/XlsxSheetCells.h"
#include "customlists/XlsxStyles.h"
#include "customlists/XlsxWorkbook.h"

#include <QFileInfo>

namespace {
SheetReadResult failed(SheetReadResult result, const QString& file, const QString& reason) {
    result.ok = false;
    // Rows read before the failure are dropped, but sheetNames stays, so a wrong sheet name still
    // returns the names there are.
    result.rows.clear();
    // Both texts go in with one arg() call, so a "%2" in the file name is not replaced.
    result.error = QStringLiteral("无法读取表格文件 %1: %2").arg(QFileInfo(file).fileName(), reason);
    return result;
}

QString quotedNames(const QStringList& names) {
    QStringList quoted;
    for (const QString& n : names)
        quoted << QStringLiteral("“%1”").arg(n);
    return quoted.join(u'、');
}
} // namespace

SheetReadResult ReadXlsxSheet(const QString& file, const QString& sheetName, const SheetReadLimits& limits) {
    SheetReadResult result;
    XlsxPackage package(file, limits.maxEntryBytes);
    if (!package.openError().isEmpty())
        return failed(result, file, package.openError());
    QString error;
    XlsxWorkbook book;
    if (!ReadXlsxWorkbook(package, book, error))
        return failed(result, file, error);
    result.sheetNames = book.sheetNames;

    // Index 0 exists for an empty name, since ReadXlsxWorkbook fails on a workbook without
    // worksheets. An unknown name gives -1.
    const qsizetype index = sheetName.isEmpty() ? 0 : book.sheetNames.indexOf(sheetName);
    if (index < 0)
        return failed(result, file,
                      QStringLiteral("没有名为“%1”的工作表,工作簿中有: %2")
                          .arg(sheetName, quotedNames(book.sheetNames)));
    result.sheetName = book.sheetNames[index];

    XlsxSheetContext context;
    context.date1904 = book.date1904;
    context.maxCells = limits.maxCells;
    QByteArray bytes;
    // An empty entry name means the workbook lists no such part, which is no error; a part that is
    // listed must be readable.
    if (!book.sharedStringsEntry.isEmpty() &&
        (!package.read(book.sharedStringsEntry, bytes, error) ||
         !ReadXlsxSharedStrings(bytes, book.sharedStringsEntry, context.sharedStrings, error)))
        return failed(result, file, error);
    if (!book.stylesEntry.isEmpty() &&
        (!package.read(book.stylesEntry, bytes, error) ||
         !ReadXlsxDateStyles(bytes, book.stylesEntry, context.dateStyles, error)))
        return failed(result, file, error);
    // sheetEntries runs parallel to sheetNames, so one index serves both.
    const QString& entry = book.sheetEntries[index];
    if (!package.read(entry, bytes, error) || !ReadXlsxSheetCells(bytes, entry, context, result.rows, error))
        return failed(result, file, error);
    result.ok = true;
    return result;
}
