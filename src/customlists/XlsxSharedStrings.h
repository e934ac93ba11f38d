#pragma once
// The workbook's shared strings: most text cells hold only an index into this table.
#include <QByteArray>
#include <QString>
#include <QStringList>

bool ReadXlsxSharedStrings(const QByteArray& bytes, const QString& entry, QStringList& strings,
                           QString& error);
