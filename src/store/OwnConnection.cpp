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
        // Workers read a big list once, mostly in order: a small cache of their own does as well
        // as a big one, and the memory of a big one stays with the program after they close.
        QSqlQuery(db).exec(QStringLiteral("pragma cache_size=-8192"));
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
