#pragma once
#include <QStringList>

QStringList allScenarioNames();
// Runs one scenario and prints its figures; false when the name is unknown.
bool runScenario(const QString& name);
