#include "store/Database.h"

#include "common/OwnerOnlyFiles.h"
#include "store/SchemaUpgrade.h"
#include "store/SqlRun.h"

#include <QDir>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>

namespace {
const QString kConnectionName = QStringLiteral("orvello");
int hideNonUnique = 0;
int busyTimeoutMs = 3000;

// Runs a statement and keeps the engine's text of a failure.
bool exec(QSqlDatabase& db, const QString& sql, QString* error) {
    QSqlQuery query(db);
    if (query.exec(sql))
        return true;
    if (error)
        *error = query.lastError().databaseText().isEmpty() ? query.lastError().text()
                                                            : query.lastError().databaseText();
    return false;
}
// A store written by a newer release may hold tables this build would misread or rebuild; it is
// refused before anything here writes to it.
bool layoutKnown(QSqlDatabase& db, QString* error) {
    QSqlQuery query(db);
    if (!query.exec(QStringLiteral("pragma user_version")) || !query.next())
        return true;
    const int layout = query.value(0).toInt();
    if (layout <= kStoreLayoutVersion)
        return true;
    if (error)
        *error = QStringLiteral("数据库由更新版本的程序建立(数据结构版本 %1,本程序只支持到 %2),"
                                "请用新版本的程序打开它.数据库文件没有被改动.")
                     .arg(layout)
                     .arg(kStoreLayoutVersion);
    return false;
}

// SQLite's result code for a database that cannot be written.
constexpr int kSqliteReadOnly = 8;

// A store that can be read but not written (a read-only file, or a header that marks the file as
// written by a newer format) would show its rows and then fail at every change. A table created in
// a transaction that is rolled back reaches neither the file nor its log, and such a file refuses
// it. Any other failure here (another program holding the write lock) is left to the statements
// that meet it, as before.
bool acceptsChanges(QSqlDatabase& db, QString* error) {
    QSqlQuery query(db);
    if (!query.exec(QStringLiteral("begin")))
        return true;
    bool ok = query.exec(QStringLiteral("create table _WriteCheck (x int)"));
    if (!ok) {
        const QSqlError failure = query.lastError();
        ok = (failure.nativeErrorCode().toInt() & 0xff) != kSqliteReadOnly;
        if (!ok && error)
            *error = failure.databaseText().isEmpty() ? failure.text() : failure.databaseText();
    }
    QSqlQuery(db).exec(QStringLiteral("rollback"));
    return ok;
}

// The store holds the shop passwords: only its owner may read it, its log and its shared-memory
// index (which SQLite creates with the rights of the store file). An older store made with the
// default rights is tightened once it is known to be a store. Another user's store that this one
// may write (a folder a team shares) keeps its rights: it is theirs to set.
void tightenStoreFiles(const QString& file) {
    for (const QString& part : {file, file + QStringLiteral("-wal"), file + QStringLiteral("-shm")})
        OwnerOnlyFiles::tighten(part);
}
} // namespace

bool tuneConnection(QSqlDatabase& db, QString* error) {
    return exec(db, QStringLiteral("pragma cache_size=-65536"), error) &&
           exec(db, QStringLiteral("pragma temp_store=MEMORY"), error);
}

bool Database::open(const QString& file, QString* error) {
    close();
    const QFileInfo info(file);
    if (!OwnerOnlyFiles::makeFolder(info.absolutePath())) {
        if (error)
            *error = QStringLiteral("无法创建数据文件夹: %1").arg(QDir::toNativeSeparators(info.absolutePath()));
        return false;
    }
    if (info.exists() && !info.isFile()) {
        if (error)
            *error = QStringLiteral("不是数据库文件: %1").arg(QDir::toNativeSeparators(file));
        return false;
    }
    // SQLite would take an empty file for a new store and write the tables into it; only a file the
    // program creates itself starts empty. An existing empty file was cut short or is not ours.
    if (info.exists() && info.size() == 0) {
        if (error)
            *error = QStringLiteral("数据库文件是空的(0 字节),不是有效的数据库,可能已损坏.请从备份恢复;"
                                    "若要新建空数据库,请先将该文件改名或移走.数据库文件没有被改动.");
        return false;
    }

    QString failure;
    bool ok = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), kConnectionName);
        db.setDatabaseName(file);
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=") + QString::number(busyTimeoutMs));
        ok = db.open();
        if (!ok)
            failure = db.lastError().text();
        // Reading the catalogue first makes SQLite look at the file's header and schema; a file
        // that is not a database, is damaged or is locked fails here, before any write.
        ok = ok && exec(db, QStringLiteral("select count(*) from sqlite_master"), &failure);
        ok = ok && layoutKnown(db, &failure);
        ok = ok && acceptsChanges(db, &failure);
        if (ok)
            tightenStoreFiles(file);
        ok = ok && exec(db, QStringLiteral("pragma journal_mode=WAL"), &failure);
        ok = ok && exec(db, QStringLiteral("pragma synchronous=NORMAL"), &failure);
        ok = ok && tuneConnection(db, &failure);
    }
    if (!ok) {
        if (error)
            *error = failure;
        close();
        return false;
    }
    return true;
}

void Database::setBusyTimeoutMs(int ms) {
    busyTimeoutMs = ms;
}

void Database::close() {
    if (!QSqlDatabase::contains(kConnectionName))
        return;
    forgetPreparedStatements(kConnectionName);
    {
        QSqlDatabase db = QSqlDatabase::database(kConnectionName, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(kConnectionName);
}

bool Database::isOpen() {
    return QSqlDatabase::contains(kConnectionName) && QSqlDatabase::database(kConnectionName, false).isOpen();
}

QSqlDatabase Database::connection() {
    return QSqlDatabase::database(kConnectionName, false);
}

int Database::hideNonUniqueAtOpen() {
    return hideNonUnique;
}

void Database::setHideNonUniqueAtOpen(int value) {
    hideNonUnique = value;
}
