#include "accounts/ui/AuthorizationPanels.h"

#include "accounts/AuthorizationTexts.h"
#include "accounts/ui/AuthorizationWebPage.h"
#include "accounts/ui/PageReader.h"

#include <QEvent>
#include <QJsonArray>
#include <QJsonDocument>
#include <QGuiApplication>
#include <QOpenGLContext>
#include <QLabel>
#include <QOpenGLWidget>
#include <QMainWindow>
#include <QWebEngineLoadingInfo>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineView>
#include <cmath>

namespace {
constexpr int kChromiumAborted = -3; // a load replaced by another one

// Fills the login form the way a person would: member name, then the security-control box
// (ticked, then clicked, which leaves it unticked and lets the page offer its plain password
// box), then the password, then the submit button.
QString fillScript(const QString& userName, const QString& password, bool submit) {
    const QJsonArray values{userName,
                            password,
                            AuthText::kUserNameBox,
                            AuthText::kSafeLoginCheck,
                            AuthText::kPasswordBox,
                            AuthText::kSubmitButton,
                            submit};
    const QString args = QString::fromUtf8(QJsonDocument(values).toJson(QJsonDocument::Compact));
    return QStringLiteral(R"JS(
(function (user, password, userBox, safeCheck, passwordBox, submitButton, submit) {
    function item(name) {
        var named = document.getElementsByName(name);
        return named.length ? named[0] : document.getElementById(name);
    }
    var u = item(userBox);
    if (u)
        u.value = user;
    var c = item(safeCheck);
    if (c) {
        c.setAttribute('checked', true);
        c.click();
    }
    var p = item(passwordBox);
    if (p)
        p.value = password;
    if (submit) {
        var s = document.getElementById(submitButton);
        if (s)
            s.click();
    }
    return true;
}).apply(null, %1)
)JS")
        .arg(args);
}

QFrame* makePanel(QWidget* parent, QSize size) {
    auto* panel = new QFrame(parent);
    panel->setFrameShape(QFrame::Box);
    panel->setAutoFillBackground(true);
    QPalette pal = panel->palette();
    pal.setColor(QPalette::Window, Qt::white);
    panel->setPalette(pal);
    panel->resize(size);
    panel->show();
    panel->lower();
    return panel;
}
} // namespace

AuthorizationPanels::AuthorizationPanels(QMainWindow& window) : QObject(&window), window(window) {
    prepareWindowForBrowsers();
    frameForContainer = makePanel(&window, kContainerPanelSize);
    frameForContainer->setObjectName(QStringLiteral("containerBrowserPanel"));
    // Behind everything is not enough: the toolbars and the source area paint no background of their
    // own, so the panel would show through them. It works just as well outside the visible area.
    frameForContainer->move(-kContainerPanelSize.width(), -kContainerPanelSize.height());
    authPanel = makePanel(&window, QSize(kPanelWidth, kShortPanelHeight));
    authPanel->setObjectName(QStringLiteral("authorizationPanel"));
    closer = new QLabel(QStringLiteral("关闭"), authPanel);
    closer->setCursor(Qt::PointingHandCursor);
    closer->adjustSize();
    closer->move(kPanelWidth - closer->width() - 10, 10);
    closer->installEventFilter(this);
    containerReader = new PageReader(this);
    authReader = new PageReader(this);
    centre();
}

// The browser views draw through OpenGL. A window already on screen that meets its first such
// child is created anew by Qt, and the whole window flashes black for a frame at the first login.
// A hidden child of that kind from the start has the window made ready for them before it is shown.
// Only where OpenGL works: without it such a child would keep the window from showing at all
// (the shared context is valid exactly when it does). The offscreen platform never recreates a
// window and cannot show such a child.
void AuthorizationPanels::prepareWindowForBrowsers() {
    const QString platform = QGuiApplication::platformName();
    if (platform == QLatin1String("offscreen") || platform == QLatin1String("minimal"))
        return;
    const QOpenGLContext* shared = QOpenGLContext::globalShareContext();
    if (!shared || !shared->isValid())
        return;
    auto* openGlReady = new QOpenGLWidget(&window);
    openGlReady->setObjectName(QStringLiteral("openGlReady"));
    openGlReady->resize(1, 1);
    openGlReady->hide();
}

AuthorizationPanels::~AuthorizationPanels() {
    // Pages first: a profile must outlive the pages that use it.
    delete frameContainerPage.data();
    delete authPage.data();
    delete profile;
}

QWebEnginePage* AuthorizationPanels::authorizationPage() const {
    return authPage;
}

QWebEnginePage* AuthorizationPanels::containerPage() const {
    return frameContainerPage;
}

void AuthorizationPanels::createViews() {
    containerView = new QWebEngineView(frameForContainer);
    containerView->setGeometry((kContainerPanelSize.width() - kContainerBrowserSize.width()) / 2,
                               (kContainerPanelSize.height() - kContainerBrowserSize.height()) / 2,
                               kContainerBrowserSize.width(), kContainerBrowserSize.height());
    containerView->show();
    authView = new QWebEngineView(authPanel);
    authView->setGeometry(4, 33, 438,
                          authPanel->height() == kTallPanelHeight ? kTallBrowserHeight : kShortBrowserHeight);
    authView->show();
}

void AuthorizationPanels::startNewSession() {
    if (!containerView)
        createViews();
    containerReader->cancel();
    authReader->cancel();
    // No storage name: off the record, nothing written to disk, nothing shared with the old session.
    auto* fresh = new QWebEngineProfile(this);
    AuthorizationWebPage* oldContainerPage = frameContainerPage;
    AuthorizationWebPage* oldAuthPage = authPage;
    QWebEngineProfile* oldProfile = std::exchange(profile, fresh);
    frameContainerPage = newPage(containerReader, true);
    authPage = newPage(authReader, false);
    containerView->setPage(frameContainerPage);
    authView->setPage(authPage);
    delete oldContainerPage;
    delete oldAuthPage;
    delete oldProfile;
}

AuthorizationWebPage* AuthorizationPanels::newPage(PageReader* reader, bool container) {
    auto* page = new AuthorizationWebPage(profile, this);
    connect(page, &QWebEnginePage::loadingChanged, this,
            [this, page, reader, container](const QWebEngineLoadingInfo& info) {
                loadingChanged(page, reader, container, info);
            });
    return page;
}

void AuthorizationPanels::loadingChanged(AuthorizationWebPage* page, PageReader* reader, bool container,
                                         const QWebEngineLoadingInfo& info) {
    bool pageArrived = false;
    switch (info.status()) {
    case QWebEngineLoadingInfo::LoadStartedStatus:
        reader->cancel();
        return;
    case QWebEngineLoadingInfo::LoadStoppedStatus:
        return;
    case QWebEngineLoadingInfo::LoadSucceededStatus:
        pageArrived = true;
        break;
    case QWebEngineLoadingInfo::LoadFailedStatus:
        if (info.errorCode() == kChromiumAborted)
            return;
        // An error status with the server's own page is still a page from the server.
        pageArrived =
            info.errorDomain() == QWebEngineLoadingInfo::HttpStatusCodeDomain && !info.isErrorPage();
        break;
    }
    if (!pageArrived) {
        if (container)
            emit containerLoadFailed(info.url());
        else
            emit authorizationLoadFailed(info.url());
        return;
    }
    reader->read(page, info.url(), page->answeredPost(info.url()),
                 [this, container](const QUrl& address, const QString& source, const QString& body) {
                     if (container)
                         emit containerPageLoaded(address, source, body);
                     else
                         emit authorizationPageLoaded(address, source, body);
                 });
}

void AuthorizationPanels::openInContainerBrowser(const QUrl& address) {
    if (!profile)
        startNewSession();
    frameContainerPage->load(address);
}

void AuthorizationPanels::openInAuthorizationBrowser(const QUrl& address) {
    if (!profile)
        startNewSession();
    authPage->load(address);
}

void AuthorizationPanels::fillLoginForm(const QString& userName, const QString& password, bool submit) {
    if (authPage)
        authPage->runJavaScript(fillScript(userName, password, submit), QWebEngineScript::ApplicationWorld);
}

void AuthorizationPanels::bringToFront() {
    authPanel->show();
    authPanel->raise();
}

void AuthorizationPanels::sendToBack() {
    authPanel->lower();
}

void AuthorizationPanels::setTall(bool tall) {
    authPanel->resize(kPanelWidth, tall ? kTallPanelHeight : kShortPanelHeight);
    if (authView)
        authView->resize(authView->width(), tall ? kTallBrowserHeight : kShortBrowserHeight);
}

void AuthorizationPanels::centre() {
    authPanel->move(int(std::lround(window.width() / 2.0 - authPanel->width() / 2.0)),
                    int(std::lround(window.height() / 2.0 - authPanel->height() / 2.0)));
}

bool AuthorizationPanels::authorizationPanelInFront() const {
    const QObjectList& stacking = window.children(); // back to front
    return stacking.indexOf(authPanel) > stacking.indexOf(window.centralWidget());
}

bool AuthorizationPanels::eventFilter(QObject* watched, QEvent* event) {
    if (watched == closer && event->type() == QEvent::MouseButtonRelease) {
        emit closeClicked();
        return true;
    }
    return QObject::eventFilter(watched, event);
}
