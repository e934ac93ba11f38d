#pragma once
// The checks a sync plan must pass before it starts, in the order the user meets them.
#include "syncplan/SyncPlanSettings.h"

#include <QSqlDatabase>
#include <QString>

// The warning that keeps the plan from starting, or the empty text when it may start.
// `uploadCommandEnabled`: the upload command is enabled (an account is logged in). Throws SqlError.
QString SyncPlanStartWarning(const SyncPlanSettings& settings, bool uploadCommandEnabled,
                             const QSqlDatabase& db);

inline const QString kSyncPlanQuestion =
    QStringLiteral("执行计划同步,软件会最小化缩到右下角任务栏上,你是否继续?");
inline const QString kNoSyncStepWarning = QStringLiteral("请至\"设置同步计划\",选择同步项.");
inline const QString kNoSyncSourceWarning = QStringLiteral("没有配置下载源,请进入<配置源下载源>进行配置勾选");
inline const QString kSyncNeedsLoginWarning =
    QStringLiteral("由于上传目标店铺最新库存数量,需要有店铺的管理权限,请先\"登录\"店铺帐号.");
inline const QString kSyncNeedsTargetRowsWarning =
    QStringLiteral("请先通过\"下载目标店铺宝贝数据\"进行初始化目标店铺宝贝数据.");
