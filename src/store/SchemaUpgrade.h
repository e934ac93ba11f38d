#pragma once
// Brings a database of any earlier layout up to the current one. Every step checks the
// catalogue for one table, column or index and adds it only when it is missing, so on an
// up-to-date database the whole run only reads.
#include <QSqlDatabase>
#include <QString>

// The layout this build brings a store to: the number of upgrade steps, stamped into the file
// (pragma user_version) once all of them have run. A store stamped higher was written by a newer
// release whose tables this build does not know, and is not opened. One more with every new step.
inline constexpr int kStoreLayoutVersion = 42;

struct UpgradeResult {
    bool ok = true;
    QString error;          // the engine's text of the step that failed
    int hideNonUnique = 0;  // Parameter::HideNonUnique as read (or created) at open
};

// Runs the steps in their fixed order; the first step the engine rejects ends the run
// (later steps are left for the next start). Each step is one transaction. A run that completes
// stamps the store with kStoreLayoutVersion.
UpgradeResult upgradeSchema(const QSqlDatabase& db, const QString& relayDefaultAddress);

// The index definitions, by name, in creation order.
struct IndexDefinition {
    const char* name;
    const char* table;
    const char* columns;
};
const QList<IndexDefinition>& indexDefinitions();

// Creates IX_Source_01..05 and IX_Object_01..05 where missing (the optimisation command).
void createPrimaryIndexes(const QSqlDatabase& db);
