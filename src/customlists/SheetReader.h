#pragma once
// Reads one sheet of a supplier's .xlsx workbook into rows of text cells, the records a CSV file
// gives: each cell as the sheet shows it (numbers without float noise, dates as yyyy-MM-dd,
// formulas by their last computed value, TRUE / FALSE), placed by its reference so that empty
// cells in between stay empty. Rows keep their sheet numbers (row i is sheet row i + 1): an empty
// row is a record with no fields, as a blank CSV line is. Rows with cells are as wide as the
// widest, as a spreadsheet saves its used range as CSV.
//
// Workbooks come from outside: every entry is read under a size limit whatever the archive
// claims, DTDs are refused, and a sheet with merged cells is refused since its rows would be
// ambiguous. Every failure is a message for the seller.
#include <QList>
#include <QString>
#include <QStringList>

struct SheetReadLimits {
    qint64 maxEntryBytes = 200LL * 1024 * 1024; // one entry of the archive, inflated
    qint64 maxCells = 20'000'000;              // cells of the rows read, the empty ones between counted
};

struct SheetReadResult {
    bool ok = false;
    QList<QStringList> rows;
    QStringList sheetNames; // every sheet of the workbook, as the tabs show them (when it could be read)
    QString sheetName;      // the sheet read
    QString error;          // "无法读取表格文件 a.xlsx: …"
};

// The sheet named `sheetName`, or the first one when it is empty.
SheetReadResult ReadXlsxSheet(const QString& file, const QString& sheetName = {},
                              const SheetReadLimits& limits = {});

inline constexpr int kMaxSheetRows = 1'048'576;
inline constexpr int kMaxSheetColumns = 16'384;
