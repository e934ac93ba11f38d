// orvello-bench: measures the program's own work at a shop's size against a floor or a goal, one
// scenario per argument (all of them when none is given). Each prints one line ending in its ratio.
//   orvello-bench startup      open → window shown → first load done with the list filled,
//                              200,000 target + 200,000 source rows, account chosen
//   orvello-bench ingest       2,000 item answers (200,000 SKU rows) parsed and stored into a store
//                              with 200,000 links, against one C API insert in one transaction
//   orvello-bench compare      comparison refresh of 500,000 paired rows until the model holds them,
//                              against the C API reading the 19 columns the list needs
//   orvello-bench customcodes  1,000 custom codes applied to 200,000 target rows
//   orvello-bench deleterows   40,000 scattered rows deleted from a 100,000-row list
//   orvello-bench import       a 100,000-line custom stock list imported into an empty table,
//                              against one C API insert in one transaction
//   orvello-bench journal      10,000 SKUs pushed to the sandbox without pacing, with the push
//                              journal against without it
//   orvello-bench upload       1,000 SKUs of 150 items pushed with the real pacing, by item
//                              against row by row
// Nothing is painted: without a display it runs on the offscreen platform.
#include "common/LargeMemoryPages.h"
#include "bench/Scenarios.h"

#include <QApplication>
#include <QTextStream>

int main(int argc, char** argv) {
    preferLargeMemoryPages();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY") &&
        qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = QApplication::arguments().mid(1);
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
