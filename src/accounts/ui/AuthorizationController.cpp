/*
 * Connects the AuthorizationFlow with the main window in both directions. Clicks and page results
 * enter through deliver, which runs them one at a time in order of arrival. The flow answers
 * through the AuthorizationSurface overrides, which drive the browser panels and the account
 * drop-down directly and turn the remaining effects into signals.
 */
#include "accounts/ui/AuthorizationController.h"

#include "accounts/AuthorizationTexts.h"
#include "accounts/ui/AuthorizationPanels.h"
#include "common/Dialogs.h"

#include <QComboBox>
#include <QMainWindow>

// The flow receives *this while this object is still being built: members declared after it, such
// as handling and waiting, do not exist yet during its constructor, while browserPanels is already
// set.
AuthorizationController::AuthorizationController(TaobaoSession& session, OperationState& operations,
                                                 QMainWindow& window, QComboBox* accountChoice)
    : QObject(&window), main(window), accountChoice(accountChoice),
      browserPanels(new AuthorizationPanels(window)),
      authorization(session, operations, Dialogs::instance(), *this) {
    connect(browserPanels, &AuthorizationPanels::closeClicked, this,
            [this] { deliver([this] { authorization.closeBrowserPanel(); }); });
    connect(browserPanels, &AuthorizationPanels::containerPageLoaded, this,
            [this](const QUrl&, const QString& source, const QString&) {
                deliver([this, source] { authorization.containerPageLoaded(source); });
            });
    connect(browserPanels, &AuthorizationPanels::containerLoadFailed, this,
            [this](const QUrl&) { deliver([this] { authorization.containerLoadFailed(); }); });
    connect(browserPanels, &AuthorizationPanels::authorizationPageLoaded, this,
            [this](const QUrl& address, const QString& source, const QString& body) {
                // Captured by value, because a waiting event runs after the signal's arguments are
                // gone.
                deliver([this, address, source, body] {
                    // FullyEncoded keeps percent escapes as they are: %E6%B7%98 stays so instead
                    // of becoming 淘.
                    authorization.authorizationPageLoaded(address.toString(QUrl::FullyEncoded), source,
                                                             body);
                });
            });
    connect(browserPanels, &AuthorizationPanels::authorizationLoadFailed, this, [this](const QUrl& address) {
        deliver(
            [this, address] { authorization.authorizationLoadFailed(address.toString(QUrl::FullyEncoded)); });
    });
}

void AuthorizationController::loginClicked() {
    deliver([this] { authorization.login(); });
}

void AuthorizationController::shortAuthorizationClicked() {
    deliver([this] { authorization.requestShortAuthorization(); });
}

AuthorizationController::~AuthorizationController() = default;

// If a message box is open in event A and B and C arrive through its loop, both are queued; once A
// returns they run as B, then C. Clicks on login queue in the same way.
void AuthorizationController::deliver(std::function<void()> event) {
    if (handling) {
        waiting.append(std::move(event));
        return;
    }
    handling = true;
    // Resets the flag even when an event throws; otherwise every later event would be queued and
    // never run.
    struct Done {
        bool& flag;
        ~Done() { flag = false; }
    } done{handling};
    event();
    // handling is still set here, so events arriving during a queued one join the end of the list
    // and this loop picks them up.
    while (!waiting.isEmpty())
        waiting.takeFirst()();
}

// Replaces the browser profile and both pages, so cookies of the previous login are not carried
// over and page reads in progress are cancelled.
void AuthorizationController::startNewBrowserSession() {
    browserPanels->startNewSession();
}

void AuthorizationController::openInContainerBrowser(const QString& address) {
    browserPanels->openInContainerBrowser(QUrl(address));
}

void AuthorizationController::openInAuthorizationBrowser(const QString& address) {
    browserPanels->openInAuthorizationBrowser(QUrl(address));
}

void AuthorizationController::fillLoginForm(const QString& userName, const QString& password, bool submit) {
    browserPanels->fillLoginForm(userName, password, submit);
}

void AuthorizationController::bringPanelToFront() {
    browserPanels->bringToFront();
}

// The panel is a window of its own, so it is hidden rather than lowered.
void AuthorizationController::sendPanelToBack() {
    browserPanels->sendToBack();
}

void AuthorizationController::setPanelTall(bool tall) {
    browserPanels->setTall(tall);
}

void AuthorizationController::centrePanel() {
    browserPanels->centre();
}

// Empty when no entry is selected.
QString AuthorizationController::accountText() const {
    return accountChoice->currentText();
}

void AuthorizationController::focusAccountChoice() {
    accountChoice->setFocus();
}

bool AuthorizationController::checkAppKeyRights() const {
    return appKeyRightsCheck;
}

void AuthorizationController::setShopOperationsEnabled(bool enabled) {
    emit shopOperationsEnabled(enabled);
}

void AuthorizationController::setPriceUploadEnabled(bool enabled) {
    emit priceUploadEnabled(enabled);
}

void AuthorizationController::showLoginState(bool loggedIn) {
    // Locked while logged in, so the user cannot switch the account under a running session.
    accountChoice->setEnabled(!loggedIn);
    emit loginCaptionChanged(loggedIn ? AuthText::kLogoutCaption : AuthText::kLoginCaption);
}

void AuthorizationController::emptyComparisonList() {
    emit comparisonListEmptied();
}

void AuthorizationController::reloadComparisonList() {
    emit comparisonReloadRequested();
}
