/*
 * Reads and writes the plan's three settings as text rows of the parameter table. Loading is
 * lenient: a missing or unreadable row leaves the default, which means no stored interval or a
 * step switched off. Saving writes the minutes as given, and the range is applied when they are
 * read.
 */
#include "syncplan/SyncPlanSettings.h"

#include "store/ParameterStore.h"
#include "store/SqlRun.h"

#include <QSqlQuery>

#include <algorithm>

namespace {
QString flag(bool on) {
    // Loading takes only "1" as on; any other text reads as off.
    return on ? QStringLiteral("1") : QStringLiteral("0");
}

// The delivered database holds the three rows; one made before them would otherwise keep the
// dialog's "done" message while nothing is stored.
void store(const QSqlDatabase& db, Parameter code, const QString& value, const QString& description) {
    if (!EnsureParameter(code, value, description, db))
        SetParameter(code, value, db);
}
} // namespace

int SyncPlanSettings::clampedMinutes(qint64 minutes) {
    // Clamped while still 64 bits wide, so the result fits an int: 3 gives 5, 250 gives 100.
    return int(std::clamp<qint64>(minutes, kFewestMinutes, kMostMinutes));
}

int SyncPlanSettings::intervalMinutes() const {
    // Clamped again because storedMinutes is a public field that can be set without loading.
    return clampedMinutes(storedMinutes.value_or(kFewestMinutes));
}

SyncPlanSettings LoadSyncPlanSettings(const QSqlDatabase& db) {
    SyncPlanSettings settings;
    QSqlQuery query =
        runSql(db, QStringLiteral("select NM, ParaValue from _Parameter where NM in (?,?,?)"),
               {parameterCode(Parameter::SyncInterval), parameterCode(Parameter::SyncDownloadStep),
                parameterCode(Parameter::SyncUploadStep)});
    while (query.next()) {
        const auto code = static_cast<Parameter>(query.value(0).toInt());
        const QString value = query.value(1).toString().trimmed();
        if (code == Parameter::SyncInterval) {
            // Read wide, so that a huge stored number is the longest interval and not a wrap-around.
            bool ok = false;
            const qint64 minutes = value.toLongLong(&ok);
            // Text that is no number, or one too large even for 64 bits, leaves the interval
            // unset, and intervalMinutes() then gives 5.
            if (ok)
                settings.storedMinutes = SyncPlanSettings::clampedMinutes(minutes);
        } else if (code == Parameter::SyncDownloadStep) {
            settings.downloadStep = value == QLatin1String("1");
        } else if (code == Parameter::SyncUploadStep) {
            settings.uploadStep = value == QLatin1String("1");
        }
    }
    return settings;
}

void SaveSyncPlanSettings(const QSqlDatabase& db, int minutes, bool downloadStep, bool uploadStep) {
    // One transaction, so that the interval and the steps are committed together.
    Transaction tx(db);
    store(db, Parameter::SyncInterval, QString::number(minutes), QStringLiteral("同步计划间隔(分钟)"));
    store(db, Parameter::SyncDownloadStep, flag(downloadStep), QStringLiteral("同步计划下载源宝贝库存数据"));
    store(db, Parameter::SyncUploadStep, flag(uploadStep), QStringLiteral("同步计划上传库存到目标店铺"));
    tx.commit();
}
