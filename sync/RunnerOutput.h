#pragma once
// What the runner says: one line a person can read per event on standard output, or with --json
// one JSON object per line ({"time", "event", "text", ...}). The program's message boxes come here
// too (RunnerDialogs): errors and warnings as events, questions answered "no" — an unattended run
// never asks.
#include "common/Dialogs.h"

#include <QJsonObject>
#include <QString>

class RunnerOutput {
public:
    explicit RunnerOutput(bool json) : json(json) {}

    void event(const QString& name, const QString& text, const QJsonObject& fields = {});

private:
    bool json = false;
};

class RunnerDialogs final : public Dialogs {
public:
    explicit RunnerDialogs(RunnerOutput& output) : output(output) {}

    // The text of the last error or warning since clear().
    QString lastProblem() const { return problem; }
    void clear() { problem.clear(); }

    DialogAnswer message(const QString& caption, DialogIcon icon, const QString& text,
                         DialogButtons buttons) override;
    std::optional<QString> input(const QString&, const QString&, const QString&) override { return {}; }
    QString openFileName(const QString&, const QString&) override { return {}; }
    QString saveFileName(const QString&, const QString&, const QString&) override { return {}; }

private:
    RunnerOutput& output;
    QString problem;
};
