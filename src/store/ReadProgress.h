#pragma once
// The cadence of a long read's progress report: looked at every 256 rows, reported about ten times
// a second (the first look comes early, so a cancel answers at once). Often enough for a caption
// that moves, rarely enough to cost nothing.
#include <QElapsedTimer>
#include <functional>

class ReadProgress {
public:
    using Report = std::function<bool(qint64 rowsRead)>;
    // `report(rows read)` returns false to stop the read; an empty one never stops it.
    explicit ReadProgress(Report report) : report(std::move(report)) { clock.start(); }

    // After each row: false when the read is to stop here.
    bool goOn(qint64 rowsRead) {
        if (!report || (rowsRead & 255) != 0 || clock.elapsed() - lastReport < kIntervalMs)
            return true;
        lastReport = clock.elapsed();
        return report(rowsRead);
    }

    static constexpr qint64 kIntervalMs = 100;

private:
    Report report;
    QElapsedTimer clock;
    qint64 lastReport = -kIntervalMs;
};
