/*
 * Keeps one table from scenario name to function, which both the listing and the running read, so
 * every listed name can be run. A new scenario needs a declaration and a table entry here.
 */
#include "bench/Scenarios.h"
#include "common/Timings.h"

#include <QTextStream>
#include <functional>
#include <map>

void benchStartup();
void benchIdle();
void benchStall();
void benchCompare();
void benchIngest();
void benchCustomCodes();
void benchDeleteRows();
void benchSourceList();
void benchImport();
void benchJournal();
void benchUpload();

namespace {
const std::map<QString, std::function<void()>>& scenarios() {
    // The map sorts by name, so the listing starts with compare and ends with upload, whatever the
    // order below.
    static const std::map<QString, std::function<void()>> all = {
        {QStringLiteral("startup"), benchStartup},
        {QStringLiteral("idle"), benchIdle},
        {QStringLiteral("stall"), benchStall},
        {QStringLiteral("compare"), benchCompare},
        {QStringLiteral("ingest"), benchIngest},
        {QStringLiteral("customcodes"), benchCustomCodes},
        {QStringLiteral("deleterows"), benchDeleteRows},
        {QStringLiteral("sourcelist"), benchSourceList},
        {QStringLiteral("import"), benchImport},
        {QStringLiteral("journal"), benchJournal},
        {QStringLiteral("upload"), benchUpload},
    };
    return all;
}
} // namespace

QStringList allScenarioNames() {
    QStringList names;
    for (const auto& [name, run] : scenarios())
        names << name;
    return names;
}

bool runScenario(const QString& name) {
    const auto it = scenarios().find(name);
    if (it == scenarios().end())
        return false;
    // The temporary stream flushes at the end of this statement, so the heading is out before the
    // scenario prints.
    QTextStream(stdout) << "== " << name << "\n";
    Timings::reset(); // what a scenario before it shrank (journal: no pacing) is not this one's
    it->second();
    return true;
}
