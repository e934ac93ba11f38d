#pragma once
// The ingest scenario's floor: what the download's store cannot do with less, through SQLite's C
// API in one transaction: the account's rows deleted, then the answers' rows inserted by one
// prepared statement.
#include "bench/IngestShop.h"

#include <QByteArray>
#include <QList>
#include <array>

// Milliseconds of one replacement of the account's rows, and of the old rows' delete within it.
struct ReplaceTimes {
    double totalMs = 0;
    double deleteMs = 0;
};

// One row as the download stores it, as UTF-8 ready to bind.
using FloorRow = std::array<QByteArray, 14>;

// The answers' rows, parsed as the download parses them.
QList<FloorRow> FloorRows(const QList<ItemAnswer>& answers);
// Replaces kIngestShop's rows of TB_Object with `rows`. Calls qFatal when the store refuses.
ReplaceTimes ReplaceAtFloor(const QList<FloorRow>& rows);
