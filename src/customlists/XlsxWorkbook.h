#pragma once
// The workbook's table of contents: its sheets by name, in the order the tabs show them, each
// with the archive path of its cells, and where the shared strings and the cell styles are.
#include <QString>
#include <QStringList>

class XlsxPackage;

struct XlsxWorkbook {
    QStringList sheetNames;
    QStringList sheetEntries;   // archive path of each sheet in sheetNames
    QString sharedStringsEntry; // empty when the workbook has none
    QString stylesEntry;
    bool date1904 = false; // dates count from 1904-01-01 (old Mac workbooks) instead of 1900
};

// False, with `error` set, when the workbook's own entries are missing or malformed.
bool ReadXlsxWorkbook(XlsxPackage& package, XlsxWorkbook& book, QString& error);
