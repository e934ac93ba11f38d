#pragma once
// Running the download's statements with bound values. A failure becomes a StoreFailure carrying
// the engine's own words and the statement, for the message and the debug pane.
#include <QSqlDatabase>
#include <QSqlError>
#include <QString>
#include <QVariantList>

struct StoreFailure {
    QString error;
    QString statement;
};

// The engine's text when it has one ("database or disk is full"), else the driver's.
QString StoreErrorText(const QSqlError& error);

// Prepares `sql`, binds `values` by position and runs it once, straight through SQLite: Qt's
// driver looks every placeholder up by its position in a list, which costs more than the
// statement itself at hundreds of placeholders. A null text goes in as empty text: a missing
// element reads as empty, and the text columns refuse null.
void ExecOnce(const QSqlDatabase& db, const QString& sql, const QVariantList& values);
