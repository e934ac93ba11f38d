/*
 * Opens a zip archive and hands out its entries as whole byte arrays. The constructor records a
 * failure instead of throwing, and contains and read then refuse every entry. Reading goes through
 * the archive's one current entry, which contains selects and the rest of read works on.
 */
#include "customlists/XlsxPackage.h"

#include <quazip.h>
#include <quazipfile.h>
#include <quazipfileinfo.h>

#include <algorithm>

namespace {
constexpr qint64 kChunkBytes = 256 * 1024;
// Room taken ahead for an entry; a larger one grows as it inflates.
constexpr qint64 kMaxReserveBytes = 32 * 1024 * 1024;
} // namespace

XlsxPackage::XlsxPackage(const QString& path, qint64 maxEntryBytes)
    : file(path), maxEntryBytes(maxEntryBytes) {
    if (!file.open(QIODevice::ReadOnly)) {
        failure = file.errorString();
        return;
    }
    // `zip` stays null when the file could not be opened; the check of `failure` in contains keeps
    // it from being used then.
    zip = std::make_unique<QuaZip>(&file);
    // Old .xls files and encrypted workbooks are no zip archives either.
    if (!zip->open(QuaZip::mdUnzip))
        failure = QStringLiteral(
            "不是 Excel 工作簿 (.xlsx),或文件已损坏 (旧的 .xls 或加密的工作簿请在 Excel 中另存为 .xlsx)");
}

XlsxPackage::~XlsxPackage() {
    if (zip && zip->isOpen())
        zip->close();
}

bool XlsxPackage::contains(const QString& entry) {
    // Entry names are compared without case in the package format.
    return failure.isEmpty() && zip->setCurrentFile(entry, QuaZip::csInsensitive);
}

bool XlsxPackage::read(const QString& entry, QByteArray& bytes, QString& error) {
    bytes.clear();
    // This also makes the entry the current one, which getCurrentFileInfo and QuaZipFile below
    // refer to.
    if (!contains(entry)) {
        error = QStringLiteral("工作簿中缺少 %1").arg(entry);
        return false;
    }
    const QString tooLarge =
        QStringLiteral("工作簿中的 %1 解压后超过 %2 MB").arg(entry).arg(maxEntryBytes / (1024 * 1024));
    const QString damaged = QStringLiteral("工作簿中的 %1 已损坏").arg(entry);
    QuaZipFileInfo64 info;
    if (!zip->getCurrentFileInfo(&info)) {
        error = damaged;
        return false;
    }
    // An entry that admits to being too large is refused before any inflating. The size is
    // unsigned in the header, so a huge one turns negative here.
    if (qint64(info.uncompressedSize) > maxEntryBytes || qint64(info.uncompressedSize) < 0) {
        error = tooLarge;
        return false;
    }
    QuaZipFile inflating(zip.get());
    if (!inflating.open(QIODevice::ReadOnly)) {
        error = damaged;
        return false;
    }
    // Capped, so that a header's claim alone cannot take more than 32 MB.
    bytes.reserve(std::min<qint64>(qint64(info.uncompressedSize), kMaxReserveBytes));
    for (;;) {
        const qsizetype at = bytes.size();
        // One byte beyond the limit may be read, to tell an entry of exactly the limit from a
        // larger one. At 209,715,200 bytes under a 200 MB limit the room is 1: reading 0 bytes
        // accepts the entry, reading 1 refuses it. The size never exceeds the limit here, so room
        // is at least 1.
        const qint64 room = std::min<qint64>(kChunkBytes, maxEntryBytes + 1 - at);
        bytes.resize(at + room);
        const qint64 got = inflating.read(bytes.data() + at, room);
        if (got < 0) {
            bytes.clear();
            error = damaged;
            return false;
        }
        bytes.resize(at + got);
        if (bytes.size() > maxEntryBytes) {
            bytes.clear();
            // The buffer belongs to the caller, so clearing alone could leave its memory taken.
            bytes.squeeze();
            error = tooLarge;
            return false;
        }
        if (got == 0)
            break;
    }
    inflating.close();
    // The checksum is compared on closing, after the last byte.
    if (inflating.getZipError() != UNZ_OK) {
        bytes.clear();
        error = damaged;
        return false;
    }
    return true;
}
