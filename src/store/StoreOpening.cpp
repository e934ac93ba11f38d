/*
 * Opens the database file, creates missing base tables and then upgrades the layout, each stage
 * needing the one before, and separately builds the primary indexes on request.
 */
#include "store/StoreOpening.h"

#include "common/AppSettings.h"
#include "store/BaseTables.h"
#include "store/Database.h"
#include "store/SchemaUpgrade.h"
#include "store/SqlRun.h"

StoreOpening openStore(const QString& databaseFile) {
    StoreOpening outcome;
    if (!Database::open(databaseFile, &outcome.openError))
        return outcome;
    outcome.opened = true;
    const QSqlDatabase db = Database::connection();
    try {
        createMissingBaseTables(db);
    } catch (const SqlError& e) {
        // Without its base tables the upgrade has nothing to work on.
        outcome.upgradeError = e.text();
        return outcome;
    }
    const UpgradeResult upgrade = upgradeSchema(db, AppSettings::value(Setting::RelayDefaultAddress));
    // Passed on even after a failed upgrade; it is 0 if the run ended before reading the setting.
    Database::setHideNonUniqueAtOpen(upgrade.hideNonUnique);
    outcome.upgraded = upgrade.ok;
    if (!upgrade.ok)
        outcome.upgradeError = upgrade.error;
    return outcome;
}

std::optional<QString> optimiseDatabase(const QSqlDatabase& db) {
    try {
        Transaction tx(db);
        createPrimaryIndexes(db);
        tx.commit();
    } catch (const SqlError& e) {
        // The exception has already destroyed tx, rolling back indexes created before the failure.
        return e.text();
    }
    return std::nullopt;
}
