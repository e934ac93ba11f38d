#pragma once
// The real program started as the seller starts it (offscreen, on a given program folder, with
// `--report-start`), watched from outside: when its window shows and when its list is filled, its
// peak memory, and the CPU it burns.
#include <QElapsedTimer>
#include <QProcess>
#include <QString>

class ProgramRun {
public:
    explicit ProgramRun(const QString& programFolder);
    ~ProgramRun();

    // Starts the program and waits for its list to be filled; qFatal when it does not come.
    void startAndWaitUntilFilled();
    double shownMs() const { return shown; }
    double filledMs() const { return filled; }
    // The longest time the window's thread did not answer between shown and filled, as it reports.
    double stallMs() const { return stall; }
    // The most memory the process has held so far (VmHWM), and what it holds now (VmRSS).
    qint64 peakBytes() const;
    qint64 residentBytes() const;
    // CPU seconds (user + system) the process has used so far.
    double cpuSeconds() const;

private:
    QString waitForLine();
    qint64 statusBytes(const QByteArray& field) const;

    QString folder;
    QProcess process;
    QElapsedTimer clock;
    double shown = 0, filled = 0, stall = 0;
};
