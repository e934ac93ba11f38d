#pragma once
// The one way an alert is raised: kept in the store (folded into the last one of its kind and
// account within the quiet period), then sent to the robots switched on in "提醒设置". Whoever
// shows alerts — the tray's balloon, the alert list, the runner's output — listens to raised().
//
// When the store cannot take the alert (it is the store that fails), the alert is still sent,
// from memory, to every robot with an address.
#include "alerts/AlertDelivery.h"

#include <QObject>
#include <QSqlDatabase>

class AlertCenter : public QObject {
    Q_OBJECT
public:
    explicit AlertCenter(QSqlDatabase db, QObject* parent = nullptr);

    RecordedAlert raise(const AlertDraft& draft);
    // The outbox's sender: deliverDue() at start sends what an earlier run left.
    AlertDelivery& delivery() { return sender; }
    // Whether a balloon should show alerts ("托盘气泡"); true when the settings cannot be read.
    bool trayWanted() const;

signals:
    // A new alert, or a repeat folded into the last one (`folded`).
    void raised(const Alert& alert, bool folded);
    // The store took the alert's repeat count or the alert itself: the list has changed.
    void listChanged();

private:
    QSqlDatabase db;
    AlertDelivery sender;
};
