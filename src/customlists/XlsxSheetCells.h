#pragma once
// The cells of one worksheet entry, streamed into rows of text (see SheetReader.h for their shape).
#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

struct XlsxSheetContext {
    QStringList sharedStrings;
    QList<bool> dateStyles; // by cell style index
    bool date1904 = false;
    qint64 maxCells = 0;
};

bool ReadXlsxSheetCells(const QByteArray& bytes, const QString& entry, const XlsxSheetContext& context,
                        QList<QStringList>& rows, QString& error);
