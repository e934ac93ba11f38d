/*
 * Turns the events of an unattended cycle into alerts and hands them to the alert centre through
 * raise(). uploadEnded reads the push journal of a finished run to find writes whose outcome is in
 * doubt, and cycleEnded keeps each account's count of failures in the store; the other events only
 * need their text composed. A store error while reading the run or counting the cycle is told as
 * an alert and goes no further.
 */
#include "syncplan/CycleAlerts.h"

#include "journal/PushJournal.h"
#include "journal/PushJournalQuery.h"
#include "store/SqlRun.h"

#include <QHash>

namespace {
// The quantity a stock entry left in the shop, as far as its values tell.
std::optional<int> quantityAfter(const PushEntryRow& entry) {
    bool newOk = false;
    const int sent = entry.newValue.toInt(&newOk);
    if (!newOk)
        return std::nullopt;
    if (entry.mode == StockMode::Full)
        return sent;
    // An increment also needs the old value: 3 before with -5 sent gives max(0, -2) = 0, while an
    // old value that is no whole number leaves the result unknown.
    bool oldOk = false;
    const int before = entry.oldValue.toInt(&oldOk);
    return oldOk ? std::optional<int>(qMax(0, before + sent)) : std::nullopt;
}
} // namespace

// Walks the entries in the order sent: keys holds the order in which SKUs came into doubt, lines
// the text for each. A full quantity that ends unknown and is then confirmed leaves nothing;
// confirmed first and unknown afterwards, it leaves one line.
QStringList DoubtsLeftByRun(const QList<PushEntryRow>& entries) {
    const QString unknown = PushJournal::outcomeText(PushOutcome::Unknown);
    const QString pending = PushJournal::outcomeText(PushOutcome::Pending);
    const QString ok = PushJournal::outcomeText(PushOutcome::Ok);
    QStringList keys;
    QHash<QString, QString> lines;
    for (const PushEntryRow& entry : entries) {
        const QString key = entry.numIid + u'/' + entry.skuId;
        if (entry.outcome == unknown || entry.outcome == pending) {
            // A second doubtful write of a SKU keeps its place in the list but replaces the text,
            // so the line shows the latest doubtful value.
            if (!lines.contains(key))
                keys << key;
            lines[key] = QStringLiteral("商品数字ID %1, SKUID %2 (%3): %4 %5")
                             .arg(entry.numIid, entry.skuId.isEmpty() ? QStringLiteral("-") : entry.skuId, entry.outerId,
                                  entry.mode == StockMode::Full ? QStringLiteral("库存") : QStringLiteral("增量"),
                                  entry.newValue);
        } else if (entry.outcome == ok && entry.mode == StockMode::Full) {
            // The same quantity confirmed by a later request: whatever the lost one did, the shop holds it.
            lines.remove(key);
            // Key and text go together: a key left here would be added twice if the SKU fell into
            // doubt again. A confirmed increment does not come this way, since it says nothing
            // about the quantity it was added to.
            keys.removeAll(key);
        }
    }
    QStringList doubts;
    for (const QString& key : std::as_const(keys))
        doubts << lines.value(key);
    return doubts;
}

QString PushSummaryTitle(int pushed, int toZero, int failed) {
    QString title = QStringLiteral("推送 %1 个SKU，其中 %2 个变为 0").arg(pushed).arg(toZero);
    if (failed > 0)
        title += QStringLiteral(", %1 个失败").arg(failed);
    return title;
}

CycleAlerts::CycleAlerts(AlertCenter& alerts, QSqlDatabase store) : center(alerts), db(std::move(store)) {}

void CycleAlerts::raise(AlertKind kind, const QString& account, const QString& title, const QString& details,
                        qint64 run) {
    center.raise({kind, account, title, details, run});
}

void CycleAlerts::guardHalted(const QString& account, const QString& reasons) {
    raise(AlertKind::GuardHalted, account, QStringLiteral("大量变更检查阻止了上传"),
          reasons + QStringLiteral("\n库存没有上传. 请在桌面程序中查看库存差异, 确认无误后手动上传."));
}

void CycleAlerts::sessionRefused(const QString& account) {
    raise(AlertKind::SessionRefused, account, QStringLiteral("店铺登录已失效"),
          QStringLiteral("平台不再接受该店铺的会话, 同步已停止. 请在桌面程序中重新登录."));
}

void CycleAlerts::callLimitBanned(const QString& account, int seconds) {
    raise(AlertKind::CallLimitBan, account, QStringLiteral("平台限制调用, 需等待 %1 秒").arg(seconds),
          QStringLiteral("应用的调用次数超过了平台的限制 (App Call Limited). 同步将在 %1 秒后自动继续.").arg(seconds));
}

void CycleAlerts::downloadIncomplete(const QString& account, const QString& why) {
    raise(AlertKind::DownloadIncomplete, account, QStringLiteral("源数据下载未完成"),
          (why.isEmpty() ? QString() : why + u'\n') + QStringLiteral("本次没有上传库存, 下次同步会重新下载."));
}

bool CycleAlerts::uploadEnded(const QString& account, qint64 run) {
    if (run <= 0)
        return false;
    std::optional<PushRunSummary> summary;
    QList<PushEntryRow> entries;
    try {
        summary = ReadPushRun(db, run);
        if (summary)
            entries = ReadPushEntries(db, run);
    } catch (const SqlError& e) {
        // Without the journal the doubts can't be known, so the store error is the trouble told.
        // Returning true lets the plan skip its general halt alert.
        storeNotWritable(account, e.text());
        return true;
    }
    if (!summary)
        return false;
    const QStringList doubts = DoubtsLeftByRun(entries);
    if (!doubts.isEmpty()) {
        // Ten SKUs at most are listed; with 13 in doubt, the ten lines are followed by one giving
        // the total of 13.
        QStringList lines = doubts.mid(0, 10);
        if (doubts.size() > lines.size())
            lines << QStringLiteral("…共 %1 个").arg(doubts.size());
        raise(AlertKind::OutcomeUnknown, account, QStringLiteral("%1 个SKU的上传结果未知").arg(doubts.size()),
              lines.join(u'\n') + QStringLiteral("\n这些SKU在核对前不会再次上传. 请在店铺中查看实际库存, 然后在\"同步记录\"中核对."),
              run);
    }
    const bool trouble = !doubts.isEmpty();
    bool summaryWanted = false;
    try {
        // The summary is optional, so a failed read of its switch only leaves it out; the doubts
        // have been raised by now.
        summaryWanted = ReadAlertSwitches(db).pushSummary;
    } catch (const SqlError&) {
    }
    if (!summaryWanted || summary->ok == 0)
        return trouble;
    int toZero = 0;
    // An empty optional does not equal 0, so an entry whose resulting quantity is unknown is left
    // out of the count.
    for (const PushEntryRow& entry : std::as_const(entries))
        if (entry.outcome == PushJournal::outcomeText(PushOutcome::Ok) && quantityAfter(entry) == 0)
            ++toZero;
    raise(AlertKind::PushSummary, account, PushSummaryTitle(summary->ok, toZero, summary->failed),
          QStringLiteral("同步记录 #%1 列出了每个SKU的上传前后库存.").arg(run), run);
    return trouble;
}

void CycleAlerts::heldBack(const QString& account, const QStringList& lines) {
    if (lines.isEmpty())
        return;
    // The title gives the full number of SKUs, the details only the first ten.
    raise(AlertKind::OutcomeUnknown, account, QStringLiteral("%1 个SKU的增量结果未知, 暂不上传").arg(lines.size()),
          lines.mid(0, 10).join(u'\n') +
              QStringLiteral("\n请在店铺中查看实际库存, 然后在\"同步记录\"→\"核对结果未知\"中逐个确认."));
}

void CycleAlerts::planHalted(const QString& account, const QString& why) {
    raise(AlertKind::PlanHalted, account, QStringLiteral("同步计划已停止"),
          why + QStringLiteral("\n请在桌面程序中查看原因, 然后重新设置同步计划."));
}

void CycleAlerts::storeNotWritable(const QString& account, const QString& error) {
    raise(AlertKind::StoreNotWritable, account, QStringLiteral("数据库无法写入"),
          error + QStringLiteral("\n同步无法记录上传结果, 已停止. 请检查磁盘空间和数据库文件的权限."));
}

void CycleAlerts::cycleEnded(const QString& account, bool failed, const QString& why) {
    int inRow = 0;
    int limit = AlertSettings::kDefaultFailuresInRow;
    try {
        // A good cycle clears the count and returns, so only failures reach the check at the end.
        // With a limit of 3, failures 1 and 2 raise nothing there, 3 does, and so does 6.
        limit = ReadAlertSwitches(db).failuresInRow;
        if (!failed) {
            AlertStore::clearFailedCycles(db, account);
            return;
        }
        inRow = AlertStore::countFailedCycle(db, account);
    } catch (const SqlError& e) {
        storeNotWritable(account, e.text());
        return;
    }
    // Told at every `limit`-th failure: a run that goes on failing is told again, folded by the
    // quiet period like any alert.
    if (inRow % limit == 0)
        raise(AlertKind::RepeatedFailures, account, QStringLiteral("连续 %1 次同步失败").arg(inRow),
              QStringLiteral("最近一次: ") + why);
}
