#include "app/StoreCommands.h"

#include "common/AppInfo.h"
#include "common/Dialogs.h"
#include "store/Database.h"
#include "store/StoreOpening.h"

#include <QDir>

bool openStoreReportingErrors(const QString& databaseFile) {
    const StoreOpening outcome = openStore(databaseFile);
    if (!outcome.opened) {
        // The file is named so the user knows which one to check or restore; it was not changed.
        showError(kErrorCaption, QStringLiteral("无法打开数据库文件:") +
                                     QDir::toNativeSeparators(databaseFile) + QStringLiteral("\r\n") +
                                     outcome.openError);
        return false;
    }
    if (!outcome.upgraded)
        showUnexpectedError(outcome.upgradeError);
    return true;
}

void optimiseDatabaseCommand() {
    if (!askYesNo(QStringLiteral("是否对本机数据库进行优化?")))
        return;
    if (const std::optional<QString> error = optimiseDatabase(Database::connection())) {
        showUnexpectedError(*error);
        return;
    }
    showInfo(QStringLiteral("完成对本机数据库优化"));
}

void installDriverCommand() {
    // The store is SQLite, built into the program: there is no driver to install.
    showInfo(kAppTitle + QStringLiteral("使用内置的 SQLite 数据库,不需要安装 SQL CE 驱动."));
}
