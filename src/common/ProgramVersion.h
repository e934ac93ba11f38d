#pragma once
#include <QByteArrayView>
#include <QString>

// The file version of a program file as "a.b.c.d", read from the file itself without
// running it; "0" when the file carries no version record (or cannot be read).
QString ReadProgramVersion(const QString& programFile);

// The record of `version` as a program file carries it.
QByteArray VersionRecordBytes(const QString& version);
// The version record within a program file's bytes; "0" when there is none.
QString ReadVersionRecord(QByteArrayView bytes);

// Reads the running program's own file.
QString ReadProgramVersion();
