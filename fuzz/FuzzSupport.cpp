/*
 * Gives fuzz targets a Qt application with default settings, text from raw bytes and an in-memory
 * store. The objects are function statics, so they outlive a single input.
 */
#include "FuzzSupport.h"

#include "common/ProgramFolder.h"
#include "store/BaseTables.h"
#include "store/SchemaUpgrade.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <cstdlib>

void startFuzzApplication(int* argc, char*** argv) {
    static QCoreApplication app(*argc, *argv);
    // Settings are read from the program folder: an empty one gives the defaults.
    static QTemporaryDir folder;
    ProgramFolder::set(folder.path());
}

// Invalid UTF-8 becomes replacement characters, so any bytes give a string.
QString textOf(const uint8_t* data, size_t size) {
    return QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
}

QSqlDatabase fuzzStore() {
    // The lambda runs on the first call only; later calls get the same connection, with the rows
    // earlier ones left.
    static const QString name = [] {
        const QString connection = QStringLiteral("fuzz");
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
        db.setDatabaseName(QStringLiteral(":memory:"));
        if (!db.open())
            std::abort();
        createMissingBaseTables(db);
        if (!upgradeSchema(db, QString()).ok)
            std::abort();
        return connection;
    }();
    return QSqlDatabase::database(name);
}
