#pragma once
// The browser authorization as a sequence of decisions: login start and logout, the container
// browser's pages, the authorization browser's pages, the short authorization and "关闭".
//
// The flow owns the login state and the marks of one login (login frame address, failed
// permission check, short authorization); it reads the account from TaobaoSession and gives it
// its keys, shows the target busy panel through OperationState and every message through Dialogs.
// Whatever is on the screen (the two browsers, the authorization panel, the main window's controls) it
// reaches through AuthorizationSurface, which the main window's controller implements over Qt WebEngine and
// tests may implement with a fake.
#include "accounts/AuthorizationPages.h"
#include "common/Dialogs.h"
#include "common/OperationState.h"
#include "taobao/TaobaoSession.h"

#include <QString>

class AuthorizationSurface {
public:
    virtual ~AuthorizationSurface() = default;

    // Browsers. A new browser session forgets every cookie and cached page of the previous one.
    virtual void startNewBrowserSession() = 0;
    virtual void openInContainerBrowser(const QString& address) = 0;
    virtual void openInAuthorizationBrowser(const QString& address) = 0;
    // Fills the login form of the authorization browser's page; submits it when `submit`.
    virtual void fillLoginForm(const QString& userName, const QString& password, bool submit) = 0;

    // The authorization panel.
    virtual void bringPanelToFront() = 0;
    virtual void sendPanelToBack() = 0;
    // Tall (613, browser 569) for the consent page, else short (313, browser 269).
    virtual void setPanelTall(bool tall) = 0;
    virtual void centrePanel() = 0;

    // The main window.
    virtual QString accountText() const = 0;
    virtual void focusAccountChoice() = 0;
    virtual bool checkAppKeyRights() const = 0;
    // Upload, listing, delisting, the price tools and the short authorization item.
    virtual void setShopOperationsEnabled(bool enabled) = 0;
    virtual void setPriceUploadEnabled(bool enabled) = 0;
    // Logged in: account drop-down disabled, button "注销登录"; else the reverse.
    virtual void showLoginState(bool loggedIn) = 0;
    virtual void emptyComparisonList() = 0;
    virtual void reloadComparisonList() = 0;
};

class AuthorizationFlow {
public:
    AuthorizationFlow(TaobaoSession& session, OperationState& operations, Dialogs& dialogs,
                      AuthorizationSurface& surface, AuthEndpoints endpoints = AuthEndpoints::fromSettings());

    // The login button: login start when logged out, logout when logged in.
    void login();
    // The drop-down item "获取短授权(更新价格需先获取短授权)".
    void requestShortAuthorization();
    // The label "关闭" of the authorization panel.
    void closeBrowserPanel();

    // The container browser finished a page with this source text, or failed to load one.
    void containerPageLoaded(const QString& source);
    void containerLoadFailed();
    // The authorization browser finished the page at `address`: its source text and the outer
    // HTML of its body; or failed to load that address.
    void authorizationPageLoaded(const QString& address, const QString& source, const QString& body);
    void authorizationLoadFailed(const QString& address);

    // The platform refused the session: logged out without a question.
    void sessionLost();

    bool loggedIn() const { return loginState == 1; }
    bool shortAuthorizationStarted() const { return shortMark != 0; }
    bool authFailed() const { return authorizationFailed; }
    QString iframeUrl() const { return frameAddress; }
    const AuthEndpoints& endpoints() const { return ends; }
    void setEndpoints(AuthEndpoints endpoints) { ends = std::move(endpoints); }

private:
    void startLogin();
    void logout();
    // Steps 1-2 of every authorization page: false when the page is to be ignored.
    bool passesPermissionCheck(const QString& address);
    void autoFill();
    void takeResult(const QString& source);
    void finishLogin(const QString& sessionKey);
    void debugPage(const QString& text) const;

    TaobaoSession& session;
    OperationState& operations;
    Dialogs& dialogs;
    AuthorizationSurface& surface;
    AuthEndpoints ends;

    int loginState = 0; // 1 = logged in
    int shortMark = 0;  // 1 while a short authorization runs since the last login start
    QString frameAddress;
    bool authorizationFailed = false;
};
