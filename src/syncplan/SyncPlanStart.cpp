/*
 * Returns the first warning that applies, so the order of the checks decides what the user is
 * told. The choice of steps is tested before the store is queried, and login and target rows
 * matter only to a plan that uploads.
 */
#include "syncplan/SyncPlanStart.h"

#include "store/SqlRun.h"

QString SyncPlanStartWarning(const SyncPlanSettings& settings, bool uploadCommandEnabled,
                             const QSqlDatabase& db) {
    if (!settings.downloadStep && !settings.uploadStep)
        return kNoSyncStepWarning;
    // Checked links of either list count, also for a plan that only uploads.
    if (!scalarSql(db, QStringLiteral("select 1 from TB_URL where bCheck=1 and num_iid<>'' limit 1"))
             .isValid())
        return kNoSyncSourceWarning;
    if (settings.uploadStep) {
        if (!uploadCommandEnabled)
            return kSyncNeedsLoginWarning;
        // An upload needs target rows to work on; a single one is enough to pass.
        if (scalarSql(db, QStringLiteral("select count(*) from TB_Object")).toLongLong() == 0)
            return kSyncNeedsTargetRowsWarning;
    }
    return QString();
}
