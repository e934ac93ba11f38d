/*
 * Carries a login from the container page to a session key, one browser event at a time.
 * startLogin opens the container address; containerPageLoaded either takes the key at once or
 * passes the login frame's address to the authorization browser, whose pages arrive in
 * authorizationPageLoaded until one yields a result. takeResult then uses shortMark to choose
 * between storing a short authorization key and finishing the login. Between events the state
 * lives in frameAddress, authorizationFailed and shortMark.
 */
#include "accounts/AuthorizationFlow.h"

#include "accounts/AccountPassword.h"
#include "accounts/AuthorizationTexts.h"
#include "common/AppInfo.h"
#include "common/DebugLog.h"
#include "common/Dialogs.h"

namespace {
constexpr int kPanel = OperationState::TargetPanel;
}

AuthorizationFlow::AuthorizationFlow(TaobaoSession& session, OperationState& operations, Dialogs& dialogs,
                                     AuthorizationSurface& surface, AuthEndpoints endpoints)
    : session(session), operations(operations), dialogs(dialogs), surface(surface),
      ends(std::move(endpoints)) {}

void AuthorizationFlow::login() {
    if (operations.isBusy())
        return;
    if (loginState == 0)
        startLogin();
    else
        logout();
}

void AuthorizationFlow::startLogin() {
    operations.beginCancellable();
    // These marks must not outlive the previous login: containerPageLoaded would reopen an old
    // frame address, and a leftover failure would make every authorization page be ignored.
    frameAddress.clear();
    authorizationFailed = false;
    shortMark = 0;
    if (surface.accountText().trimmed().isEmpty()) {
        dialogs.showWarning(AuthText::kChooseAccount);
        surface.focusAccountChoice();
        return;
    }
    surface.sendPanelToBack();
    operations.showPanel(kPanel, AuthText::loggingInCaption(session.accountName()));
    // A login never rides on the cookies of an earlier one, whichever account that was.
    surface.startNewBrowserSession();
    surface.openInContainerBrowser(session.credentials().containerUrl);
}

void AuthorizationFlow::logout() {
    if (dialogs.askYesNo(AuthText::kAskLogout))
        sessionLost();
}

void AuthorizationFlow::sessionLost() {
    // Also carries out a confirmed logout. The marks of the login stay as they are until the next
    // startLogin resets them.
    session.clearSessionKey();
    loginState = 0;
    surface.showLoginState(false);
    surface.setShopOperationsEnabled(false);
    surface.setPriceUploadEnabled(false);
}

void AuthorizationFlow::requestShortAuthorization() {
    if (operations.isBusy())
        return;
    // Set before the page opens, because takeResult and the container error message read it when
    // the answer arrives. It stays set until the next startLogin.
    shortMark = 1;
    operations.beginCancellable();
    operations.showPanel(kPanel, AuthText::kShortAuthorizationCaption);
    // This goes straight to the authorization browser, without the container browser and its frame
    // lookup. The scope is joined with "&", so the container address has to carry a query already.
    surface.openInAuthorizationBrowser(session.credentials().containerUrl +
                                       QStringLiteral("&scope=item,usergrade"));
}

void AuthorizationFlow::closeBrowserPanel() {
    surface.sendPanelToBack();
    surface.setPanelTall(false);
    surface.reloadComparisonList();
}

void AuthorizationFlow::containerPageLoaded(const QString& source) {
    debugPage(source);
    operations.setCaption(kPanel, AuthText::verifyingCaption(session.accountName()));
    if (IsResultPage(source)) {
        // The container answered at once (the account had authorized this application before).
        takeResult(source);
        return;
    }
    // Looked up only while empty, so a further container page in the same login reuses the first
    // address found.
    if (frameAddress.isEmpty())
        frameAddress = LoginFrameAddress(source);
    if (!frameAddress.isEmpty()) {
        surface.openInAuthorizationBrowser(frameAddress);
    } else {
        operations.hidePanel(kPanel);
        dialogs.showWarning(AuthText::kNoLoginFrame);
    }
}

void AuthorizationFlow::containerLoadFailed() {
    operations.hidePanel(kPanel);
    dialogs.showError(kHintCaption, AuthText::kNoNetwork);
}

bool AuthorizationFlow::passesPermissionCheck(const QString& address) {
    // After one failure the remaining pages of this login are dropped, so the message appears
    // once.
    if (authorizationFailed)
        return false;
    // The order matters: the rights are checked only for an address outside both the login page
    // and the primary container.
    if (StartsWithEndpoint(address, ends.loginPage) || StartsWithEndpoint(address, ends.primaryContainer) ||
        !surface.checkAppKeyRights())
        return true;
    // Marked before the dialog opens, so a page event that arrives while it is showing is dropped.
    authorizationFailed = true;
    operations.hidePanel(kPanel);
    dialogs.showError(kHintCaption, PermissionFailedMessage(ends.platformSite));
    return false;
}

void AuthorizationFlow::authorizationLoadFailed(const QString& address) {
    // A load that fails the permission check shows that message alone, not the network error as
    // well.
    if (!passesPermissionCheck(address))
        return;
    operations.hidePanel(kPanel);
    dialogs.showError(kHintCaption, AuthText::kNoNetwork);
}

void AuthorizationFlow::authorizationPageLoaded(const QString& address, const QString& source,
                                                   const QString& body) {
    if (!passesPermissionCheck(address))
        return;
    debugPage(source);
    if (source.contains(AuthText::kCaptcha)) {
        // The user types the captcha and submits; the next page comes back here.
        surface.bringPanelToFront();
        operations.hidePanel(kPanel);
        return;
    }
    // The login page carries no key yet; once the form is submitted, the next page comes back
    // through this method.
    if (StartsWithEndpoint(address, ends.loginPage)) {
        autoFill();
        return;
    }
    // Pages from other addresses leave the panels untouched, and the flow waits for the next one.
    if (!StartsWithEndpoint(address, ends.primaryContainer) &&
        !StartsWithEndpoint(address, ends.alternateContainer))
        return;

    // Shows the busy panel again under its present caption. Each case below has to hide it; for a
    // result, takeResult and finishLogin do so on every path.
    operations.showPanel(kPanel, operations.panelCaption(kPanel));
    surface.sendPanelToBack();
    switch (ClassifyContainerBody(body)) {
    case ContainerPage::PhoneCheck:
        operations.hidePanel(kPanel);
        surface.centrePanel();
        surface.bringPanelToFront();
        return;
    case ContainerPage::Consent:
        operations.hidePanel(kPanel);
        surface.setPanelTall(true);
        surface.centrePanel();
        surface.bringPanelToFront();
        return;
    case ContainerPage::Error:
        surface.setPanelTall(false);
        surface.centrePanel();
        operations.hidePanel(kPanel);
        dialogs.showError(kHintCaption, ContainerErrorMessage(body, session.accountName(), ends.platformSite,
                                                              shortMark == 1));
        return;
    case ContainerPage::Result:
        surface.setPanelTall(false);
        surface.centrePanel();
        // The page was classified by its body, but the key is read from the source text, where the
        // result markers are looked for.
        takeResult(source);
        return;
    }
}

void AuthorizationFlow::autoFill() {
    const QString password = UnprotectPassword(session.accountPassword());
    const bool submit = AutoSubmitAllowed(EmbeddedBrowserVersionText());
    surface.fillLoginForm(session.accountName(), password, submit);
    if (!submit)
        dialogs.showInfo(AuthText::kOldEngine);
    // Raised whether or not the form was submitted, so the user can finish the login by hand.
    surface.bringPanelToFront();
}

void AuthorizationFlow::takeResult(const QString& source) {
    const std::optional<QString> key = SessionKeyFromResult(source);
    if (DebugLog::instance().enabled()) {
        // Passing the key as both text and known key masks the key itself. Without a key, nothing
        // stands between the asterisks.
        const QString shown = key ? maskSessionKey(*key, *key) : QString();
        DebugLog::instance().append(QStringLiteral("***") + shown + QStringLiteral("***") +
                                    MaskSessionInPage(source, key.value_or(QString())));
    }
    if (!key) {
        // A result without a session key authorizes nothing: say so rather than report success.
        operations.hidePanel(kPanel);
        dialogs.showError(kHintCaption,
                          shortMark != 0 ? AuthText::kShortAuthorizationFailed : AuthText::kLoginFailed);
        return;
    }
    if (shortMark != 0) {
        // The price changes use this key from now on; the account's own session stays for the
        // unattended runner (TaobaoSession::loginSessionKey).
        session.setShortAuthorizationKey(*key);
        // Only the price upload is unlocked here; loginState and the other shop operations do not
        // change.
        surface.setPriceUploadEnabled(true);
        operations.hidePanel(kPanel);
        dialogs.showInfo(AuthText::kShortAuthorized);
        return;
    }
    finishLogin(*key);
}

void AuthorizationFlow::finishLogin(const QString& sessionKey) {
    // The key is stored before the shop operations are enabled and the list is reloaded, so
    // whatever those start finds it in the session.
    session.setSessionKey(sessionKey);
    operations.setCaption(kPanel, AuthText::loggedInCaption(session.accountName()));
    surface.emptyComparisonList();
    surface.setShopOperationsEnabled(true);
    operations.hidePanel(kPanel);
    loginState = 1;
    surface.showLoginState(true);
    surface.reloadComparisonList();
}

void AuthorizationFlow::debugPage(const QString& text) const {
    if (DebugLog::instance().enabled())
        DebugLog::instance().append(
            MaskSessionInPage(MaskSessionInPage(text, session.sessionKey()), session.loginSessionKey()));
}
