/*
 * Links the alert center to the tray icon, the two alert windows and the unread number. A raised
 * alert comes in as a signal and may become a balloon; a changed list, or a list marked read,
 * leads to a fresh count from the database and to unreadChanged. The constructor only connects;
 * the first count comes from start(), so receivers of unreadChanged should be connected before it
 * is called.
 */
#include "alerts/ui/AlertDesk.h"

#include "alerts/AlertStore.h"
#include "alerts/ui/AlertListDialog.h"
#include "alerts/ui/AlertSettingsDialog.h"
#include "common/AppInfo.h"
#include "common/DebugLog.h"
#include "store/Database.h"
#include "store/SqlRun.h"

#include <QSystemTrayIcon>

namespace {
constexpr int kBalloonMs = 15000;
} // namespace

AlertDesk::AlertDesk(QSystemTrayIcon& trayIcon, QWidget* owner)
    : QObject(owner), tray(trayIcon), window(owner), alerts(appDb()) {
    connect(&alerts, &AlertCenter::raised, this, &AlertDesk::alertRaised);
    connect(&alerts, &AlertCenter::listChanged, this, &AlertDesk::countUnread);
    connect(&tray, &QSystemTrayIcon::messageClicked, this, &AlertDesk::openList);
}

QString AlertDesk::listEntryText(int unread) {
    return unread > 0 ? QStringLiteral("提醒(%1)(&W)...").arg(unread) : QStringLiteral("提醒(&W)...");
}

void AlertDesk::start() {
    alerts.delivery().deliverDue();
    countUnread();
}

void AlertDesk::alertRaised(const Alert& alert, bool folded) {
    // A folded repeat gets no balloon, since the alert it was counted into had its turn already.
    if (folded || !alerts.trayWanted() || !tray.isVisible())
        return;
    const QString head = alert.draft.account.isEmpty() ? alert.draft.title
                                                       : QStringLiteral("店铺 %1: %2").arg(alert.draft.account, alert.draft.title);
    tray.showMessage(kAppTitle + QStringLiteral(" 提醒"), head + u'\n' + alert.draft.details,
                     QSystemTrayIcon::Warning, kBalloonMs);
}

void AlertDesk::countUnread() {
    try {
        emit unreadChanged(AlertStore::unreadCount(appDb()));
    } catch (const SqlError& e) {
        // A failed count is only logged. unreadChanged is not emitted then, so receivers keep the
        // last number.
        DebugLog::instance().append(e.text());
    }
}

void AlertDesk::openSettings() {
    AlertSettingsDialog settings(alerts, window);
    settings.exec();
}

void AlertDesk::openList() {
    // The window deletes itself on closing, which empties the QPointer; the next call builds a new
    // one. While it is open, it is only brought to the front.
    if (!listWindow) {
        listWindow = new AlertListDialog(alerts, window);
        listWindow->setAttribute(Qt::WA_DeleteOnClose);
        connect(listWindow, &AlertListDialog::markedRead, this, &AlertDesk::countUnread);
    }
    listWindow->show();
    listWindow->raise();
    listWindow->activateWindow();
}
