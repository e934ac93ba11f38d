/*
 * Builds the hint texts from fixed phrases, the account and the times handed in. The functions
 * keep no state: a longer hint is made by passing a shorter one on, as uploading() adds its line
 * to what downloaded() returned.
 */
#include "syncplan/SyncPlanHints.h"

namespace {
const QString kLineBreak = QStringLiteral("\r\n");
const QString kTrayInstruction = QStringLiteral("请右击此图标,\"取消执行同步计划\"后处理错误.");
const QString kWindowInstruction = QStringLiteral("请点击\"取消执行同步计划\"后处理错误.");
} // namespace

namespace SyncPlanHints {

QString waiting(int minutes, const QString& account) {
    return QStringLiteral("同步计划状态:等待中...(间隔:") + QString::number(minutes) +
           QStringLiteral("分钟)-") + account;
}

QString running(const QString& account) {
    return QStringLiteral("同步计划状态: 执行中...(") + account + u')';
}

QString halted(const QString& account) {
    return QStringLiteral("同步计划状态:出错已暂停(") + account + u')' + kLineBreak +
           kTrayInstruction;
}

QString inWindow(const QString& hint) {
    // This works by finding the tray sentence word for word, so halted() must go on using the same
    // constant. A hint without that sentence comes back unchanged, and reasons added after it are
    // kept.
    return QString(hint).replace(kTrayInstruction, kWindowInstruction);
}

QString downloaded(const QString& account, const QString& downloadTime) {
    return withDownloadTime(QStringLiteral("同步计划状态:(") + account + u')', downloadTime);
}

QString uploading(const QString& hint) {
    return hint + kLineBreak + QStringLiteral("正在上传...");
}

QString withDownloadTime(const QString& hint, const QString& downloadTime) {
    return hint + kLineBreak + QStringLiteral("完成下载:") + downloadTime;
}

QString withUploadTime(const QString& hint, const QString& uploadTime) {
    return hint + kLineBreak + QStringLiteral("完成上传:") + uploadTime;
}

} // namespace SyncPlanHints

QString NextCycleText(int secondsLeft) {
    if (secondsLeft < 0)
        return QString();
    const int hours = secondsLeft / 3600;
    // The minutes are those beyond the full hours: 3725 seconds give 1 hour, 62 % 60 = 2 minutes
    // and 5 seconds, shown as 1:02:05. Below an hour, 299 gives 04:59.
    const int minutes = secondsLeft / 60 % 60;
    const int seconds = secondsLeft % 60;
    const QString clock = hours > 0 ? QStringLiteral("%1:%2:%3").arg(hours).arg(minutes, 2, 10, QLatin1Char('0'))
                                          .arg(seconds, 2, 10, QLatin1Char('0'))
                                    : QStringLiteral("%1:%2").arg(minutes, 2, 10, QLatin1Char('0'))
                                          .arg(seconds, 2, 10, QLatin1Char('0'));
    return QStringLiteral("距下次同步: ") + clock;
}
