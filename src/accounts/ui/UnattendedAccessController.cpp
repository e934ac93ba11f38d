/*
 * Keeps three things in step: the menu entry's tick, the permission stored with the account and
 * the login session kept for the runner. A click reaches entryToggled, which stores the permission
 * first and only then keeps or forgets the session. accountChanged reloads the tick from the
 * store, and sessionChanged keeps a new key while the tick is on. Both ways of keeping end in
 * keepSession, which reads the account and key afresh.
 */
#include "accounts/ui/UnattendedAccessController.h"

#include "accounts/AccountStore.h"
#include "accounts/UnattendedSessions.h"
#include "common/Dialogs.h"
#include "store/Database.h"
#include "store/ParameterStore.h"
#include "store/SqlRun.h"
#include "taobao/TaobaoSession.h"

#include <QAction>
#include <QDir>

UnattendedAccessController::UnattendedAccessController(TaobaoSession& session, QAction& entry, QObject* parent)
    : QObject(parent), session(session), entry(entry) {
    entry.setCheckable(true);
    entry.setToolTip(QStringLiteral("保存当前店铺账户的登录会话,供无人值守同步程序 orvello-sync 使用"));
    // `triggered` follows a user's click and not setChecked(), so setting the tick from code never
    // re-enters entryToggled.
    connect(&entry, &QAction::triggered, this, &UnattendedAccessController::entryToggled);
}

void UnattendedAccessController::accountChanged() {
    const QString account = session.accountName().trimmed();
    entry.setEnabled(!account.isEmpty());
    // An account with no stored answer counts as not allowed.
    entry.setChecked(!account.isEmpty() && AccountStore(appDb()).unattendedAllowed(account).value_or(false));
}

void UnattendedAccessController::sessionChanged() {
    // A logout drops the key in the window only: the runner keeps the last one it was given.
    if (entry.isChecked() && !session.loginSessionKey().isEmpty())
        keepSession();
}

void UnattendedAccessController::entryToggled(bool on) {
    const QString account = session.accountName().trimmed();
    AccountStore store(appDb());
    if (account.isEmpty() || !store.setUnattendedAllowed(account, on)) {
        if (!account.isEmpty())
            showUnexpectedError(store.lastError());
        // The click has already flipped the entry, so it is flipped back when nothing could be
        // stored.
        entry.setChecked(!on);
        return;
    }
    if (!on) {
        UnattendedSessions::forget(account);
        return;
    }
    // The permission is already stored here, so sessionChanged keeps the session once a login
    // brings a key.
    if (session.loginSessionKey().isEmpty()) {
        showInfo(QStringLiteral("登录后,店铺账户 %1 的会话将保存给无人值守同步使用.").arg(account));
        return;
    }
    keepSession();
}

void UnattendedAccessController::keepSession() {
    const QString account = session.accountName().trimmed();
    const KeptSecret kept = UnattendedSessions::keep(account, session.loginSessionKey());
    if (kept.place == KeptSecret::Place::Nowhere) {
        showWarning(QStringLiteral("无法保存无人值守运行的会话: ") + kept.reason);
        return;
    }
    try {
        // The place is tested first, so a session kept in the keyring does not use up the one-time
        // notice.
        if (kept.place == KeptSecret::Place::File &&
            EnsureParameter(Parameter::UnattendedFileNotice, QStringLiteral("1"),
                            QStringLiteral("已提示无人值守会话保存在文件中")))
            showInfo(QStringLiteral("系统钥匙串不可用(%1),无人值守运行的会话已保存在只有当前用户能读取的文件中:\r\n%2")
                         .arg(kept.reason, QDir::toNativeSeparators(UnattendedSessions::fileOf(account))));
    } catch (const SqlError& e) {
        showUnexpectedError(e.text());
    }
}
