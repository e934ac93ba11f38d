#pragma once
// The main window's side of the browser authorization: login and the short authorization, the two
// browser panels (centred again whenever the window is resized), and what a login changes: the
// account drop-down, the login caption, the shop operations it enables and the comparison list.
#include "accounts/AuthorizationFlow.h"

#include <QList>
#include <QObject>
#include <functional>

class QComboBox;
class QMainWindow;
class AuthorizationPanels;
class OperationState;
class TaobaoSession;

class AuthorizationController : public QObject, private AuthorizationSurface {
    Q_OBJECT
public:
    AuthorizationController(TaobaoSession& session, OperationState& operations, QMainWindow& window,
                            QComboBox* accountChoice);
    ~AuthorizationController() override;

    // "登录" (or "注销" while logged in) and "获取短授权".
    void loginClicked();
    void shortAuthorizationClicked();
    // Whether a login checks the rights of the application key first.
    void setAppKeyRightsCheck(bool on) { appKeyRightsCheck = on; }

    AuthorizationFlow& flow() { return authorization; }
    AuthorizationPanels& panels() { return *browserPanels; }

signals:
    // Stock upload, listing, delisting and the price tools follow the login.
    void shopOperationsEnabled(bool enabled);
    void priceUploadEnabled(bool enabled);
    void loginCaptionChanged(const QString& caption);
    // A login succeeded: the comparison list is emptied, then reloaded with an empty keyword.
    void comparisonListEmptied();
    // Reload the comparison list with an empty keyword (after a login and after "关闭").
    void comparisonReloadRequested();

protected:

private:
    // Page events wait while the flow is busy with another one (a message box runs its own loop).
    void deliver(std::function<void()> event);

    void startNewBrowserSession() override;
    void openInContainerBrowser(const QString& address) override;
    void openInAuthorizationBrowser(const QString& address) override;
    void fillLoginForm(const QString& userName, const QString& password, bool submit) override;
    void bringPanelToFront() override;
    void sendPanelToBack() override;
    void setPanelTall(bool tall) override;
    void centrePanel() override;
    QString accountText() const override;
    void focusAccountChoice() override;
    bool checkAppKeyRights() const override;
    void setShopOperationsEnabled(bool enabled) override;
    void setPriceUploadEnabled(bool enabled) override;
    void showLoginState(bool loggedIn) override;
    void emptyComparisonList() override;
    void reloadComparisonList() override;

    QMainWindow& main;
    QComboBox* accountChoice;
    AuthorizationPanels* browserPanels;
    AuthorizationFlow authorization;
    bool appKeyRightsCheck = false;
    bool handling = false;
    QList<std::function<void()>> waiting;
};
