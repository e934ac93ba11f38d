#pragma once
// "下载目标店铺宝贝数据": replaces the current account's rows of `TB_Object` with the items and
// SKUs of the checked target links, twenty item ids to a request, then applies the links' custom
// merchant codes and records the run time in parameter 2. The old rows go with the first answer.
//
// Runs on the target busy panel with retry flow 1 and 100 ms pacing; the session goes along when
// there is one. Every item must belong to the account: the first item of another seller ends the
// run. Also the clearing of the account's downloaded rows.
#include "common/Dialogs.h"
#include "downloads/ItemDownload.h"

struct TargetDownloadOptions {
    bool simpleSku = true;      // "简易SKU(尺码)"
    bool noMainOuterId = false; // "下载目标宝贝时，不下载主商家编码"
};

class TargetDownload : public ItemDownload {
    Q_OBJECT
public:
    TargetDownload(TaobaoSession& session, OperationState& operations, Dialogs& dialogs, QSqlDatabase db,
                   QObject* parent = nullptr);

    // Checks the account and the links, asks and requests the first batch. Does nothing while a busy panel is shown, or while a cancelled run's retry countdown
    // runs out (its end would otherwise resume it beside the new one). Returns whether a run began.
    bool start(const TargetDownloadOptions& options);

protected:
    QString progressCaption(int percent) const override;
    std::function<void(const QSqlDatabase&)> oldRowsRemoval() const override;
    std::function<void(const QSqlDatabase&)> completionWrites(bool everyItemAnswered) const override;
    void completeRun() override;

private:
    TargetDownloadOptions options;
    QString account;
};

// Deletes every `TB_Object` row of `account`. Throws SqlError when the store refuses.
void ClearTargetAccountRows(const QSqlDatabase& db, const QString& account);
// What a target download's first answer does before its rows: the account's old rows deleted and
// the target data marked incomplete. Throws SqlError.
void RemoveOldTargetRows(const QSqlDatabase& db, const QString& account);
