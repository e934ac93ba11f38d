#pragma once
// The seller's two own lists and what tells them apart: the table, its columns in file and view
// order, their captions, the longest text each text column takes, and the number column. The SQL
// names here are the program's own table of names: nothing read from a file ever reaches them.
#include <QString>
#include <QStringList>

enum class CustomListKind { Price, Stock };

struct CustomListColumn {
    const char* name;  // column of the table
    QString caption;   // column caption of the view, the files and the templates
    int maxLength;     // longest text the column takes; 0 for the number column
};

struct CustomListShape {
    CustomListKind kind;
    const char* table;
    QList<CustomListColumn> columns; // file and view order (the view adds "序号" before them)
    int numberColumn;                // the price or the quantity
    bool numberIsInteger;            // quantity (whole number) or price (decimal)
    QString templateFileName;

    int fieldCount() const { return int(columns.size()); }
    QStringList captions() const;
};

const CustomListShape& customListShape(CustomListKind kind);
