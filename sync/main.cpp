// orvello-sync: the sync plan's cycle without a window, for a server or a timer. See RunnerOptions.h
// for its command line and SyncRunner.h for what it does.
#include "common/CoreDumps.h"
#include "common/LargeMemoryPages.h"
#include "RunnerOptions.h"
#include "RunnerOutput.h"
#include "StopSignals.h"
#include "SyncRunner.h"

#include <QCoreApplication>
#include <QTextStream>
#include <QTimer>

int main(int argc, char** argv) {
    disableCoreDumps();
    preferLargeMemoryPages();
    QCoreApplication app(argc, argv);
    QString problem;
    const std::optional<RunnerOptions> options = ParseRunnerOptions(QCoreApplication::arguments(), problem);
    if (!options) {
        // --help is an answer (standard output); a bad command line is an error (standard error).
        QTextStream out(problem.isEmpty() ? stdout : stderr);
        if (!problem.isEmpty())
            out << problem << "\n";
        out << kRunnerUsage;
        return problem.isEmpty() ? ExitDone : ExitBadStart;
    }
    RunnerOutput output(options->json);
    RunnerDialogs dialogs(output);
    Dialogs::install(&dialogs);
    SyncRunner runner(*options, output, dialogs);
    if (const std::optional<int> refused = runner.prepare()) {
        runner.waitForAlerts();
        return *refused;
    }
    StopSignals stopSignals;
    QObject::connect(&stopSignals, &StopSignals::stopRequested, &runner, &SyncRunner::stop);
    QObject::connect(&runner, &SyncRunner::ended, &app, [](int code) { QCoreApplication::exit(code); });
    // Inside the event loop, so that a cycle which ends at once still ends the loop.
    QTimer::singleShot(0, &runner, &SyncRunner::begin);
    return app.exec();
}
