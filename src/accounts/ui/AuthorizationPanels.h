#pragma once
// The two browsers of a login: the container page, which is never seen, and the authorization
// panel (browser, label "关闭"), a frameless window centred over the main window that shows
// when the user has to act. Both browsers share one off-the-record browser session, replaced by a
// fresh one at every login start, so no cookie or cached page of one login reaches the next.
//
// The web engine starts only with the first session: a window that never logs in never runs it.
// Every finished page is reported with its source text and body (PageReader); a page the engine
// could not load at all (no connection, unknown host, time-out) is reported as a load failure.
#include <QFrame>
#include <QPointer>
#include <QUrl>

class QLabel;
class QMainWindow;
class QWebEngineLoadingInfo;
class QWebEnginePage;
class QWebEngineProfile;
class QWebEngineView;
class AuthorizationWebPage;
class PageReader;

class AuthorizationPanels : public QObject {
    Q_OBJECT
public:
    explicit AuthorizationPanels(QMainWindow& window);
    ~AuthorizationPanels() override;

    static constexpr int kPanelWidth = 447;
    static constexpr int kShortPanelHeight = 313;
    static constexpr int kShortBrowserHeight = 269;
    static constexpr int kTallPanelHeight = 613;
    static constexpr int kTallBrowserHeight = 569;

    void startNewSession();
    bool hasSession() const { return profile != nullptr; }
    void openInContainerBrowser(const QUrl& address);
    void openInAuthorizationBrowser(const QUrl& address);
    // Fills the login form on the authorization browser's page and, when `submit`, sends it.
    void fillLoginForm(const QString& userName, const QString& password, bool submit);

    void bringToFront();
    void sendToBack();
    void setTall(bool tall);
    // Centres the authorization panel over the main window.
    void centre();
    // Where a panel of `panelSize` sits, in the coordinates of a window of `windowSize`.
    static QPoint centredPosition(QSize windowSize, QSize panelSize);

    // Whether the authorization panel shows over the window.
    bool authorizationPanelInFront() const;
    QFrame* authorizationPanel() const { return authPanel; }
    QWebEngineView* authorizationView() const { return authView; }
    QWebEnginePage* authorizationPage() const;
    QWebEnginePage* containerPage() const;
    QLabel* closeLabel() const { return closer; }

signals:
    void containerPageLoaded(const QUrl& address, const QString& source, const QString& body);
    void containerLoadFailed(const QUrl& address);
    void authorizationPageLoaded(const QUrl& address, const QString& source, const QString& body);
    void authorizationLoadFailed(const QUrl& address);
    void closeClicked();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void createView();
    AuthorizationWebPage* newPage(PageReader* reader, bool container);
    void loadingChanged(AuthorizationWebPage* page, PageReader* reader, bool container,
                        const QWebEngineLoadingInfo& info);

    QMainWindow& window;
    QFrame* authPanel = nullptr;
    QLabel* closer = nullptr;
    QWebEngineView* authView = nullptr;
    QWebEngineProfile* profile = nullptr;
    QPointer<AuthorizationWebPage> frameContainerPage;
    QPointer<AuthorizationWebPage> authPage;
    PageReader* containerReader = nullptr;
    PageReader* authReader = nullptr;
    // In front when the main window was hidden (to the tray): shown again with it.
    bool frontWhenHidden = false;
};
