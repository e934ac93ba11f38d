/*
 * Opens one shared link window for either the source or the target links. A toolbar action and a
 * menu action per mode lead to open(), which sets mode and title and then runs the window modally.
 */
#include "source/ui/SourceLinksController.h"

#include "app/ui/MainWindow.h"
#include "source/LinkMode.h"
#include "source/ui/TfrmFromDownload.h"
#include "store/Database.h"

#include <QAction>

SourceLinksController::SourceLinksController(TfrmMain& window) : QObject(&window), main(window) {
    auto openSource = [this] { open(LinkMode::Source); };
    auto openTarget = [this] { open(LinkMode::Target); };
    connect(main.sourceBar.configureLinks, &QAction::triggered, this, openSource);
    connect(main.menu.sourceLinks, &QAction::triggered, this, openSource);
    connect(main.targetBar.configureLinks, &QAction::triggered, this, openTarget);
    connect(main.menu.targetLinks, &QAction::triggered, this, openTarget);
}

void SourceLinksController::open(int mode) {
    if (main.isBusy())
        return;
    // Created on first use and kept for later openings, so mode and title must be set again each
    // time.
    if (!window)
        window = new TfrmFromDownload(main.app, appDb(), &main);
    // Must come before exec(), because the window's showEvent lays itself out by the mode.
    window->setMode(mode);
    // The toolbar button's caption, whichever entry opened it.
    QAction* button =
        mode == LinkMode::Target ? main.targetBar.configureLinks : main.sourceBar.configureLinks;
    window->setWindowTitle(button->text());
    window->exec();
}
