// Orvello: keeps a Taobao/Tmall shop's stock, prices and on-sale state in step with its sources.
#include "common/CoreDumps.h"
#include "common/LargeMemoryPages.h"
#include "accounts/ui/EmbeddedBrowserStartup.h"
#include "common/AppSettings.h"
#include "app/DemoSetup.h"
#include "common/ProgramFolder.h"
#include "app/MainWindow.h"
#include "widgets/QtDialogs.h"
#include "widgets/QtTranslations.h"
#include "widgets/WindowsFitScreen.h"
#include "app/StartReport.h"
#include "app/Startup.h"

#include <QApplication>
#include <QTimer>

int main(int argc, char** argv) {
    disableCoreDumps();
    preferLargeMemoryPages();
    PrepareEmbeddedBrowser(); // before the application exists
    QApplication app(argc, argv);
    // The program ends when its main window closes (Startup::finished). A box a sync plan shows
    // while the window waits in the tray is the only window then: closing it must not end the plan.
    QApplication::setQuitOnLastWindowClosed(false);
    applyApplicationLook();
    preferChineseLocale();
    if (!installQtChineseTexts(&app))
        qWarning("Qt's Chinese translations are not installed (qt6-translations-l10n): standard buttons show English");
    WindowsFitScreen::install();
    QtDialogs dialogs;
    Dialogs::install(&dialogs);

    const QStringList args = QApplication::arguments();
    ProgramFolder::setFromArguments(args);
    const qsizetype shotAt = args.indexOf(QStringLiteral("--screenshot"));
    const QString screenshot = shotAt >= 0 && shotAt + 1 < args.size() ? args.at(shotAt + 1) : QString();

    const DemoSetup demo = DemoSetup::fromArguments(args);
    Startup startup;
    if (demo.enabled()) {
        startup.onStoreOpened = [&demo] { demo.applyToStore(); };
    }
    QObject::connect(&startup, &Startup::finished, &app, &QApplication::quit);
    if (!screenshot.isEmpty()) {
        // Render the main window once its first load ran, save it, and end.
        QObject::connect(&startup, &Startup::mainWindowShown, &app, [&](MainWindow* window) {
            window->showNormal();
            window->resize(1280, 800);
            QTimer::singleShot(1500, &app, [window, screenshot] {
                const bool saved = window->grab().save(screenshot, "PNG");
                QApplication::exit(saved ? 0 : 1);
            });
        });
    }
    if (args.contains(QStringLiteral("--report-start")))
        reportStartMoments(startup);
    if (demo.enabled())
        demo.applySettings();
    if (!startup.begin())
        return 1;
    return app.exec();
}
