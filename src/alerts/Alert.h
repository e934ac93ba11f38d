#pragma once
// What the program tells the seller about when nobody may be watching: the events that stop an
// unattended cycle or leave the shop in doubt. Each is kept in the store before it goes anywhere.
#include <QDateTime>
#include <QMetaType>
#include <QString>

enum class AlertKind {
    GuardHalted,        // the mass-change check refused a push
    SessionRefused,     // the platform no longer takes the account's session
    CallLimitBan,       // the platform banned the application key for a while
    DownloadIncomplete, // a download ended before it had every item
    OutcomeUnknown,     // writes whose outcome nobody knows
    StoreNotWritable,   // the store refused a write
    RepeatedFailures,   // a number of cycles in a row failed
    PlanHalted,         // the desktop plan stopped for another reason
    PushSummary,        // a cycle pushed changes (only when asked for)
    Test,               // the settings window's test message
};

// The word kept in the store ("guard", "session", ...), and back; nothing for an unknown word.
QString AlertKindWord(AlertKind kind);
bool AlertKindFromWord(const QString& word, AlertKind* kind);
// "大量变更检查", "登录失效", ... for the list window.
QString AlertKindCaption(AlertKind kind);

// An alert about to be raised.
struct AlertDraft {
    AlertKind kind = AlertKind::Test;
    QString account;
    QString title;   // one line: "大量变更检查阻止了上传"
    QString details; // the figures, and what the seller should do
    qint64 journalRun = 0; // the push journal's run, 0 when none
};

// An alert as the store keeps it.
struct Alert {
    qint64 id = 0;
    AlertDraft draft;
    QDateTime raised;
    QDateTime lastRepeat; // the last time it happened again within the quiet period
    int repeats = 0;      // how often it happened again within the quiet period
    int repeatsBefore = 0; // repeats of the previous alert of its kind and account, not yet told
    bool read = false;
};

// The message the robots and the runner carry:
//   【岚雀淘宝库存同步助手】店铺 shop1: 大量变更检查阻止了上传
//   details…
//   时间 2026/12/18 13:05:00 · 同步记录 #12 · 上次提醒后又发生 3 次
QString AlertMessageText(const Alert& alert);

Q_DECLARE_METATYPE(Alert)
