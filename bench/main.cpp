// orvello-bench: measures the program's own work at a shop's size against a floor or a goal, one
// scenario per argument (all of them when none is given). Each prints one line ending in its ratio.
//   orvello-bench [--scale N] [scenario…]
// --scale N (or --scale=N) multiplies every shop size below by N (default 1: 0.1 for a quick look,
// 2 for a shop twice as big); the lines print the sizes used. The goals stay those of scale 1.
//   orvello-bench startup      the real program started (offscreen) on 200,000 target + 200,000
//                              source rows, account chosen, watched from outside: process start →
//                              window shown → list filled, its longest stall and peak memory
//   orvello-bench idle         the same program, list filled, left alone: its CPU over 10 s
//   orvello-bench stall        the window's longest stall while its 200,000-row list fills, is read
//                              again, and while 20,000 items are downloaded again over its rows
//   orvello-bench ingest       2,000 item answers (200,000 SKU rows) parsed, checked and stored into a
//                              store with 200,000 links that holds the account's previous download,
//                              its delete included, against one C API delete and insert in one
//                              transaction
//   orvello-bench compare      comparison refresh of 500,000 paired rows until the model holds them,
//                              against the C API reading the 19 columns the list needs
//   orvello-bench customcodes  1,000 custom codes applied to 200,000 target rows
//   orvello-bench deleterows   40,000 scattered rows deleted from a 100,000-row list, until the shown
//                              list is laid out and painted again
//   orvello-bench sourcelist   100,000 source rows read into the shown source list, against the C API
//   orvello-bench import       a 100,000-line custom stock list imported into an empty table,
//                              against one C API insert in one transaction
//   orvello-bench journal      10,000 SKUs pushed to the sandbox without pacing, with the push
//                              journal against without it
//   orvello-bench upload       1,000 SKUs of 150 items pushed with the real pacing, by item
//                              against row by row
// Nothing is painted on screen: without a display it runs on the offscreen platform.
#include "bench/BenchScale.h"
#include "bench/Scenarios.h"
#include "common/LargeMemoryPages.h"

#include <QApplication>
#include <QTextStream>

namespace {
// Takes "--scale N" and "--scale=N" out of `args`, setting the bench's scale; false after printing
// why when the factor is missing or bad.
bool takeScaleOption(QStringList& args) {
    for (qsizetype i = 0; i < args.size(); ++i) {
        QString factor;
        if (args[i] == QLatin1String("--scale")) {
            factor = i + 1 < args.size() ? args.takeAt(i + 1) : QString();
        } else if (args[i].startsWith(QLatin1String("--scale="))) {
            factor = args[i].mid(8);
        } else {
            continue;
        }
        args.removeAt(i--);
        const std::optional<double> scale = parseBenchScale(factor);
        if (!scale) {
            QTextStream(stderr) << "--scale needs a factor above 0 and at most " << kLargestBenchScale
                                << " (e.g. --scale 0.25), not \"" << factor << "\"\n";
            return false;
        }
        setBenchScale(*scale);
    }
    return true;
}
} // namespace

int main(int argc, char** argv) {
    preferLargeMemoryPages();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY") &&
        qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QStringList args = QApplication::arguments().mid(1);
    if (!takeScaleOption(args))
        return 1;
    const QStringList wanted = args.isEmpty() ? allScenarioNames() : args;
    int failures = 0;
    for (const QString& name : wanted) {
        if (!runScenario(name)) {
            QTextStream(stderr) << "unknown scenario: " << name << "\n";
            ++failures;
        }
    }
    return failures == 0 ? 0 : 1;
}
