// What a seller waits for at the start, on a shop-sized store (200,000 target rows of the chosen
// account paired with 200,000 source rows): from opening the store until the main window is shown
// (open, upgrade checks, window creation, first show), and until the deferred first load is done
// with the comparison list filled. The splash delay is not part of the work.
#include "bench/BenchScale.h"
#include "bench/BenchStore.h"
#include "app/Application.h"
#include "app/MainWindow.h"
#include "app/StoreCommands.h"
#include "common/ProgramFolder.h"
#include "common/Timings.h"
#include "store/Database.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

namespace {
constexpr int kFullRows = 200000;
constexpr double kShownGoalMs = 150;
constexpr double kFilledGoalMs = 600;
} // namespace

void benchStartup() {
    Timings::current().tipsStartMs = 3600 * 1000; // the tips job is not part of the start
    // A folder of its own: each run opens the store anew.
    QTemporaryDir dir;
    ProgramFolder::set(dir.path());
    openStoreReportingErrors(ProgramFolder::databaseFile());
    const int rows = scaled(kFullRows);
    fillPairs(rows);
    chooseBenchAccount();
    Database::close();

    double shown = 1e12, filled = 1e12;
    for (int run = 0; run < 5; ++run) {
        QElapsedTimer timer;
        timer.start();
        openStoreReportingErrors(ProgramFolder::databaseFile());
        {
            Application application;
            QEventLoop loop;
            QObject::connect(&application, &Application::firstLoadFinished, &loop, &QEventLoop::quit);
            QTimer::singleShot(60000, &loop, &QEventLoop::quit);
            application.window().show();
            QCoreApplication::processEvents();
            shown = std::min(shown, timer.nsecsElapsed() / 1e6);
            loop.exec();
            filled = std::min(filled, timer.nsecsElapsed() / 1e6);
        }
        Database::close();
    }
    printRatio(QStringLiteral("startup: %5 target + %5 source rows, account chosen: window shown %1 "
                              "(goal under %2 ms), list filled %3 (goal under %4 ms), best of 5; ratio of the "
                              "list's time to its goal")
                   .arg(ms(shown))
                   .arg(kShownGoalMs)
                   .arg(ms(filled))
                   .arg(kFilledGoalMs)
                   .arg(rows),
               filled / kFilledGoalMs);
}
