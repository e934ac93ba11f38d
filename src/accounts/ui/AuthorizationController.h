#pragma once
// The main window's side of the browser authorization: the login button, the short authorization
// item, the two browser panels (centred again whenever the window is resized) and the shop
// operations that a login enables.
//
// The comparison list belongs to another subsystem: it connects to comparisonListEmptied() and
// comparisonReloadRequested() (find the controller with window.findChild<AuthorizationController*>()).
#include "accounts/AuthorizationFlow.h"

#include <QList>
#include <QObject>
#include <functional>

class MainWindow;
class AuthorizationPanels;

class AuthorizationController : public QObject, private AuthorizationSurface {
    Q_OBJECT
public:
    explicit AuthorizationController(MainWindow& window);
    ~AuthorizationController() override;

    AuthorizationFlow& flow() { return authorization; }
    AuthorizationPanels& panels() { return *browserPanels; }

signals:
    // A login succeeded: the comparison list is emptied, then reloaded with an empty keyword.
    void comparisonListEmptied();
    // Reload the comparison list with an empty keyword (after a login and after "关闭").
    void comparisonReloadRequested();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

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

    MainWindow& main;
    AuthorizationPanels* browserPanels;
    AuthorizationFlow authorization;
    bool handling = false;
    QList<std::function<void()>> waiting;
};
