#pragma once
// Which cell styles show a number as a date. A sheet stores a date as a day count; only its
// style's number format says that "45292" is 2024-01-01.
#include <QByteArray>
#include <QList>
#include <QString>

// One entry per cell style (the cell's s="…"), true for those with a date format.
bool ReadXlsxDateStyles(const QByteArray& bytes, const QString& entry, QList<bool>& dateStyles,
                        QString& error);

// A format code shows a date when it has a year, a day, or a month that is not minutes ("m"
// beside "h" or "s" is minutes: times of day are not dates).
bool IsDateFormatCode(QStringView code);
// Excel's own formats without a code in the file: 14-17 and 22, and the East Asian date
// formats 27-31, 36 and 50-58 that Chinese workbooks use.
bool IsBuiltInDateFormat(int id);
