/*
 * Translates alert kinds to and from their stored words, gives their captions, and composes the
 * text of an alert's message. The lookups scan one table, so a kind's word and caption are
 * maintained in a single row. The message draws on the draft for its content and on the recorded
 * alert for its time and earlier repeats.
 */
#include "alerts/Alert.h"

#include "common/AppInfo.h"
#include "common/Clock.h"

#include <QStringList>

namespace {
struct KindNames {
    AlertKind kind;
    const char* word;
    const char* caption;
};

// A new kind needs a row here, or its word and caption come out empty. The words are matched
// against stored rows, so changing one leaves older alerts unrecognised.
const KindNames kNames[] = {
    {AlertKind::GuardHalted, "guard", "大量变更检查"},
    {AlertKind::SessionRefused, "session", "登录失效"},
    {AlertKind::CallLimitBan, "ban", "平台限制调用"},
    {AlertKind::DownloadIncomplete, "download", "下载未完成"},
    {AlertKind::OutcomeUnknown, "unknown", "结果未知"},
    {AlertKind::StoreNotWritable, "store", "数据库无法写入"},
    {AlertKind::RepeatedFailures, "failures", "连续失败"},
    {AlertKind::PlanHalted, "halted", "同步计划停止"},
    {AlertKind::PushSummary, "summary", "推送摘要"},
    {AlertKind::Test, "test", "测试消息"},
};
} // namespace

QString AlertKindWord(AlertKind kind) {
    for (const KindNames& names : kNames)
        if (names.kind == kind)
            return QLatin1String(names.word);
    return {};
}

// For an unknown word `*kind` is left untouched and the caller's initial value stands.
bool AlertKindFromWord(const QString& word, AlertKind* kind) {
    for (const KindNames& names : kNames) {
        if (word == QLatin1String(names.word)) {
            *kind = names.kind;
            return true;
        }
    }
    return false;
}

QString AlertKindCaption(AlertKind kind) {
    for (const KindNames& names : kNames)
        if (names.kind == kind)
            return QString::fromUtf8(names.caption);
    return {};
}

// Empty details and zero counts add nothing, so the shortest message is two lines: the title and
// the time.
QString AlertMessageText(const Alert& alert) {
    QString head = QStringLiteral("【%1】").arg(kAppTitle);
    if (!alert.draft.account.isEmpty())
        head += QStringLiteral("店铺 %1: ").arg(alert.draft.account);
    head += alert.draft.title;
    QStringList lines{head};
    if (!alert.draft.details.isEmpty())
        lines << alert.draft.details;
    QStringList tail{QStringLiteral("时间 ") + Clock::storedTimeText(alert.raised)};
    if (alert.draft.journalRun > 0)
        tail << QStringLiteral("同步记录 #%1").arg(alert.draft.journalRun);
    if (alert.repeatsBefore > 0)
        tail << QStringLiteral("上次提醒后又发生 %1 次").arg(alert.repeatsBefore);
    lines << tail.join(QStringLiteral(" · "));
    return lines.join(u'\n');
}
