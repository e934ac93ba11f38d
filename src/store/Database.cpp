#include "store/Database.h"

#include <QDir>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>

namespace {
const QString kConnectionName = QStringLiteral("orvello");
int hideNonUnique = 0;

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
} // namespace

bool Database::open(const QString& file, QString* error) {
    close();
    const QFileInfo info(file);
    if (!QDir().mkpath(info.absolutePath())) {
        if (error)
            *error = QStringLiteral("无法创建数据文件夹: %1").arg(QDir::toNativeSeparators(info.absolutePath()));
        return false;
    }
    if (info.exists() && !info.isFile()) {
        if (error)
            *error = QStringLiteral("不是数据库文件: %1").arg(QDir::toNativeSeparators(file));
        return false;
    }

    QString failure;
    bool ok = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), kConnectionName);
        db.setDatabaseName(file);
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=3000"));
        ok = db.open();
        if (!ok)
            failure = db.lastError().text();
        // Reading the catalogue first makes SQLite look at the file's header and schema; a file
        // that is not a database, is damaged or is locked fails here, before any write.
        ok = ok && exec(db, QStringLiteral("select count(*) from sqlite_master"), &failure);
        ok = ok && exec(db, QStringLiteral("pragma journal_mode=WAL"), &failure);
        ok = ok && exec(db, QStringLiteral("pragma synchronous=NORMAL"), &failure);
    }
    if (!ok) {
        if (error)
            *error = failure;
        close();
        return false;
    }
    return true;
}

void Database::close() {
    if (!QSqlDatabase::contains(kConnectionName))
        return;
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
