#pragma once
// The two floating browser panels of the main window: the small container browser that stays
// behind everything, and the authorization panel (browser, label "关闭") that comes to the front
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

    static constexpr QSize kContainerPanelSize{177, 65};
    static constexpr QSize kContainerBrowserSize{160, 47};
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
    // Centres the authorization panel in the main window.
    void centre();

    // Whether the authorization panel is stacked above the window's own controls.
    bool authorizationPanelInFront() const;
    QFrame* authorizationPanel() const { return authPanel; }
    QFrame* containerPanel() const { return frameForContainer; }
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
    void prepareWindowForBrowsers();
    void createViews();
    AuthorizationWebPage* newPage(PageReader* reader, bool container);
    void loadingChanged(AuthorizationWebPage* page, PageReader* reader, bool container,
                        const QWebEngineLoadingInfo& info);
    void setPageHeights(int panelHeight, int browserHeight);

    QMainWindow& window;
    QFrame* frameForContainer = nullptr;
    QFrame* authPanel = nullptr;
    QLabel* closer = nullptr;
    QWebEngineView* containerView = nullptr;
    QWebEngineView* authView = nullptr;
    QWebEngineProfile* profile = nullptr;
    QPointer<AuthorizationWebPage> frameContainerPage;
    QPointer<AuthorizationWebPage> authPage;
    PageReader* containerReader = nullptr;
    PageReader* authReader = nullptr;
};
