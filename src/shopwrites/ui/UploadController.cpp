#include "shopwrites/ui/UploadController.h"

#include "common/AppInfo.h"
#include "common/Dialogs.h"
#include "comparison/ComparisonOptions.h"
#include "shopwrites/MassChangeGuard.h"
#include "shopwrites/PriceUpload.h"
#include "shopwrites/StockUpload.h"
#include "shopwrites/ui/StockPushPreviewDialog.h"
#include "store/Database.h"

UploadController::UploadController(TaobaoSession& session, OperationState& operations, ComparisonModel& rows,
                                   const ComparisonOptions& options, QObject* parent)
    : QObject(parent), rows(rows), options(options),
      upload(new StockUpload(session, operations, Dialogs::instance(), appDb(), rows, options, this)),
      prices(new PriceUpload(session, operations, Dialogs::instance(), appDb(), rows, this)) {}

void UploadController::startUpload() {
    startStockUpload(false);
}

bool UploadController::startStockUpload(bool unattended) {
    return upload->start(unattended);
}

void UploadController::startPriceUpload(bool planRunning) {
    prices->start(planRunning);
}

// The preview shows what a push would send: not with a reserve or limit the settings file holds
// but that cannot be read (a push refuses to start then).
bool UploadController::guardSettingsReadable() {
    const QString unreadable = ReadGuardSettings().error;
    if (unreadable.isEmpty())
        return true;
    showError(kErrorCaption, unreadable);
    return false;
}

void UploadController::previewStockUpload(QWidget* window) {
    if (!guardSettingsReadable())
        return;
    StockPushPreviewDialog preview(PreviewStockPush(rows, options.incremental(), options.stockByItem()),
                                   window);
    preview.exec();
}

bool UploadController::previewPlanStart(QWidget* window) {
    if (!guardSettingsReadable())
        return false;
    const StockPushPreview planned = PreviewStockPush(rows, options.incremental(), options.stockByItem());
    if (!planned.calls.isEmpty()) {
        StockPushPreviewDialog preview(planned, window); // the calls are shared, not copied
        preview.offerPlanStart();
        if (preview.exec() != QDialog::Accepted)
            return false;
    }
    // Asked now, while the seller looks at the changes, not when the plan's first upload halts.
    return upload->approvePlanStart(planned);
}
