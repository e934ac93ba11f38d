#include "store/OwnConnection.h"

#include "store/Database.h"
#include "store/SqlRun.h"

#include <QSqlError>

OwnConnection::OwnConnection(const QString& databaseFile)
    : name(QStringLiteral("worker-%1").arg(++connectionNumber)) {
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
    db.setDatabaseName(databaseFile);
    db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=3000"));
    if (!db.open())
        failure = db.lastError().text();
    else
        tuneConnection(db, &failure);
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
