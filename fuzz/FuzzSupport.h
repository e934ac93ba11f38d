#pragma once
// What every fuzz target shares: the Qt application object the SQL drivers and codecs need, and
// the input bytes as the program would have received them.
#include <QSqlDatabase>
#include <QString>
#include <cstddef>
#include <cstdint>

// Creates the application object once; call from LLVMFuzzerInitialize.
void startFuzzApplication(int* argc, char*** argv);

// The bytes as UTF-8 text, the way network answers and pasted text reach the program.
QString textOf(const uint8_t* data, size_t size);

// An in-memory store with the program's tables, created on first use and kept for the run.
QSqlDatabase fuzzStore();
