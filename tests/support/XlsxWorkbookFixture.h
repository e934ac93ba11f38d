#pragma once
// .xlsx workbooks written entry by entry with QuaZip for the sheet reader's tests, so that no binary
// file is kept in the repository.
#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <utility>

using XlsxEntries = QList<std::pair<QString, QByteArray>>; // archive path, bytes

extern const QByteArray kXlsxDeclaration;
extern const QByteArray kXlsxMainNs;

// Every workbook has the same shared strings and cell styles.
// Shared strings: 0 "货号", 1 "黑色" in two rich runs, 2 "東京" with a phonetic guide, 3 " S / M ".
// Cell styles: 0 General, 1 built-in date (14), 2 "yyyy/m/d", 3 "h:mm" (a time, no date),
// 4 "0.00", 5 the Chinese built-in date 31. The date format in cellStyleXfs is no cell style.
QByteArray XlsxSheet(const QByteArray& rows, const QByteArray& afterData = {});
// A workbook of these sheets (name, sheet XML).
XlsxEntries XlsxWorkbookEntries(const QList<std::pair<QString, QByteArray>>& sheets,
                                const QByteArray& workbookPr = {});
XlsxEntries XlsxOneSheet(const QByteArray& rows, const QByteArray& afterData = {});
QByteArray Zipped(const XlsxEntries& entries);
// The same archive with `name`'s headers claiming `claimed` bytes inflated, its data unchanged.
QByteArray WithClaimedSize(const QByteArray& archive, const QString& name, ulong claimed);
// Rows as "a|b|c"; an empty row as "".
QStringList ShownRows(const QList<QStringList>& rows);

class XlsxTempFiles {
public:
    QString write(const QByteArray& bytes, const QString& name = QStringLiteral("供货商.xlsx"));

private:
    QTemporaryDir dir;
    int count = 0;
};
