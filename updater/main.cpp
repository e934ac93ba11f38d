// Update: brings the installed Orvello program file up to the update server's newest release.
#include "UpdateWindow.h"
#include "common/AppSettings.h"
#include "common/CoreDumps.h"
#include "common/ProgramFolder.h"
#include "common/SandboxRoute.h"
#include "widgets/QtDialogs.h"
#include "widgets/QtTranslations.h"

#include <QApplication>
#include <QProcess>

namespace {
QString argumentAfter(const QStringList& arguments, const QString& name) {
    const qsizetype at = arguments.indexOf(name);
    return at >= 0 && at + 1 < arguments.size() ? arguments.at(at + 1) : QString();
}
} // namespace

int main(int argc, char** argv) {
    // It reads the settings file, whose secrets may be set there.
    disableCoreDumps();
    QApplication app(argc, argv);
    installQtChineseTexts(&app);
    QtDialogs dialogs;
    Dialogs::install(&dialogs);

    // The main program passes on where its data lives and which sandbox it spoke to, so that the
    // settings are the ones it used and it starts again the way it ran.
    const QStringList arguments = QApplication::arguments();
    QStringList restartArguments;
    for (const QString& name : {QStringLiteral("--program-folder"), QStringLiteral("--sandbox")}) {
        const QString value = argumentAfter(arguments, name);
        if (!value.isEmpty())
            restartArguments << name << value;
    }
    ProgramFolder::setFromArguments(arguments);
    AppSettings::load();
    if (const QString sandbox = argumentAfter(arguments, QStringLiteral("--sandbox")); !sandbox.isEmpty())
        RouteToSandbox(sandbox);

    UpdateSettings settings;
    settings.programFolder = QApplication::applicationDirPath() + u'/';
    settings.serverBase = AppSettings::value(Setting::UpdateServerBase);
    while (settings.serverBase.endsWith(u'/'))
        settings.serverBase.chop(1);
    settings.publicKey = QByteArray::fromBase64(AppSettings::value(Setting::UpdatePublicKey).toLatin1());
    UpdateWindow window(settings, restartArguments, [](const QString& program, const QStringList& args) {
        return QProcess::startDetached(program, args);
    });
    window.show();
    return app.exec();
}
