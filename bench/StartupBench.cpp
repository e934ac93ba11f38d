// What a seller waits for at the start, on a shop-sized store (200,000 target rows of the chosen
// account paired with 200,000 source rows): the real program is started as a process and watched
// from outside, from the process start until its main window has shown and until the list is
// filled; its peak memory by then; and the longest time its window did not answer in between.
// `idle` then leaves the filled window alone and counts the CPU it burns.
#include "bench/BenchScale.h"
#include "bench/BenchStore.h"
#include "bench/ProgramRun.h"
#include "app/StoreCommands.h"
#include "common/ProgramFolder.h"
#include "store/Database.h"

#include <QThread>

namespace {
constexpr int kFullRows = 200000;
constexpr double kShownGoalMs = 500;
constexpr double kFilledGoalMs = 1200;
constexpr double kPeakGoalMb = 250;
constexpr double kIdleGoalSeconds = 0.1;
constexpr int kIdleSeconds = 10;

// A program folder whose store holds the shop, with its account chosen; closed again, so the
// program opens it as it would at any start.
void prepareShopFolder(const QTemporaryDir& dir) {
    ProgramFolder::set(dir.path());
    if (!openStoreReportingErrors(ProgramFolder::databaseFile()))
        qFatal("the bench store cannot be opened");
    fillPairs(scaled(kFullRows));
    chooseBenchAccount();
    Database::close();
}
} // namespace

void benchStartup() {
    QTemporaryDir dir;
    prepareShopFolder(dir);
    double shown = 1e12, filled = 1e12, stall = 1e12, peakMb = 1e12, heldMb = 1e12;
    for (int run = 0; run < 5; ++run) {
        ProgramRun program(dir.path());
        program.startAndWaitUntilFilled();
        shown = std::min(shown, program.shownMs());
        filled = std::min(filled, program.filledMs());
        stall = std::min(stall, program.stallMs());
        peakMb = std::min(peakMb, program.peakBytes() / 1048576.0);
        heldMb = std::min(heldMb, program.residentBytes() / 1048576.0);
    }
    const QString shop = QStringLiteral("%1 target + %1 source rows, account chosen, the real program offscreen, "
                                        "from the process start, best of 5")
                             .arg(scaled(kFullRows));
    printRatio(QStringLiteral("startup shown: %1: window shown %2, goal under %3 ms")
                   .arg(shop, ms(shown))
                   .arg(kShownGoalMs),
               shown / kShownGoalMs);
    printRatio(QStringLiteral("startup filled: %1: list filled %2, goal under %3 ms")
                   .arg(shop, ms(filled))
                   .arg(kFilledGoalMs),
               filled / kFilledGoalMs);
    printRatio(QStringLiteral("startup stall: %1: the window did not answer for at most %2 between shown and "
                              "filled, goal under 100 ms")
                   .arg(shop, ms(stall)),
               stall / 100);
    printRatio(QStringLiteral("startup memory: %1: peak memory %2 MB when filled (%3 MB held then), goal under "
                              "%4 MB")
                   .arg(shop, QString::number(peakMb, 'f', 1), QString::number(heldMb, 'f', 1))
                   .arg(kPeakGoalMb),
               peakMb / kPeakGoalMb);
}

void benchIdle() {
    QTemporaryDir dir;
    prepareShopFolder(dir);
    ProgramRun program(dir.path());
    program.startAndWaitUntilFilled();
    QThread::sleep(2); // what the start left to do (a deferred job, a fade) settles
    const double before = program.cpuSeconds();
    QThread::sleep(kIdleSeconds);
    const double used = program.cpuSeconds() - before;
    printRatio(QStringLiteral("idle: the real program with its %1-row list filled, left alone: %2 s of CPU in %3 s, "
                              "goal under %4 s")
                   .arg(scaled(kFullRows))
                   .arg(QString::number(used, 'f', 2))
                   .arg(kIdleSeconds)
                   .arg(kIdleGoalSeconds),
               used / kIdleGoalSeconds);
}
