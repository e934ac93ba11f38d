#pragma once
// The sync plan's settings: the interval (Parameter::SyncInterval), whether it downloads the source
// stock (Parameter::SyncDownloadStep) and whether it uploads the stock (Parameter::SyncUploadStep).
// The settings dialog writes them; a plan reads them when it starts.
#include <QSqlDatabase>
#include <optional>

struct SyncPlanSettings {
    static constexpr int kFewestMinutes = 5;
    static constexpr int kMostMinutes = 100;
    // `minutes` brought into kFewestMinutes..kMostMinutes, the only intervals a plan runs with.
    static int clampedMinutes(qint64 minutes);

    // The stored interval when it reads as a whole number, brought into the range.
    std::optional<int> storedMinutes;
    bool downloadStep = false; // the stored download step is "1"
    bool uploadStep = false;   // the stored upload step is "1"

    // Minutes between two runs: the stored interval within the range, else the fewest.
    int intervalMinutes() const;
};

// Reads the three settings; throws SqlError.
SyncPlanSettings LoadSyncPlanSettings(const QSqlDatabase& db);
// Writes the three settings, creating a row that an older database lacks; throws SqlError.
void SaveSyncPlanSettings(const QSqlDatabase& db, int minutes, bool downloadStep, bool uploadStep);
