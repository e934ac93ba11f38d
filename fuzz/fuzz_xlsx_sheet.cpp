// A supplier's .xlsx file as it is read from disk: the archive, the workbook's entries and the first
// sheet's cells. Whatever the bytes, the reader gives rows or a message, never both, and the rows
// have the shape the import takes.
#include "FuzzSupport.h"

#include "customlists/SheetReader.h"

#include <QFile>
#include <QTemporaryDir>
#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    startFuzzApplication(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("sheet.xlsx"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        file.write(reinterpret_cast<const char*>(data), qint64(size)) != qint64(size))
        std::abort();
    file.close();
    // Small limits keep each run quick; the checks are the same at any size.
    SheetReadLimits limits;
    limits.maxEntryBytes = 4 * 1024 * 1024;
    limits.maxCells = 100'000;
    const SheetReadResult result = ReadXlsxSheet(path, {}, limits);
    if (result.ok != result.error.isEmpty() || (!result.ok && !result.rows.isEmpty()))
        std::abort();
    if (!result.ok)
        return 0;
    if (!result.sheetNames.contains(result.sheetName) ||
        (!result.rows.isEmpty() && result.rows.last().isEmpty()))
        std::abort();
    qsizetype width = -1;
    for (const QStringList& row : result.rows) {
        if (row.isEmpty())
            continue;
        if ((width >= 0 && row.size() != width) || row.size() > kMaxSheetColumns)
            std::abort();
        width = row.size();
    }
    return 0;
}
