/*
 * Prints two lines that mark the start's progress: one after the main window is shown, one after
 * the first load, with the longest stall measured in between.
 */
#include "app/StartReport.h"

#include "app/Application.h"
#include "app/MainWindow.h"
#include "app/Startup.h"
#include "common/StallWatch.h"

#include <QTimer>
#include <cstdio>

namespace {
void printLine(const QByteArray& line) {
    std::fputs(line.constData(), stdout);
    std::fputc('\n', stdout);
    // Standard output into a pipe is buffered, so without the flush a watching process would get
    // the line late.
    std::fflush(stdout);
}
} // namespace

void reportStartMoments(Startup& startup) {
    QObject::connect(&startup, &Startup::mainWindowShown, &startup, [&startup](MainWindow* window) {
        auto* watch = new StallWatch(window);
        watch->start();
        // After the events already waiting (the first paint of the shown window) have run.
        QTimer::singleShot(0, window, [] { printLine("shown"); });
        // The application exists by now, because Startup builds it before it emits
        // mainWindowShown. Later loads print nothing.
        QObject::connect(
            startup.application(), &Application::firstLoadFinished, window,
            [window, watch] {
                QTimer::singleShot(0, window, [watch] {
                    watch->stop();
                    printLine("filled " + QByteArray::number(watch->longestStallMs(), 'f', 1));
                    watch->deleteLater();
                });
            },
            Qt::SingleShotConnection);
    });
}
