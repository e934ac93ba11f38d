#include "downloads/ui/DownloadsController.h"

#include "app/MainWindow.h"
#include "comparison/ui/ComparisonController.h"
#include "downloads/SourceDownload.h"
#include "downloads/SourceTotals.h"
#include "store/Database.h"
#include "store/SqlRun.h"
#include "downloads/TargetDownload.h"

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QSystemTrayIcon>

DownloadsController::DownloadsController(MainWindow& window)
    : QObject(&window), main(window), source(new SourceDownload(window.app, window.ops, appDb(), this)),
      target(new TargetDownload(window.app, window.ops, appDb(), this)) {
    setObjectName(QStringLiteral("DownloadsController"));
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
    connectComparison();
    connect(&main, &MainWindow::deferredFirstLoad, this, &DownloadsController::showSourceTotals);
    connect(source, &ItemDownload::finished, this, &DownloadsController::showSourceTotals);
}

// The collapsed source area shows the store's totals (the list itself is loaded on demand).
void DownloadsController::showSourceTotals() {
    try {
        main.source.totals->setText(ReadSourceTotals(appDb()).countText());
        main.source.updateTime->setText(SourceUpdateTimeText());
    } catch (const SqlError&) {
        // The strip keeps its last texts; the lists' own loads report a store that cannot be read.
    }
}

// The list shows the rows a download replaces: emptied when a target download begins, refreshed
// when either download completes (before its completion message).
void DownloadsController::connectComparison() {
    comparison = ComparisonController::of(main);
    if (!comparison)
        return;
    connect(target, &ItemDownload::started, comparison, &ComparisonController::clearList);
    connect(target, &ItemDownload::finished, this, [this](bool completed) {
        if (completed)
            comparison->reload(QString());
    });
    connect(source, &ItemDownload::finished, this, [this](bool completed) {
        if (completed)
            comparison->refresh();
    });
    comparison->menu.clearAccountData->setEnabled(true);
    connect(comparison->menu.clearAccountData, &QAction::triggered, this,
            &DownloadsController::clearTargetAccountRows);
}

bool DownloadsController::startSourceDownload(bool unattended) {
    return source->start(main.source.easySku->isChecked(), unattended);
}

bool DownloadsController::startTargetDownload() {
    TargetDownloadOptions options;
    options.simpleSku = main.source.easySku->isChecked();
    options.noMainOuterId = main.target.noMainOuterId->isChecked();
    return target->start(options);
}

void DownloadsController::clearTargetAccountRows() {
    if (main.isBusy() || main.ops.isBusy())
        return;
    if (ClearTargetAccountRows(appDb(), main.app.CurrentUserName) && comparison)
        comparison->clearList();
}
