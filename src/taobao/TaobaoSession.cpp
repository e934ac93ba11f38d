/*
 * Holds the credentials, account and session keys that requests are built from, and announces
 * changes. Setters compare first and stay silent when nothing differs. The key in use and the
 * login's key are kept apart, and their changes go through one method.
 */
#include "taobao/TaobaoSession.h"

TaobaoSession::TaobaoSession(QObject* parent) : QObject(parent) {}

TaobaoSession::TaobaoSession(AppCredentials credentials, QObject* parent)
    : QObject(parent), current(std::move(credentials)) {}

void TaobaoSession::setCredentials(AppCredentials credentials) {
    if (credentials == current)
        return;
    current = std::move(credentials);
    emit credentialsChanged();
}

void TaobaoSession::setAccount(const QString& name, const QString& protectedPassword,
                               const QString& relayQuerySuffix) {
    if (name == userName && protectedPassword == password && relayQuerySuffix == querySuffix)
        return;
    userName = name;
    password = protectedPassword;
    querySuffix = relayQuerySuffix;
    emit accountChanged();
}

void TaobaoSession::setSessionKey(const QString& sessionKey) {
    replaceKeys(sessionKey, sessionKey);
}

// Replaces only the key in use: after a login with A, a short key B leaves B in use and A as the
// login's key, and only sessionKeyChanged is emitted.
void TaobaoSession::setShortAuthorizationKey(const QString& sessionKey) {
    replaceKeys(sessionKey, loginKey);
}

void TaobaoSession::clearSessionKey() {
    replaceKeys(QString(), QString());
}

// Both keys are in place before anyone hears of either change.
void TaobaoSession::replaceKeys(const QString& inUse, const QString& login) {
    // Both comparisons must precede the assignments, which overwrite the old values.
    const bool keyChanged = inUse != key;
    const bool loginChanged = login != loginKey;
    key = inUse;
    loginKey = login;
    if (keyChanged)
        emit sessionKeyChanged();
    if (loginChanged)
        emit loginSessionKeyChanged();
}
