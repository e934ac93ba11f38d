/*
 * Takes an alert from draft to announcement. raise() reads the switches, lets the store fold or
 * insert the alert, starts the delivery of a new one and finally emits raised(). A store error at
 * either of the first two steps leads to sending from memory instead.
 */
#include "alerts/AlertCenter.h"

#include "common/Clock.h"
#include "common/DebugLog.h"
#include "store/SqlRun.h"

AlertCenter::AlertCenter(QSqlDatabase store, QObject* parent) : QObject(parent), db(store), sender(store) {}

bool AlertCenter::trayWanted() const {
    try {
        return ReadAlertSwitches(db).tray;
    } catch (const SqlError&) {
        return true;
    }
}

RecordedAlert AlertCenter::raise(const AlertDraft& draft) {
    const QDateTime now = Clock::now();
    RecordedAlert recorded;
    try {
        const AlertSettings switches = ReadAlertSwitches(db);
        QList<RobotKind> robots;
        for (const RobotSetting& robot : switches.robots)
            if (robot.on)
                robots.append(robot.kind);
        recorded = AlertStore::record(db, draft, now, switches.quietMinutes, robots);
    } catch (const SqlError& e) {
        DebugLog::instance().append(QStringLiteral("提醒未能存入数据库: ") + e.text());
        // Nothing usable came back from the store, so the alert is rebuilt from the draft; its id
        // stays 0.
        recorded.alert.draft = draft;
        recorded.alert.raised = now;
        recorded.alert.lastRepeat = now;
        recorded.alert.draft.details += QStringLiteral("\n(此提醒未能存入数据库: %1)").arg(e.text());
        QList<RobotKind> robots;
        for (RobotKind kind : AllRobotKinds())
            if (ReadRobotAddress(kind))
                robots.append(kind);
        sender.deliverUnstored(recorded.alert, robots);
        emit raised(recorded.alert, false);
        return recorded;
    }
    emit listChanged();
    // A folded repeat gets no sends of its own: its count travels in the next alert's
    // repeatsBefore.
    if (!recorded.folded)
        sender.deliverDue();
    emit raised(recorded.alert, recorded.folded);
    return recorded;
}
