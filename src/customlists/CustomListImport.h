#pragma once
// Imports a comma-separated file into one of the custom lists as one transaction: every line is
// read and checked first (field count, text lengths, the quantity a whole number, the price one the
// platform can hold), then the table is emptied (unless appending) and the rows are inserted. Any
// failure leaves the table as it was and names the line and the reason.
#include "customlists/CustomListKind.h"

#include <QSqlDatabase>
#include <QString>
#include <QStringView>
#include <functional>

struct CustomListImportOptions {
    bool hasTitle = true; // the first line holds the column captions
    bool append = false;  // keep the rows already in the table
};

struct CustomListImportResult {
    bool ok = false;
    int imported = 0; // rows inserted (0 when the import failed)
    int line = 0;     // 1-based line of the failure; 0 when the file as a whole failed
    QString reason;

    // The failure as the seller reads it: "第 5 行: 价格不是数字: abc".
    QString failureText() const;
};

class CustomListImport {
public:
    // Receives the 1-based line being read and the file's number of lines, about ten times a
    // second at most.
    using Progress = std::function<void(int line, int lineCount)>;

    static CustomListImportResult importFile(const QSqlDatabase& db, CustomListKind kind, const QString& path,
                                             const CustomListImportOptions& options, const Progress& progress = {});
    static CustomListImportResult importText(const QSqlDatabase& db, CustomListKind kind, QStringView text,
                                             const CustomListImportOptions& options, const Progress& progress = {});
};

// The checks of one field of the number column: the stored value, or a reason.
struct CustomNumber {
    bool ok = false;
    double price = 0;
    qint64 quantity = 0;
    QString reason;
};
CustomNumber ParseCustomNumber(const CustomListShape& shape, QStringView field);
// Empty when `text` fits column `index`; else why not.
QString CustomTextTooLong(const CustomListShape& shape, int index, QStringView text);
