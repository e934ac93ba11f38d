#pragma once
// The sync plan's settings: the interval (Parameter::SyncInterval), whether it downloads the source
// stock (Parameter::SyncDownloadStep) and whether it uploads the stock (Parameter::SyncUploadStep).
// The settings dialog writes them; a plan reads them when it starts.
#include <QSqlDatabase>
#include <optional>

struct SyncPlanSettings {
    // The stored interval when it reads as a whole number.
    std::optional<int> storedMinutes;
    bool downloadStep = false; // the stored download step is "1"
    bool uploadStep = false;   // the stored upload step is "1"

    // Minutes between two runs: the stored interval when it is above 4, else 5.
    int intervalMinutes() const;
};

// Reads the three settings; throws SqlError.
SyncPlanSettings LoadSyncPlanSettings(const QSqlDatabase& db);
// Writes the three settings, creating a row that an older database lacks; throws SqlError.
void SaveSyncPlanSettings(const QSqlDatabase& db, int minutes, bool downloadStep, bool uploadStep);
