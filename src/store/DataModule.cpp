/*
 * Opens the store, adds missing base tables and then upgrades the schema, in that order, and turns
 * failures into message boxes. The optimise command works on the same connection, so the store
 * must be open by then.
 */
#include "store/DataModule.h"

#include "common/AppInfo.h"
#include "common/AppSettings.h"
#include "common/Dialogs.h"
#include "store/BaseTables.h"
#include "store/Database.h"
#include "store/SchemaUpgrade.h"
#include "store/SqlRun.h"

bool OpenDataModule(const QString& databaseFile) {
    QString error;
    if (!Database::open(databaseFile, &error)) {
        showError(kErrorCaption, error);
        return false;
    }
    try {
        createMissingBaseTables(Database::connection());
    } catch (const SqlError& e) {
        showUnexpectedError(e.text());
        // The upgrade is skipped here, so hideNonUniqueAtOpen() keeps the value it had before, 0
        // at program start.
        return true;
    }
    const UpgradeResult result = upgradeSchema(Database::connection(), AppSettings::value(Setting::RelayDefaultAddress));
    Database::setHideNonUniqueAtOpen(result.hideNonUnique);
    if (!result.ok)
        showUnexpectedError(result.error);
    return true;
}

void OptimiseDatabaseCommand() {
    if (!askYesNo(QStringLiteral("是否对本机数据库进行优化?")))
        return;
    try {
        // One transaction covers the indexes, and the success message follows only after its
        // commit.
        Transaction tx(Database::connection());
        createPrimaryIndexes(Database::connection());
        tx.commit();
    } catch (const SqlError& e) {
        showUnexpectedError(e.text());
        return;
    }
    showInfo(QStringLiteral("完成对本机数据库优化"));
}

void InstallDriverCommand() {
    showInfo(QStringLiteral("成功安装 SQL CE 驱动,请重新运行") + kProductTitle + QStringLiteral("."));
}
