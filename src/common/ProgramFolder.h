#pragma once
// The program folder: database, tips file and settings file live below it.
// By default the folder of the running program; the demo and the tests give their own.
#include <QString>
#include <QStringList>

class ProgramFolder {
public:
    // Always ends in a path separator.
    static QString path();
    static void set(const QString& folder);
    // "--program-folder DIR" on the command line, else the program's own folder.
    static void setFromArguments(const QStringList& arguments);
    static QString databaseFile();
    static QString tipsFile();
    static QString settingsFile();
};
