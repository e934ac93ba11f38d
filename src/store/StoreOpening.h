#pragma once
// Start-up of the local store: open the database file, create the tables a new file lacks, then
// bring the schema up to date. Nothing here talks to the user; the caller reports the outcome.
#include <QSqlDatabase>
#include <QString>
#include <optional>

struct StoreOpening {
    // False when the file could not be opened (damaged, empty, not a database, locked, written by a
    // newer release); the store is then closed and openError holds the reason.
    bool opened = false;
    QString openError;
    // False when creating the base tables or an upgrade step failed; upgradeError holds the engine's
    // text. The store is open and usable with the schema it has; the steps after the failed one did
    // not run.
    bool upgraded = false;
    QString upgradeError;

    bool ok() const { return opened && upgraded; }
};

// Opens `databaseFile` as the program's connection and upgrades it. Records the hide-non-unique
// setting as read at open (Database::hideNonUniqueAtOpen) once the upgrade has run.
StoreOpening openStore(const QString& databaseFile);

// Creates the primary indexes that are missing, in one transaction. Returns the engine's text when
// that failed (nothing is created then), or nothing.
std::optional<QString> optimiseDatabase(const QSqlDatabase& db);
