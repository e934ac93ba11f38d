#include "accounts/ui/AuthorizationPanels.h"

#include "accounts/AuthorizationTexts.h"
#include "accounts/ui/AuthorizationWebPage.h"
#include "accounts/ui/PageReader.h"

#include <QEvent>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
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

// A frameless window of its own that floats over the main window. The browser view inside it draws
// through OpenGL; in a window of its own it leaves the main window on its plain raster path (a
// child of that kind would send every repaint of the main window through OpenGL and have Qt create
// the main window anew, flashing black, at the first login).
QFrame* makePanel(QWidget* owner, QSize size) {
    auto* panel = new QFrame(owner, Qt::Tool | Qt::FramelessWindowHint);
    panel->setFrameShape(QFrame::Box);
    panel->setAutoFillBackground(true);
    QPalette pal = panel->palette();
    pal.setColor(QPalette::Window, Qt::white);
    panel->setPalette(pal);
    panel->resize(size);
    return panel;
}
} // namespace

AuthorizationPanels::AuthorizationPanels(QMainWindow& window) : QObject(&window), window(window) {
    authPanel = makePanel(&window, QSize(kPanelWidth, kShortPanelHeight));
    authPanel->setObjectName(QStringLiteral("authorizationPanel"));
    closer = new QLabel(QStringLiteral("关闭"), authPanel);
    closer->setCursor(Qt::PointingHandCursor);
    closer->adjustSize();
    closer->move(kPanelWidth - closer->width() - 10, 10);
    closer->installEventFilter(this);
    containerReader = new PageReader(this);
    authReader = new PageReader(this);
    window.installEventFilter(this);
    centre();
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

void AuthorizationPanels::createView() {
    authView = new QWebEngineView(authPanel);
    authView->setGeometry(4, 33, 438,
                          authPanel->height() == kTallPanelHeight ? kTallBrowserHeight : kShortBrowserHeight);
    authView->show();
}

void AuthorizationPanels::startNewSession() {
    if (!authView)
        createView();
    containerReader->cancel();
    authReader->cancel();
    // No storage name: off the record, nothing written to disk, nothing shared with the old session.
    auto* fresh = new QWebEngineProfile(this);
    AuthorizationWebPage* oldContainerPage = frameContainerPage;
    AuthorizationWebPage* oldAuthPage = authPage;
    QWebEngineProfile* oldProfile = std::exchange(profile, fresh);
    frameContainerPage = newPage(containerReader, true);
    authPage = newPage(authReader, false);
    // The container page has no view: nothing of it is ever seen. It counts as visible to its
    // scripts, as it did when it sat in a corner of the window.
    frameContainerPage->setVisible(true);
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
    centre();
    authPanel->show();
    authPanel->raise();
    authPanel->activateWindow();
}

void AuthorizationPanels::sendToBack() {
    authPanel->hide();
}

void AuthorizationPanels::setTall(bool tall) {
    authPanel->resize(kPanelWidth, tall ? kTallPanelHeight : kShortPanelHeight);
    if (authView)
        authView->resize(authView->width(), tall ? kTallBrowserHeight : kShortBrowserHeight);
}

QPoint AuthorizationPanels::centredPosition(QSize windowSize, QSize panelSize) {
    return {int(std::lround(windowSize.width() / 2.0 - panelSize.width() / 2.0)),
            int(std::lround(windowSize.height() / 2.0 - panelSize.height() / 2.0))};
}

void AuthorizationPanels::centre() {
    authPanel->move(window.mapToGlobal(centredPosition(window.size(), authPanel->size())));
}

bool AuthorizationPanels::authorizationPanelInFront() const {
    return authPanel->isVisible();
}

bool AuthorizationPanels::eventFilter(QObject* watched, QEvent* event) {
    if (watched == closer && event->type() == QEvent::MouseButtonRelease) {
        emit closeClicked();
        return true;
    }
    // The panel floats over the window: it follows the window, and leaves and comes back with it.
    if (watched == &window) {
        switch (event->type()) {
        case QEvent::Resize:
        case QEvent::Move:
            centre();
            break;
        case QEvent::Hide:
            frontWhenHidden = authPanel->isVisible();
            authPanel->hide();
            break;
        case QEvent::Show:
            if (std::exchange(frontWhenHidden, false))
                bringToFront();
            break;
        default:
            break;
        }
    }
    return QObject::eventFilter(watched, event);
}
