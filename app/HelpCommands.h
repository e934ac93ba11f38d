#pragma once
// The commands that leave the program's own work: the vendor's help page and web site, a feedback
// e-mail, and the desktop's calculator, each through the desktop's own handler. A page, mail program
// or calculator that cannot be opened is not reported.
#include <QStringList>
#include <QUrl>

QUrl HelpPageUrl();
QUrl VendorSiteUrl();
QUrl FeedbackMailUrl();
// Hands `url` (http, https or mailto only) to the desktop.
void OpenExternally(const QUrl& url);
// The first calculator of the setting found on the PATH, started on its own; false when none is.
bool StartCalculator();
// The online updater's program, beside this program's file (which it replaces).
QString UpdaterProgram();
// What the updater is told of this run: the program folder and the sandbox, when given, so that it
// reads the same settings and starts the program again the same way.
QStringList UpdaterArguments(const QStringList& programArguments);
