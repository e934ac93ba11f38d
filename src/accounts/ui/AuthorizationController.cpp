#include "accounts/ui/AuthorizationController.h"

#include "accounts/AuthorizationTexts.h"
#include "accounts/ui/AuthorizationPanels.h"
#include "app/MainWindow.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QToolButton>

AuthorizationController::AuthorizationController(MainWindow& window)
    : QObject(&window), main(window), browserPanels(new AuthorizationPanels(window)),
      authorization(window.app, window.ops, *this) {
    connect(main.targetBar.login, &QAction::triggered, this,
            [this] { deliver([this] { authorization.login(); }); });
    connect(main.targetBar.shortAuthorization, &QAction::triggered, this,
            [this] { deliver([this] { authorization.requestShortAuthorization(); }); });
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
                deliver([this, address, source, body] {
                    authorization.authorizationPageLoaded(address.toString(QUrl::FullyEncoded), source,
                                                             body);
                });
            });
    connect(browserPanels, &AuthorizationPanels::authorizationLoadFailed, this, [this](const QUrl& address) {
        deliver(
            [this, address] { authorization.authorizationLoadFailed(address.toString(QUrl::FullyEncoded)); });
    });
    main.installEventFilter(this);
}

AuthorizationController::~AuthorizationController() {
    main.removeEventFilter(this);
}

bool AuthorizationController::eventFilter(QObject* watched, QEvent* event) {
    if (watched == &main && event->type() == QEvent::Resize)
        browserPanels->centre();
    return QObject::eventFilter(watched, event);
}

void AuthorizationController::deliver(std::function<void()> event) {
    if (handling) {
        waiting.append(std::move(event));
        return;
    }
    handling = true;
    struct Done {
        bool& flag;
        ~Done() { flag = false; }
    } done{handling};
    event();
    while (!waiting.isEmpty())
        waiting.takeFirst()();
}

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

void AuthorizationController::sendPanelToBack() {
    browserPanels->sendToBack();
}

void AuthorizationController::setPanelTall(bool tall) {
    browserPanels->setTall(tall);
}

void AuthorizationController::centrePanel() {
    browserPanels->centre();
}

QString AuthorizationController::accountText() const {
    return main.targetBar.accounts->currentText();
}

void AuthorizationController::focusAccountChoice() {
    main.targetBar.accounts->setFocus();
}

bool AuthorizationController::checkAppKeyRights() const {
    return main.target.checkAppKeyRights->isChecked();
}

void AuthorizationController::setShopOperationsEnabled(bool enabled) {
    main.targetBar.upload->setEnabled(enabled);
    main.menu.upload->setEnabled(enabled);
    main.targetBar.listing->setEnabled(enabled);
    main.targetBar.delisting->setEnabled(enabled);
    main.targetBar.priceTools->setEnabled(enabled);
    main.targetBar.shortAuthorization->setEnabled(enabled);
}

void AuthorizationController::setPriceUploadEnabled(bool enabled) {
    main.targetBar.uploadPrices->setEnabled(enabled);
}

void AuthorizationController::showLoginState(bool loggedIn) {
    main.targetBar.accounts->setEnabled(!loggedIn);
    main.targetBar.login->setText(loggedIn ? AuthText::kLogoutCaption : AuthText::kLoginCaption);
}

void AuthorizationController::emptyComparisonList() {
    emit comparisonListEmptied();
}

void AuthorizationController::reloadComparisonList() {
    emit comparisonReloadRequested();
}
