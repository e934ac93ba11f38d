/*
 * Builds the addresses for help, web site and feedback, opens them with the desktop's handlers,
 * and finds the calculator and the updater. The addresses and the calculator names are looked up
 * in AppSettings at each call.
 */
#include "app/HelpCommands.h"

#include "common/AppSettings.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QProcess>
#include <QStandardPaths>

QUrl HelpPageUrl() {
    return QUrl(AppSettings::value(Setting::VendorServiceBase) + QStringLiteral("/helpORV"));
}

QUrl VendorSiteUrl() {
    return QUrl(AppSettings::value(Setting::VendorServiceBase));
}

QUrl FeedbackMailUrl() {
    return QUrl(QStringLiteral("mailto:") + AppSettings::value(Setting::FeedbackMail));
}

void OpenExternally(const QUrl& url) {
    // Only what a browser or mail program takes: a stored address never starts a local program.
    const QString scheme = url.scheme().toLower();
    if (scheme == u"http" || scheme == u"https" || scheme == u"mailto")
        QDesktopServices::openUrl(url);
}

bool StartCalculator() {
    // Names are tried in the order of the setting, with empty parts skipped: "a;;b" tries a, then
    // b. The first one found is the only one started, and its start decides the result.
    for (const QString& name : AppSettings::value(Setting::CalculatorPrograms).split(u';', Qt::SkipEmptyParts)) {
        const QString program = QStandardPaths::findExecutable(name.trimmed());
        if (!program.isEmpty())
            return QProcess::startDetached(program, {});
    }
    return false;
}

QString UpdaterProgram() {
    // Beside the program file it replaces, wherever the program keeps its data.
    return QCoreApplication::applicationDirPath() + QStringLiteral("/Update");
}

QStringList UpdaterArguments(const QStringList& programArguments) {
    QStringList passed;
    for (const QString& name : {QStringLiteral("--program-folder"), QStringLiteral("--sandbox")}) {
        // A name with no value after it is left out, so the updater never gets half a pair.
        const qsizetype at = programArguments.indexOf(name);
        if (at >= 0 && at + 1 < programArguments.size())
            passed << name << programArguments.at(at + 1);
    }
    return passed;
}
