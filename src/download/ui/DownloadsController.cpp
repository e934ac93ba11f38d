/*
 * Ties the window's download actions to one source and one target download object, both built here
 * with the controller as their parent. An action runs a lambda that reads the window's check boxes
 * at that moment and hands them to start(), whose result is passed back. Clearing the account's
 * target rows goes straight to the store and then updates the window.
 */
#include "download/ui/DownloadsController.h"

#include "app/ui/MainWindow.h"
#include "source/SourceDownload.h"
#include "store/Database.h"
#include "target/TargetDownload.h"

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QSystemTrayIcon>

DownloadsController::DownloadsController(TfrmMain& window)
    : QObject(&window), main(window), source(new SourceDownload(window.app, window.ops, appDb(), this)),
      target(new TargetDownload(window.app, window.ops, appDb(), this)) {
    setObjectName(QStringLiteral("DownloadsController"));
    // QAction::triggered carries a checked flag; the lambda takes no argument, so that flag cannot
    // end up as `unattended`.
    auto startSource = [this] { startSourceDownload(false); };
    auto startTarget = [this] { startTargetDownload(); };
    connect(main.sourceBar.download, &QAction::triggered, this, startSource);
    connect(main.menu.downloadSource, &QAction::triggered, this, startSource);
    connect(main.targetBar.download, &QAction::triggered, this, startTarget);
    connect(main.menu.downloadTarget, &QAction::triggered, this, startTarget);
    connect(source, &SourceDownload::trayHintChanged, this, [this](const QString& hint) {
        if (main.tray)
            main.tray->setToolTip(hint);
    });
}

bool DownloadsController::startSourceDownload(bool unattended) {
    return source->start(main.source.easySku->isChecked(), unattended);
}

bool DownloadsController::startTargetDownload() {
    TargetDownloadOptions options;
    // The source side's SKU box decides for the target download too, so both take their SKU form
    // from one setting.
    options.simpleSku = main.source.easySku->isChecked();
    options.noMainOuterId = main.target.noMainOuterId->isChecked();
    return target->start(options);
}

void DownloadsController::clearTargetAccountRows() {
    if (main.isBusy())
        return;
    // On false the total stays as it was and no signal goes out, so the list keeps its rows.
    if (!ClearTargetAccountRows(appDb(), main.app.CurrentUserName))
        return;
    main.target.totals->setText(QStringLiteral(" 当前显示共 0 项"));
    emit targetRowsCleared();
}
