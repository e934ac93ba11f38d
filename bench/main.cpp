// orvello-bench: measures the program's own work against a floor, one scenario per argument
// (all of them when none is given).
//   orvello-bench startup     open + upgrade checks + main window creation and first show,
//                             on an up-to-date database holding 100,000 TB_Object rows
//   orvello-bench ingest      100 item responses (20 items x 10 SKUs) parsed and stored, against
//                             the same rows inserted by one prepared statement in one transaction
//   orvello-bench compare     comparison refresh of 100,000 paired rows until the list's model holds
//                             them, against the SQLite C API stepping the same statement
// Nothing is painted: without a display it runs on the offscreen platform.
#include "bench/Scenarios.h"

#include <QApplication>
#include <QTextStream>

int main(int argc, char** argv) {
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
