#include "links/ui/LinkListsController.h"

#include "app/MainWindow.h"
#include "links/LinkMode.h"
#include "links/ui/LinkListDialog.h"
#include "store/Database.h"

#include <QAction>

LinkListsController::LinkListsController(MainWindow& window) : QObject(&window), main(window) {
    auto openSource = [this] { open(LinkMode::Source); };
    auto openTarget = [this] { open(LinkMode::Target); };
    connect(main.sourceBar.configureLinks, &QAction::triggered, this, openSource);
    connect(main.menu.sourceLinks, &QAction::triggered, this, openSource);
    connect(main.targetBar.configureLinks, &QAction::triggered, this, openTarget);
    connect(main.menu.targetLinks, &QAction::triggered, this, openTarget);
}

void LinkListsController::open(int mode) {
    if (main.isBusy())
        return;
    if (!window)
        window = new LinkListDialog(main.app, appDb(), &main);
    window->setMode(mode);
    // The toolbar button's caption, whichever entry opened it.
    QAction* button =
        mode == LinkMode::Target ? main.targetBar.configureLinks : main.sourceBar.configureLinks;
    window->setWindowTitle(button->text());
    window->exec();
}
