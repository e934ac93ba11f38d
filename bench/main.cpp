// orvello-bench: measures the program's own work against a floor, one scenario per argument.
//   orvello-bench startup     open + upgrade checks + main window creation and first show,
//                             on an up-to-date database holding 100,000 TB_Object rows
#include "bench/Scenarios.h"

#include <QApplication>
#include <QTextStream>

int main(int argc, char** argv) {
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
