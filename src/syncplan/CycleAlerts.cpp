#include "syncplan/CycleAlerts.h"

#include "journal/PushJournal.h"
#include "journal/PushJournalQuery.h"
#include "store/SqlRun.h"

namespace {
// The quantity a stock entry left in the shop, as far as its values tell.
std::optional<int> quantityAfter(const PushEntryRow& entry) {
    bool newOk = false;
    const int sent = entry.newValue.toInt(&newOk);
    if (!newOk)
        return std::nullopt;
    if (entry.mode == StockMode::Full)
        return sent;
    bool oldOk = false;
    const int before = entry.oldValue.toInt(&oldOk);
    return oldOk ? std::optional<int>(qMax(0, before + sent)) : std::nullopt;
}
} // namespace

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
        storeNotWritable(account, e.text());
        return true;
    }
    if (!summary)
        return false;
    if (summary->unknown > 0) {
        QStringList lines;
        for (const PushEntryRow& entry : std::as_const(entries)) {
            if (entry.outcome == PushJournal::outcomeText(PushOutcome::Unknown) ||
                entry.outcome == PushJournal::outcomeText(PushOutcome::Pending))
                lines << QStringLiteral("商品数字ID %1, SKUID %2 (%3): 发送 %4")
                             .arg(entry.numIid, entry.skuId.isEmpty() ? QStringLiteral("-") : entry.skuId,
                                  entry.outerId, entry.newValue);
            if (lines.size() == 10)
                break;
        }
        if (summary->unknown > lines.size())
            lines << QStringLiteral("…共 %1 个").arg(summary->unknown);
        raise(AlertKind::OutcomeUnknown, account, QStringLiteral("%1 个SKU的上传结果未知").arg(summary->unknown),
              lines.join(u'\n') + QStringLiteral("\n这些SKU在核对前不会再次上传. 请在店铺中查看实际库存, 然后在\"同步记录\"中核对."),
              run);
    }
    const bool trouble = summary->unknown > 0;
    bool summaryWanted = false;
    try {
        summaryWanted = ReadAlertSwitches(db).pushSummary;
    } catch (const SqlError&) {
    }
    if (!summaryWanted || summary->ok == 0)
        return trouble;
    int toZero = 0;
    for (const PushEntryRow& entry : std::as_const(entries))
        if (entry.outcome == PushJournal::outcomeText(PushOutcome::Ok) && quantityAfter(entry) == 0)
            ++toZero;
    raise(AlertKind::PushSummary, account, PushSummaryTitle(summary->ok, toZero, summary->failed),
          QStringLiteral("同步记录 #%1 列出了每个SKU的上传前后库存.").arg(run), run);
    return trouble;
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
