#pragma once
// "下载源宝贝库存数据": replaces the contents of `TB_Source` with the items and SKUs of the checked
// source links, twenty item ids to a request, then copies the links' custom merchant codes onto
// their rows and records the run time in parameter 1. The old rows go with the first answer.
//
// Runs on the source busy panel with retry flow 0 and 200 ms pacing, without a session. A sync
// plan starts it unattended and listens to finished(): an unattended run that completes shows no
// completion message; errors are shown either way.
#include "common/Dialogs.h"
#include "downloads/ItemDownload.h"

class SourceDownload : public ItemDownload {
    Q_OBJECT
public:
    SourceDownload(TaobaoSession& session, OperationState& operations, Dialogs& dialogs, QSqlDatabase db,
                   QObject* parent = nullptr);

    // Checks the links and requests the first batch. Does nothing while a busy
    // panel is shown or a cancelled run's retry countdown runs out. Returns whether a run began
    // (finished() follows only then).
    // `simpleSku`: "简易SKU(尺码)".
    bool start(bool simpleSku, bool unattended = false);
    // A plan stopped while its download runs: the run ends as an interactive one.
    void setUnattended(bool on) { unattended = on; }
    bool isUnattended() const { return unattended; }

signals:
    // The notification-area hint while a batch is requested.
    void trayHintChanged(const QString& hint);

protected:
    QString progressCaption(int percent) const override;
    std::function<void(const QSqlDatabase&)> oldRowsRemoval() const override;
    void progressShown(const QString& caption) override;
    std::function<void(const QSqlDatabase&)> completionWrites(bool everyItemAnswered) const override;
    void completeRun() override;

private:
    bool unattended = false;
};
