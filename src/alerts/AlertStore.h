#pragma once
// The alerts as the store keeps them, and their outbox: one send per alert and robot, pending
// until the robot confirmed it. Kept before anything is sent, so an alert whose send failed — or
// whose program ended — goes out at the next attempt, from this process or the next one.
//
// The desktop program and the runner may share one outbox: a send is claimed (its next attempt
// moved past the time a send takes) by a statement that succeeds for one of them only.
#include "alerts/Alert.h"
#include "alerts/RobotRequest.h"

#include <QList>
#include <QSqlDatabase>
#include <optional>

struct RecordedAlert {
    Alert alert;
    bool folded = false; // counted as a repeat of an alert sent within the quiet period
};

struct AlertSend {
    qint64 id = 0;
    qint64 alertId = 0;
    RobotKind robot = RobotKind::GenericJson;
    int attempts = 0; // counting the claimed one
};

// A send as the list window shows it.
struct AlertSendState {
    RobotKind robot = RobotKind::GenericJson;
    QString state; // "pending", "delivered", "failed", "off"
    int attempts = 0;
    QString lastError;
};

class AlertStore {
public:
    // Every function throws SqlError.

    // `draft` happened at `now`. Folded into the last alert of its kind and account when that one
    // was raised less than `quietMinutes` before; else a new alert with a pending send for each of
    // `robots`, carrying the repeats its predecessor gathered.
    static RecordedAlert record(const QSqlDatabase& db, const AlertDraft& draft, const QDateTime& now,
                                int quietMinutes, const QList<RobotKind>& robots);
    static std::optional<Alert> alert(const QSqlDatabase& db, qint64 id);
    // Newest first, at most `limit`.
    static QList<Alert> newest(const QSqlDatabase& db, int limit);
    static int unreadCount(const QSqlDatabase& db);
    static void markAllRead(const QSqlDatabase& db);
    static QList<AlertSendState> sendsOf(const QSqlDatabase& db, qint64 alertId);

    // Claims the pending sends due at `nowMs`: each claimed send's next attempt moves `leaseMs`
    // on, so that another process does not send it too while this one does.
    static QList<AlertSend> claimDue(const QSqlDatabase& db, qint64 nowMs, qint64 leaseMs);
    static void delivered(const QSqlDatabase& db, qint64 sendId);
    // Not delivered: tried again at `nextMs`, or given up when `nextMs` is empty.
    static void notDelivered(const QSqlDatabase& db, qint64 sendId, const QString& reason,
                             std::optional<qint64> nextMs);
    // A robot switched off or without an address when its send was due.
    static void switchedOff(const QSqlDatabase& db, qint64 sendId);
    // When the next pending send is due; nothing when none is pending.
    static std::optional<qint64> nextDueMs(const QSqlDatabase& db);

    // Failed cycles in a row of `account`: one more, and how many now; cleared by a good cycle.
    static int countFailedCycle(const QSqlDatabase& db, const QString& account);
    static void clearFailedCycles(const QSqlDatabase& db, const QString& account);
};

// How long after its `attempts`-th failed try a send goes again: 30 s, 1, 2, 5, 10, 30 minutes,
// then every hour; nothing once the alert is a day old (it is given up).
std::optional<qint64> NextAttemptDelayMs(int attempts, qint64 alertAgeMs);
