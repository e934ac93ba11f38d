#pragma once
// The texts a running plan shows as its tray hint. Lines are joined by "\r\n".
#include <QString>

namespace SyncPlanHints {
// "同步计划状态:等待中...(间隔:10分钟)-account"
QString waiting(int minutes, const QString& account);
// "同步计划状态: 执行中...(account)"
// A step ended with an error box: the plan stands still until it is stopped from the tray menu.
QString halted(const QString& account);
// A hint as the window's status bar shows it, beside its own "取消执行同步计划" button: the
// halted hint's instruction names the button instead of the tray icon.
QString inWindow(const QString& hint);
QString running(const QString& account);
// "同步计划状态:(account)" + "完成下载:" + time
QString downloaded(const QString& account, const QString& downloadTime);
// `hint` followed by the line "正在上传..."
QString uploading(const QString& hint);
// `hint` followed by the line "完成下载:" + time / "完成上传:" + time
QString withDownloadTime(const QString& hint, const QString& downloadTime);
QString withUploadTime(const QString& hint, const QString& uploadTime);
} // namespace SyncPlanHints

// "距下次同步: 04:59" (hours first when an hour or more is left); empty for -1 (not waiting).
QString NextCycleText(int secondsLeft);
