#pragma once
// The platform session of the run: the application credentials in use, the chosen shop account
// and the session key. Created by the composition root (or a runner) and passed by reference to
// whatever talks to the platform; parts that must follow a change listen to its signals instead
// of being told by hand. The answer of a request stays with the chain that sent it
// (ApiRequestChain::lastResponse()).
#include "taobao/AppCredentials.h"

#include <QObject>
#include <QString>

class TaobaoSession : public QObject {
    Q_OBJECT
public:
    explicit TaobaoSession(QObject* parent = nullptr);
    explicit TaobaoSession(AppCredentials credentials, QObject* parent = nullptr);

    const AppCredentials& credentials() const { return current; }
    // Replaces the credentials whole; the next request signs and routes with them.
    void setCredentials(AppCredentials credentials);

    const QString& accountName() const { return userName; }           // member name of the chosen account
    const QString& accountPassword() const { return password; }       // its password, still protected
    const QString& accountQuerySuffix() const { return querySuffix; } // see AccountQuerySuffix
    void setAccount(const QString& name, const QString& protectedPassword, const QString& relayQuerySuffix);

    // The key every request carries; empty until authorized.
    const QString& sessionKey() const { return key; }
    // The key the last full login gave the account. A short authorization brings a key for price
    // changes that the window uses from then on, but it is not the account's session: this one
    // is what the unattended runner is given.
    const QString& loginSessionKey() const { return loginKey; }
    // A login's key: in use from now on and the account's own.
    void setSessionKey(const QString& sessionKey);
    // A short authorization's key: in use from now on; the login's key stays.
    void setShortAuthorizationKey(const QString& sessionKey);
    // Logged out or refused: no key at all.
    void clearSessionKey();

signals:
    void credentialsChanged();
    void accountChanged();
    // The key in use changed (login, short authorization, logout).
    void sessionKeyChanged();
    // The account's own key changed: a login gave a new one, or a logout dropped it.
    void loginSessionKeyChanged();

private:
    void replaceKeys(const QString& inUse, const QString& login);

    AppCredentials current;
    QString userName;
    QString password;
    QString querySuffix;
    QString key;
    QString loginKey;
};
