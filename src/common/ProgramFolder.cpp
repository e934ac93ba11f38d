/*
 * Holds the program folder once and builds the file paths by appending to it, which is why the
 * stored value must end in a slash. set() or setFromArguments() belongs before the first use of a
 * path.
 */
#include "common/ProgramFolder.h"

#include <QCoreApplication>
#include <QDir>

namespace {
QString folder;

QString withSeparator(const QString& dir) {
    QString clean = QDir::cleanPath(QDir(dir).absolutePath());
    return clean.endsWith(u'/') ? clean : clean + u'/';
}
} // namespace

QString ProgramFolder::path() {
    // Without an application object the result stays empty and is not kept, so a later call can
    // still settle it.
    if (folder.isEmpty() && QCoreApplication::instance())
        folder = withSeparator(QCoreApplication::applicationDirPath());
    return folder;
}

void ProgramFolder::set(const QString& dir) {
    folder = withSeparator(dir);
}

void ProgramFolder::setFromArguments(const QStringList& arguments) {
    const qsizetype at = arguments.indexOf(QStringLiteral("--program-folder"));
    if (at >= 0 && at + 1 < arguments.size())
        set(arguments.at(at + 1));
}

QString ProgramFolder::databaseFile() {
    return path() + QStringLiteral("TBData/TBData.db");
}

QString ProgramFolder::tipsFile() {
    return path() + QStringLiteral("ORVTips.txt");
}

QString ProgramFolder::settingsFile() {
    return path() + QStringLiteral("orvello.ini");
}
