#pragma once
// The alerts on the desktop: the alert center of the program, the tray icon's balloon for each
// new alert (when "提醒设置" wants it; a click on it opens the list), the two windows, and the
// number of unread alerts for the menu entry.
#include "alerts/AlertCenter.h"

#include <QObject>
#include <QPointer>

class AlertListDialog;
class QSystemTrayIcon;
class QWidget;

class AlertDesk : public QObject {
    Q_OBJECT
public:
    AlertDesk(QSystemTrayIcon& tray, QWidget* window);

    AlertCenter& center() { return alerts; }
    void openSettings();
    void openList();
    // Sends what an earlier run left in the outbox, and counts the unread alerts.
    void start();
    // "提醒(&W)..." or, with unread alerts, "提醒(3)(&W)...".
    static QString listEntryText(int unread);

signals:
    void unreadChanged(int unread);

private:
    void alertRaised(const Alert& alert, bool folded);
    void countUnread();

    QSystemTrayIcon& tray;
    QWidget* window;
    AlertCenter alerts;
    QPointer<AlertListDialog> listWindow;
};
