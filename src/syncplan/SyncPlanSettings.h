#pragma once
// The sync plan's settings: the interval (parameter 100), the download step (101) and the upload
// step (102). The settings dialog writes them; a plan reads them when it starts.
#include <QSqlDatabase>
#include <optional>

struct SyncPlanSettings {
    // Parameter 100 when it reads as a whole number.
    std::optional<int> storedMinutes;
    bool downloadStep = false; // `SyncDownloadStep`: parameter 101 is "1"
    bool uploadStep = false;   // `SyncUploadStep`: parameter 102 is "1"

    // `SyncIntervalMinutes`: the stored interval when it is above 4, else 5.
    int intervalMinutes() const;
};

// Reads the three settings; throws SqlError.
SyncPlanSettings LoadSyncPlanSettings(const QSqlDatabase& db);
// Writes the three settings, creating a row that an older database lacks; throws SqlError.
void SaveSyncPlanSettings(const QSqlDatabase& db, int minutes, bool downloadStep, bool uploadStep);
