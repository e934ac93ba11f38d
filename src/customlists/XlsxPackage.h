#pragma once
// The entries of an .xlsx workbook, a zip archive. An entry is read whole but never past a limit: the
// sizes in the archive's headers are only the writer's word, so the limit is held while inflating.
#include <QByteArray>
#include <QFile>
#include <QString>
#include <memory>

class QuaZip;

class XlsxPackage {
public:
    XlsxPackage(const QString& path, qint64 maxEntryBytes);
    ~XlsxPackage();

    // Empty when the archive is open; else why it is not, for the seller.
    QString openError() const { return failure; }
    bool contains(const QString& entry);
    // The entry's bytes; false, with `error` saying why, when it is missing, damaged or too large.
    bool read(const QString& entry, QByteArray& bytes, QString& error);

private:
    QFile file;
    std::unique_ptr<QuaZip> zip;
    qint64 maxEntryBytes;
    QString failure;
};
