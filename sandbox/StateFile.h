#pragma once
// The working catalogue kept in a file between runs, so that a shop remembers what was pushed to
// it when the sandbox starts again (the demo's program store remembers it too).
#include "Catalogue.h"

#include <QByteArray>
#include <QString>
#include <utility>

class StateFile {
public:
    explicit StateFile(QString path) : path(std::move(path)) {}

    bool exists() const;
    // The catalogue last saved; false with `error` set when the file cannot be read.
    bool load(Catalogue* out, QString* error);
    // Writes `catalogue` when it differs from what the file holds, whole or not at all; false with
    // `error` set when it cannot be written.
    bool save(const Catalogue& catalogue, QString* error);

private:
    QString path;
    QByteArray written; // what the file holds, as far as this run knows
};
