#include "store/OwnConnection.h"

#include "store/Database.h"
#include "store/SqlRun.h"

#include <QSqlError>
#include <QSqlQuery>

OwnConnection::OwnConnection(const QString& databaseFile)
    : name(QStringLiteral("worker-%1").arg(++connectionNumber)) {
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
    db.setDatabaseName(databaseFile);
    db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=3000"));
    if (!db.open())
        failure = db.lastError().text();
    else if (tuneConnection(db, &failure))
        // Workers mostly read big lists: pages read through a memory map are not copied into the
        // connection's cache first (about 10% off a first load's read). Without it they are read
        // as before, so its failure does not matter.
        QSqlQuery(db).exec(QStringLiteral("pragma mmap_size=1073741824"));
}

OwnConnection::~OwnConnection() {
    forgetPreparedStatements(name);
    QSqlDatabase::database(name, false).close();
    QSqlDatabase::removeDatabase(name);
}

QSqlDatabase OwnConnection::db() const {
    if (!failure.isEmpty())
        throw SqlError(failure);
    return QSqlDatabase::database(name, false);
}
