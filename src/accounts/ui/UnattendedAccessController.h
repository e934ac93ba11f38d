#pragma once
// "允许无人值守运行" in the "操作" menu, for the account chosen in the main window: ticked, the
// account's session is kept for the unattended runner (orvello-sync) now and after every login;
// unticked, the kept session is removed. A short authorization's key is not the account's
// session and is never kept. The tick is stored with the account.
// Where the desktop has no keyring the session goes into an owner-only file, which is said once.
#include <QObject>

class QAction;
class TaobaoSession;

class UnattendedAccessController : public QObject {
    Q_OBJECT
public:
    // `entry` is the checkable menu entry.
    UnattendedAccessController(TaobaoSession& session, QAction& entry, QObject* parent);

    // Another account was chosen: the entry shows its tick.
    void accountChanged();
    // The account's own session key changed (TaobaoSession::loginSessionKeyChanged).
    void sessionChanged();

private:
    void entryToggled(bool on);
    void keepSession();

    TaobaoSession& session;
    QAction& entry;
};

inline const QString kUnattendedEntryText = QStringLiteral("允许无人值守运行(&R)");
