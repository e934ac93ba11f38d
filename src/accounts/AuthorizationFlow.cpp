#include "accounts/AuthorizationFlow.h"

#include "accounts/AccountPassword.h"
#include "accounts/AuthorizationTexts.h"
#include "common/AppInfo.h"
#include "common/DebugLog.h"
#include "common/Dialogs.h"

namespace {
constexpr int kPanel = OperationState::TargetPanel;
}

AuthorizationFlow::AuthorizationFlow(TaobaoSession& app, OperationState& ops, AuthorizationSurface& surface,
                                     AuthEndpoints endpoints)
    : app(app), ops(ops), surface(surface), ends(std::move(endpoints)) {}

void AuthorizationFlow::login() {
    if (ops.isBusy())
        return;
    if (loginState == 0)
        startLogin();
    else
        logout();
}

void AuthorizationFlow::startLogin() {
    ops.beginCancellable();
    frameAddress.clear();
    authorizationFailed = false;
    shortMark = 0;
    if (surface.accountText().trimmed().isEmpty()) {
        showWarning(AuthText::kChooseAccount);
        surface.focusAccountChoice();
        return;
    }
    surface.sendPanelToBack();
    ops.showPanel(kPanel, AuthText::loggingInCaption(app.currentUserName));
    // A login never rides on the cookies of an earlier one, whichever account that was.
    surface.startNewBrowserSession();
    surface.openInContainerBrowser(app.containerUrl);
}

void AuthorizationFlow::logout() {
    if (askYesNo(AuthText::kAskLogout))
        sessionLost();
}

void AuthorizationFlow::sessionLost() {
    app.sessionKey.clear();
    loginState = 0;
    surface.showLoginState(false);
    surface.setShopOperationsEnabled(false);
    surface.setPriceUploadEnabled(false);
}

void AuthorizationFlow::requestShortAuthorization() {
    if (ops.isBusy())
        return;
    shortMark = 1;
    ops.beginCancellable();
    ops.showPanel(kPanel, AuthText::kShortAuthorizationCaption);
    surface.openInAuthorizationBrowser(app.containerUrl + QStringLiteral("&scope=item,usergrade"));
}

void AuthorizationFlow::closeBrowserPanel() {
    surface.sendPanelToBack();
    surface.setPanelTall(false);
    surface.reloadComparisonList();
}

void AuthorizationFlow::containerPageLoaded(const QString& source) {
    debugPage(source);
    ops.setCaption(kPanel, AuthText::verifyingCaption(app.currentUserName));
    if (IsResultPage(source)) {
        // The container answered at once (the account had authorized this application before).
        takeResult(source);
        return;
    }
    if (frameAddress.isEmpty())
        frameAddress = LoginFrameAddress(source);
    if (!frameAddress.isEmpty()) {
        surface.openInAuthorizationBrowser(frameAddress);
    } else {
        showWarning(AuthText::kNoLoginFrame);
        ops.hidePanel(kPanel);
    }
}

void AuthorizationFlow::containerLoadFailed() {
    showError(kHintCaption, AuthText::kNoNetwork);
    ops.hidePanel(kPanel);
}

bool AuthorizationFlow::passesPermissionCheck(const QString& address) {
    if (authorizationFailed)
        return false;
    if (StartsWithEndpoint(address, ends.loginPage) || StartsWithEndpoint(address, ends.primaryContainer) ||
        !surface.checkAppKeyRights())
        return true;
    authorizationFailed = true;
    showError(kHintCaption, PermissionFailedMessage(ends.platformSite));
    ops.hidePanel(kPanel);
    return false;
}

void AuthorizationFlow::authorizationLoadFailed(const QString& address) {
    if (!passesPermissionCheck(address))
        return;
    showError(kHintCaption, AuthText::kNoNetwork);
    ops.hidePanel(kPanel);
}

void AuthorizationFlow::authorizationPageLoaded(const QString& address, const QString& source,
                                                   const QString& body) {
    if (!passesPermissionCheck(address))
        return;
    debugPage(source);
    if (source.contains(AuthText::kCaptcha)) {
        // The user types the captcha and submits; the next page comes back here.
        surface.bringPanelToFront();
        ops.hidePanel(kPanel);
        return;
    }
    if (StartsWithEndpoint(address, ends.loginPage)) {
        autoFill();
        return;
    }
    if (!StartsWithEndpoint(address, ends.primaryContainer) &&
        !StartsWithEndpoint(address, ends.alternateContainer))
        return;

    ops.showPanel(kPanel, ops.panelCaption(kPanel));
    surface.sendPanelToBack();
    switch (ClassifyContainerBody(body)) {
    case ContainerPage::PhoneCheck:
        ops.hidePanel(kPanel);
        surface.centrePanel();
        surface.bringPanelToFront();
        return;
    case ContainerPage::Consent:
        ops.hidePanel(kPanel);
        surface.setPanelTall(true);
        surface.centrePanel();
        surface.bringPanelToFront();
        return;
    case ContainerPage::Error:
        surface.setPanelTall(false);
        surface.centrePanel();
        showError(kHintCaption,
                  ContainerErrorMessage(body, app.currentUserName, ends.platformSite, shortMark == 1));
        ops.hidePanel(kPanel);
        return;
    case ContainerPage::Result:
        surface.setPanelTall(false);
        surface.centrePanel();
        takeResult(source);
        return;
    }
}

void AuthorizationFlow::autoFill() {
    const QString password = UnprotectPassword(app.currentPassword);
    const bool submit = AutoSubmitAllowed(EmbeddedBrowserVersionText());
    surface.fillLoginForm(app.currentUserName, password, submit);
    if (!submit)
        showInfo(AuthText::kOldEngine);
    surface.bringPanelToFront();
}

void AuthorizationFlow::takeResult(const QString& source) {
    const std::optional<QString> key = SessionKeyFromResult(source);
    if (DebugLog::instance().enabled()) {
        const QString shown = key ? maskSessionKey(*key, *key) : QString();
        DebugLog::instance().append(QStringLiteral("***") + shown + QStringLiteral("***") +
                                    MaskSessionInPage(source, key.value_or(QString())));
    }
    if (!key) {
        // A result without a session key authorizes nothing: say so rather than report success.
        showError(kHintCaption,
                  shortMark != 0 ? AuthText::kShortAuthorizationFailed : AuthText::kLoginFailed);
        ops.hidePanel(kPanel);
        return;
    }
    if (shortMark != 0) {
        app.sessionKey = *key;
        showInfo(AuthText::kShortAuthorized);
        surface.setPriceUploadEnabled(true);
        ops.hidePanel(kPanel);
        return;
    }
    finishLogin(*key);
}

void AuthorizationFlow::finishLogin(const QString& sessionKey) {
    app.sessionKey = sessionKey;
    ops.setCaption(kPanel, AuthText::loggedInCaption(app.currentUserName));
    surface.emptyComparisonList();
    surface.setShopOperationsEnabled(true);
    ops.hidePanel(kPanel);
    loginState = 1;
    surface.showLoginState(true);
    surface.reloadComparisonList();
}

void AuthorizationFlow::debugPage(const QString& text) const {
    if (DebugLog::instance().enabled())
        DebugLog::instance().append(MaskSessionInPage(text, app.sessionKey));
}
