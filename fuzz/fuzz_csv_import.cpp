// A seller's CSV file as it is read from disk: the byte decoding (UTF-8, else GBK, else refused),
// the record reader with quoted fields, and the import into both custom lists, which either takes
// every line or leaves the table exactly as it was.
#include "FuzzSupport.h"

#include "customlists/CsvRecordReader.h"
#include "customlists/CsvTextDecoding.h"
#include "customlists/CustomListImport.h"
#include "store/SqlRun.h"

#include <QByteArray>
#include <cstdlib>

namespace {
const QString kKeptRow = QStringLiteral("kept");

qint64 rowsIn(const QSqlDatabase& db, const char* table) {
    return scalarSql(db, QStringLiteral("select count(*) from ") + QLatin1String(table)).toLongLong();
}

// Every record lies on or after the line before it, and a blank record has no fields.
void readAllRecords(const QString& text) {
    CsvRecordReader reader(text);
    CsvRecord record;
    int lastLine = 0;
    while (reader.next(record)) {
        if (record.line < lastLine || record.line < 1 || (record.blank && !record.fields.isEmpty()))
            std::abort();
        lastLine = record.line;
    }
}

void importInto(CustomListKind kind, const QString& text, bool hasTitle, bool append) {
    QSqlDatabase db = fuzzStore();
    const CustomListShape& shape = customListShape(kind);
    // One row the import must keep when appending, and keep whole when it fails.
    runSql(db, QStringLiteral("delete from ") + QLatin1String(shape.table));
    CustomListImportOptions keepOne;
    keepOne.hasTitle = false;
    QStringList fields;
    for (int i = 0; i < shape.fieldCount(); ++i)
        fields << (i == shape.numberColumn ? QStringLiteral("1") : kKeptRow);
    if (!CustomListImport::importText(db, kind, fields.join(QLatin1Char(',')), keepOne).ok)
        std::abort();

    CustomListImportOptions options;
    options.hasTitle = hasTitle;
    options.append = append;
    const CustomListImportResult result = CustomListImport::importText(db, kind, text, options);
    const qint64 rows = rowsIn(db, shape.table);
    if (!result.ok && (rows != 1 || result.imported != 0))
        std::abort();
    if (result.ok && rows != result.imported + (append ? 1 : 0))
        std::abort();
    (void)result.failureText();
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    startFuzzApplication(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const DecodedCsv decoded = DecodeCsvBytes(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
    // Refused bytes name a line of the file; read bytes are imported.
    if (decoded.undecodableLine > 0) {
        if (!decoded.text.isEmpty())
            std::abort();
        return 0;
    }
    const QString& text = decoded.text;
    readAllRecords(text);
    // The first byte picks the options, so the corpus covers each of them.
    const bool hasTitle = size > 0 && (data[0] & 1);
    const bool append = size > 0 && (data[0] & 2);
    importInto(CustomListKind::Price, text, hasTitle, append);
    importInto(CustomListKind::Stock, text, hasTitle, append);
    return 0;
}
