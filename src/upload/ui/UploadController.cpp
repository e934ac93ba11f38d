#include "upload/ui/UploadController.h"

#include "app/MainWindow.h"
#include "comparison/ComparisonModel.h"
#include "comparison/ui/ComparisonController.h"
#include "upload/StockUpload.h"
#include "store/Database.h"

#include <QAction>
#include <QComboBox>
#include <QSystemTrayIcon>

UploadController::UploadController(MainWindow& window)
    : QObject(&window), main(window), comparison(ComparisonController::of(window)) {
    setObjectName(QStringLiteral("UploadController"));
    upload = new StockUpload(main.app, main.ops, appDb(), comparisonRows(), this);
    upload->setWindowReads({[this] { return main.stockUpdateMode(); },
                            [this] { return main.targetBar.accounts->currentText(); }});

    connect(main.targetBar.upload, &QAction::triggered, this, &UploadController::startUpload);
    connect(main.menu.upload, &QAction::triggered, this, &UploadController::startUpload);
    connect(upload, &StockUpload::trayHintChanged, this, [this](const QString& hint) {
        if (main.tray)
            main.tray->setToolTip(hint);
    });
    if (comparison) {
        // Connected before anyone else can listen: a completed run's listeners find the list
        // already read again from the pushed quantities.
        connect(upload, &StockUpload::finished, this, [this](bool completed) {
            if (completed)
                comparison->reload(QString());
        });
        connect(comparison, &ComparisonController::refreshed, upload, &StockUpload::applyHeldRowWrites);
    }
}

ComparisonModel& UploadController::comparisonRows() {
    if (comparison)
        return comparison->model();
    spareRows = new ComparisonModel(this);
    return *spareRows;
}

void UploadController::startUpload() {
    startStockUpload(false);
}

bool UploadController::startStockUpload(bool unattended) {
    return upload->start(unattended);
}
