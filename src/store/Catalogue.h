#pragma once
// Existence checks against the engine's own catalogue; names compare without regard to case.
#include <QSqlDatabase>
#include <QString>

bool tableExists(const QSqlDatabase& db, const QString& table);
bool columnExists(const QSqlDatabase& db, const QString& table, const QString& column);
bool indexExists(const QSqlDatabase& db, const QString& index);
