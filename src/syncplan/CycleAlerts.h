#pragma once
// What an unattended cycle tells the seller about, in the seller's words: the desktop plan and
// the runner both raise their alerts here, so an event reads the same from either.
//
// Every cycle's end is counted for its account: a good one clears the count, and the cycle that
// makes `failuresInRow` failures in a row raises an alert of its own. That count is a write to the
// store at every cycle's end; a store that refuses it raises "数据库无法写入".
#include "alerts/AlertCenter.h"

#include <QSqlDatabase>
#include <QStringList>

class CycleAlerts {
public:
    CycleAlerts(AlertCenter& center, QSqlDatabase db);

    void guardHalted(const QString& account, const QString& reasons);
    void sessionRefused(const QString& account);
    void callLimitBanned(const QString& account, int seconds);
    void downloadIncomplete(const QString& account, const QString& why);
    // The cycle's upload ended with journal run `run`: its writes of unknown outcome raise an
    // alert, and with "推送摘要" on, what it pushed. Whether an alert of trouble was raised.
    bool uploadEnded(const QString& account, qint64 run);
    // SKUs the cycle left out: their last increment's outcome is still unknown.
    void heldBack(const QString& account, const QStringList& lines);
    void planHalted(const QString& account, const QString& why);
    void storeNotWritable(const QString& account, const QString& error);
    void cycleEnded(const QString& account, bool failed, const QString& why);

private:
    void raise(AlertKind kind, const QString& account, const QString& title, const QString& details,
               qint64 run = 0);

    AlertCenter& center;
    QSqlDatabase db;
};

struct PushEntryRow;
// The SKUs whose writes in a run's entries (in the order sent) end unknown: a line each. A full
// quantity confirmed by a later request of the same SKU settles an earlier lost answer.
QStringList DoubtsLeftByRun(const QList<PushEntryRow>& entries);

// "推送 12 个SKU，其中 3 个变为 0", with ", 2 个失败" when some failed.
QString PushSummaryTitle(int pushed, int toZero, int failed);
