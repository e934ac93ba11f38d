// The login flow's decisions, page by page, with the browsers and the window replaced by a recorder:
// what opens where, which panel comes to the front, which controls a login enables, and the message
// of every failure.
#include "accounts/AccountPassword.h"
#include "accounts/AuthorizationFlow.h"
#include "common/AppInfo.h"
#include "common/DebugLog.h"
#include "support/ScriptedDialogs.h"

#include <QSignalSpy>
#include <QTest>

namespace {

const QString kLogin = QStringLiteral("https://login.example/member/login.jhtml");
// This address and the alternate one have the same path, so only the host tells them apart in the
// permission check.
const QString kContainer = QStringLiteral("http://container.example/container");
const QString kAlternate = QStringLiteral("http://container2.example/container");
const QString kSite = QStringLiteral("http://open.example");
// The login address with a query added, as the container's frame gives it. The tests also report
// the login page as loaded under this address.
const QString kFrame = kLogin + QStringLiteral("?redirectURL=x");
const QString kUser = QStringLiteral("小鹿家的衣橱");

// The frame tag has several attributes before src, some without quotes, so the flow has to find
// the address among them and cannot rely on a fixed position.
QString containerPage(const QString& frame) {
    return QStringLiteral("<p>请先登录</p><iframe frameborder=\"0\" width=400 scrolling=no "
                          "allowtransparency=\"true\" src=\"") +
           frame + QStringLiteral("\"></iframe>");
}

// The key stands between two other parameters, so taking too much or too little of the text would
// show in the session key.
QString resultPage(const QString& key) {
    return QStringLiteral("<html><body><PRE>top_appkey=1&top_session=") + key +
           QStringLiteral("&top_sign=s</PRE></body></html>");
}

// Records what the flow asks of the screen.
class RecordingSurface : public AuthorizationSurface {
public:
    // Keeps the order of the calls, since tests compare whole lists. Requests that only switch
    // something are kept in the flags below and leave no entry here, so an empty list does not
    // mean that the flags are unchanged.
    QStringList calls;
    QString account = kUser;
    // The answer given for the permission check box. It is off unless a test turns it on, so most
    // tests accept any of the container addresses.
    bool rights = false;
    bool front = false;
    bool tall = false;
    bool shopOperations = false;
    bool priceUpload = false;
    bool loggedInLook = false;

    void startNewBrowserSession() override { calls << QStringLiteral("new session"); }
    void openInContainerBrowser(const QString& address) override {
        calls << QStringLiteral("container ") + address;
    }
    void openInAuthorizationBrowser(const QString& address) override {
        calls << QStringLiteral("authorization ") + address;
    }
    void fillLoginForm(const QString& userName, const QString& password, bool submit) override {
        // The password is recorded in clear so that a test can compare what reaches the form with
        // what was stored. The last word tells whether the form was also to be sent.
        calls << QStringLiteral("fill %1 %2 %3").arg(userName, password, submit ? "submit" : "wait");
    }
    void bringPanelToFront() override { front = true; }
    void sendPanelToBack() override { front = false; }
    void setPanelTall(bool on) override { tall = on; }
    void centrePanel() override { calls << QStringLiteral("centre"); }
    QString accountText() const override { return account; }
    void focusAccountChoice() override { calls << QStringLiteral("focus accounts"); }
    bool checkAppKeyRights() const override { return rights; }
    void setShopOperationsEnabled(bool enabled) override { shopOperations = enabled; }
    void setPriceUploadEnabled(bool enabled) override { priceUpload = enabled; }
    void showLoginState(bool loggedIn) override { loggedInLook = loggedIn; }
    void emptyComparisonList() override { calls << QStringLiteral("empty comparison"); }
    void reloadComparisonList() override { calls << QStringLiteral("reload comparison"); }
};

// The flow is built from the four members above it, so it must stay declared last: members are
// created in this order and destroyed in reverse.
struct Fixture {
    ScriptedDialogs dialogs;
    TaobaoSession session;
    OperationState operations;
    RecordingSurface surface;
    AuthorizationFlow flow{session, operations, dialogs, surface,
                           AuthEndpoints{kLogin, kContainer, kAlternate, kSite}};

    // The password is stored protected, as the program stores it, so the flow has to recover it
    // before filling in the form.
    Fixture() {
        session.setAccount(kUser, ProtectPassword(QStringLiteral("xiaolu@123")).stored, QString());
        AppCredentials credentials;
        credentials.containerUrl = kContainer + QStringLiteral("?appkey=30475196");
        session.setCredentials(credentials);
    }
    // A login shows its progress in the target panel, so this is the login's own busy state. A
    // busy source panel does not count here.
    bool busy() const { return operations.isPanelVisible(OperationState::TargetPanel); }
    QString caption() const { return operations.panelCaption(OperationState::TargetPanel); }

    // Login start up to the login page in the authorization browser.
    void reachLoginPage() {
        // The three calls stand for events that the two browsers would deliver, in their real
        // order: the container's page names the frame, and the frame's address is then reported as
        // loaded.
        flow.login();
        flow.containerPageLoaded(containerPage(kFrame));
        flow.authorizationPageLoaded(kFrame, QStringLiteral("<form>TPL_username</form>"), {});
    }
    // Reports a page under the container's address with a ticket, as after a sent login form.
    // Without a separate source the body text serves as both.
    void containerAnswers(const QString& body, const QString& source = {}) {
        flow.authorizationPageLoaded(kContainer + QStringLiteral("?appkey=30475196&ticket=t"),
                                        source.isEmpty() ? body : source, body);
    }
    void logIn(const QString& key = QStringLiteral("6100e5b9a1c2d3e4f5")) {
        reachLoginPage();
        containerAnswers(resultPage(key));
    }
};

} // namespace

// Each test builds its own Fixture, so the order of the tests does not matter. The debug log is
// the one thing shared, and the test that uses it clears it first.
class AuthFlowTest : public QObject {
    Q_OBJECT
private slots:
    void loginStart();
    void noAccountChosen();
    void busyGuard();
    void containerPages_data();
    void containerPages();
    void loginFrameTakenOncePerLogin();
    void loadFailures();
    void permissionCheck_data();
    void permissionCheck();
    void failedPermissionCheckLastsUntilNextLogin();
    void captchaAndAutoFill();
    void stepsTheUserConfirms();
    void containerErrors();
    void loginAndLogout();
    void resultWithoutSessionKey();
    void shortAuthorization();
    void shortAuthorizationLeavesTheAccountSession();
    void debugPaneNeverShowsTheKey();
};

void AuthFlowTest::loginStart() {
    Fixture f;
    // A panel in front and a pending cancel are leftovers of an earlier operation. The new login
    // must clear both, or the cancel would strike the login that is just starting.
    f.surface.front = true;
    f.operations.requestCancel(OperationState::TargetPanel);
    f.flow.login();
    // The cookies of an earlier login are gone before the container is asked.
    QCOMPARE(f.surface.calls,
             QStringList({QStringLiteral("new session"),
                          QStringLiteral("container ") + f.session.credentials().containerUrl}));
    QVERIFY(!f.surface.front);
    QVERIFY(!f.operations.cancelRequested());
    QVERIFY(f.busy());
    QCOMPARE(f.caption(), QStringLiteral("正在登录中(小鹿家的衣橱)..."));
    QCOMPARE(f.dialogs.problems(), QString());
}

void AuthFlowTest::noAccountChosen() {
    Fixture f;
    // A text of blanks counts as no account. The comparison of the whole call list then shows that
    // no browser was started.
    f.surface.account = QStringLiteral("  ");
    f.dialogs.expect(kHintCaption, DialogIcon::Warning, QStringLiteral("请选择登录目标店铺的帐号."));
    f.flow.login();
    QCOMPARE(f.surface.calls, QStringList{QStringLiteral("focus accounts")});
    QVERIFY(!f.busy());
    QCOMPARE(f.dialogs.problems(), QString());
}

void AuthFlowTest::busyGuard() {
    Fixture f;
    // The other panel is busy here, not the login's own: work in either one keeps a login and a
    // short authorization from starting.
    f.operations.showPanel(OperationState::SourcePanel, QStringLiteral("读取数据中..."));
    f.flow.login();
    f.flow.requestShortAuthorization();
    QVERIFY(f.surface.calls.isEmpty());
    QVERIFY(!f.flow.shortAuthorizationStarted());
}

void AuthFlowTest::containerPages_data() {
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("opened"); // in the authorization browser
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("loggedIn");
    QTest::addColumn<bool>("busy");
    QTest::newRow("login frame") << containerPage(kFrame) << kFrame << QString() << false << true;
    // Neither a frame nor a result means that the container did not accept the application, so the
    // message points to the certificate's configuration and comes as a warning.
    QTest::newRow("no login frame") << QStringLiteral("<p>系统维护中</p>") << QString()
                                    << QStringLiteral("登录失败,请检查淘宝授权应用证书配置是否正确.") << false
                                    << false;
    // The container answering with the result at once: the key is taken as from the login.
    QTest::newRow("result at once") << resultPage(QStringLiteral("6100ab")) << QString() << QString() << true
                                    << false;
    // A result page without the session parameter is a failed login. It must not fall through to
    // the case of a missing frame, which has another message and icon.
    QTest::newRow("result without key") << QStringLiteral("<PRE>top_appkey=1&top_sign=s</PRE>") << QString()
                                        << QStringLiteral("登录失败.") << false << false;
}

void AuthFlowTest::containerPages() {
    QFETCH(QString, source);
    QFETCH(QString, opened);
    QFETCH(QString, message);
    QFETCH(bool, loggedIn);
    QFETCH(bool, busy);
    Fixture f;
    if (!message.isEmpty()) {
        // The two messages differ only after the first words: a comma leads on to the
        // configuration hint, shown as a warning, while a full stop ends the plain error.
        const bool warning = message.startsWith(QStringLiteral("登录失败,"));
        f.dialogs.expect(kHintCaption, warning ? DialogIcon::Warning : DialogIcon::Error, message);
    }
    f.flow.login();
    f.flow.containerPageLoaded(source);
    // The filter leaves out the call to the container browser, which each login makes.
    QCOMPARE(f.surface.calls.filter(QStringLiteral("authorization ")),
             opened.isEmpty() ? QStringList() : QStringList{QStringLiteral("authorization ") + opened});
    QCOMPARE(f.flow.loggedIn(), loggedIn);
    QCOMPARE(f.surface.shopOperations, loggedIn);
    QCOMPARE(f.busy(), busy);
    if (busy)
        QCOMPARE(f.caption(), QStringLiteral("正在验证中(小鹿家的衣橱)..."));
    QCOMPARE(f.dialogs.problems(), QString());
}

// A container page that arrives again must not change the login under way. The second page names
// another frame, yet the address opened is the first one both times.
void AuthFlowTest::loginFrameTakenOncePerLogin() {
    Fixture f;
    f.flow.login();
    f.flow.containerPageLoaded(containerPage(kFrame));
    f.flow.containerPageLoaded(containerPage(kLogin + QStringLiteral("?other")));
    QCOMPARE(
        f.surface.calls.filter(QStringLiteral("authorization ")),
        QStringList({QStringLiteral("authorization ") + kFrame, QStringLiteral("authorization ") + kFrame}));
    // The next login looks for it again.
    f.operations.hidePanel(OperationState::TargetPanel);
    // The busy panel had to be hidden first, otherwise this call would be turned away and the old
    // frame address would remain.
    f.flow.login();
    QVERIFY(f.flow.iframeUrl().isEmpty());
}

// A failure can come from either browser, and both end the wait with the same message. The second
// login also shows that the first failure did not leave the program busy.
void AuthFlowTest::loadFailures() {
    Fixture f;
    const QString noNetwork = QStringLiteral("无法正常访问互联网,请检查网络是否正常.");
    f.dialogs.expect(kHintCaption, DialogIcon::Error, noNetwork);
    f.flow.login();
    f.flow.containerLoadFailed();
    QVERIFY(!f.busy());

    f.dialogs.expect(kHintCaption, DialogIcon::Error, noNetwork);
    f.flow.login();
    f.flow.containerPageLoaded(containerPage(kFrame));
    f.flow.authorizationLoadFailed(kFrame);
    QVERIFY(!f.busy());
    QVERIFY(!f.flow.loggedIn());
    QCOMPARE(f.dialogs.problems(), QString());
}

// The rows cover three sites with the check on or off. With it on, only the primary container
// passes and the others end the login. With it off, the alternate container counts as well, and a
// foreign page is passed over without a message.
void AuthFlowTest::permissionCheck_data() {
    QTest::addColumn<QString>("address");
    QTest::addColumn<bool>("rightsChecked");
    QTest::addColumn<bool>("refused");
    QTest::addColumn<bool>("handledAsContainer");
    const QString page = QStringLiteral("?appkey=30475196&ticket=t");
    QTest::newRow("primary container, checked") << kContainer + page << true << false << true;
    // The host is written in capitals, so the comparison of addresses must ignore case.
    QTest::newRow("primary container in capitals, checked")
        << kContainer.toUpper() + page << true << false << true;
    QTest::newRow("alternate container, checked") << kAlternate + page << true << true << false;
    QTest::newRow("alternate container, not checked") << kAlternate + page << false << false << true;
    QTest::newRow("another site, checked")
        << QStringLiteral("http://other.example/x") << true << true << false;
    QTest::newRow("another site, not checked")
        << QStringLiteral("http://other.example/x") << false << false << false;
}

void AuthFlowTest::permissionCheck() {
    QFETCH(QString, address);
    QFETCH(bool, rightsChecked);
    QFETCH(bool, refused);
    QFETCH(bool, handledAsContainer);
    Fixture f;
    f.surface.rights = rightsChecked;
    if (refused) {
        f.dialogs.expect(
            kHintCaption, DialogIcon::Error,
            QStringLiteral("淘宝授权失败，你使用的淘宝授权证书无法管理店铺,\r\n"
                           "请向淘宝申请应用服务：\"商家后台系统标签”,\r\n地址为：http://open.example"));
    }
    f.reachLoginPage();
    // The page holds a valid result in every row, so only its address and the check box decide
    // whether the key is taken.
    f.flow.authorizationPageLoaded(address, resultPage(QStringLiteral("6100ab")),
                                      QStringLiteral("<body>top_session=6100ab</body>"));
    QCOMPARE(f.flow.authFailed(), refused);
    QCOMPARE(f.flow.loggedIn(), handledAsContainer);
    // A page passed over leaves the login waiting, the busy panel still shown.
    QCOMPARE(f.busy(), !refused && !handledAsContainer);
    QCOMPARE(f.dialogs.problems(), QString());
}

void AuthFlowTest::failedPermissionCheckLastsUntilNextLogin() {
    Fixture f;
    f.surface.rights = true;
    f.dialogs.expectPrefix(kHintCaption, DialogIcon::Error, QStringLiteral("淘宝授权失败"));
    f.reachLoginPage();
    // Neither the source nor the body matters here: the foreign address alone makes the check
    // fail.
    f.flow.authorizationPageLoaded(QStringLiteral("http://other.example/x"), {}, {});
    // The records are emptied so that anything the next three events cause would show.
    f.surface.calls.clear();
    f.surface.front = false;
    // Later pages, even the login page and a result, are ignored.
    f.flow.authorizationPageLoaded(kFrame, QStringLiteral("请输入验证码"), {});
    f.flow.authorizationPageLoaded(kContainer, resultPage(QStringLiteral("6100ab")), {});
    f.flow.authorizationLoadFailed(kFrame);
    QVERIFY(f.surface.calls.isEmpty());
    QVERIFY(!f.surface.front);
    QVERIFY(!f.flow.loggedIn());
    QVERIFY(f.session.sessionKey().isEmpty());

    // A new login is the only step here that lifts the refusal.
    f.flow.login();
    QVERIFY(!f.flow.authFailed());
    QCOMPARE(f.dialogs.problems(), QString());
}

void AuthFlowTest::captchaAndAutoFill() {
    Fixture f;
    // Blanks and both kinds of quotes must survive protection and recovery, and reach the form
    // without being escaped on the way.
    f.session.setAccount(kUser, ProtectPassword(QStringLiteral("pa ss'\"1")).stored, QString());
    f.reachLoginPage();
    QCOMPARE(f.surface.calls.filter(QStringLiteral("fill ")),
             QStringList{QStringLiteral("fill 小鹿家的衣橱 pa ss'\"1 submit")});
    QVERIFY(f.surface.front);
    // The form was sent automatically, so the program is still waiting for the platform and not
    // for the user.
    QVERIFY(f.busy());

    // The captcha page is left to the user, wherever it comes from, and is not filled in.
    f.surface.calls.clear();
    f.surface.front = false;
    f.flow.authorizationPageLoaded(kFrame, QStringLiteral("<p>请输入验证码</p><form>TPL_username</form>"),
                                      {});
    QVERIFY(f.surface.front);
    // The busy state ends because it is now the user's turn. This differs from the login page
    // above, which is in front while still busy.
    QVERIFY(!f.busy());
    // The page contains the login form too, so the captcha has to be recognised first. Filling it
    // in would send the form without the captcha.
    QVERIFY(f.surface.calls.isEmpty());
    QCOMPARE(f.dialogs.problems(), QString());
}

// Both pages hand over to the user in the same way, but only the consent page makes the panel
// tall.
void AuthFlowTest::stepsTheUserConfirms() {
    Fixture f;
    f.reachLoginPage();
    f.containerAnswers(QStringLiteral("<body>安全验证: 二次验证,请确认手机有效性</body>"));
    QVERIFY(f.surface.front);
    QVERIFY(!f.surface.tall);
    QVERIFY(!f.busy());

    f.containerAnswers(QStringLiteral("<body>您授权后，此应用可以: 读取商品</body>"));
    QVERIFY(f.surface.front);
    QVERIFY(f.surface.tall);
    QVERIFY(!f.busy());
    QVERIFY(!f.flow.loggedIn());

    // "关闭" shrinks and hides the panel and reloads the comparison list.
    f.flow.closeBrowserPanel();
    QVERIFY(!f.surface.front);
    QVERIFY(!f.surface.tall);
    QCOMPARE(f.surface.calls.last(), QStringLiteral("reload comparison"));

    // The next container page after a consent shrinks the panel back.
    f.surface.tall = true;
    f.containerAnswers(resultPage(QStringLiteral("6100ab")));
    QVERIFY(!f.surface.tall);
    QVERIFY(!f.surface.front);
    QVERIFY(f.flow.loggedIn());
    QCOMPARE(f.dialogs.problems(), QString());
}

void AuthFlowTest::containerErrors() {
    Fixture f;
    // The whole body becomes part of the message, so the user sees the platform's own explanation.
    const QString body = QStringLiteral("<body>error=server_error error_description=服务暂时不可用</body>");
    f.dialogs.expect(kHintCaption, DialogIcon::Error, QStringLiteral("登录失败.\r\n原因:") + body);
    f.reachLoginPage();
    f.containerAnswers(body);
    QVERIFY(!f.busy());
    QVERIFY(!f.flow.loggedIn());

    // The same page during a short authorization names that instead.
    f.logIn();
    // The login has succeeded by now, and the wording depends on which of the two operations was
    // running.
    f.dialogs.expect(kHintCaption, DialogIcon::Error, QStringLiteral("获取短授权失败.\r\n原因:") + body);
    f.flow.requestShortAuthorization();
    f.containerAnswers(body);
    QVERIFY(!f.surface.priceUpload);
    QCOMPARE(f.dialogs.problems(), QString());
}

void AuthFlowTest::loginAndLogout() {
    Fixture f;
    f.logIn(QStringLiteral("6100e5b9"));
    QCOMPARE(f.session.sessionKey(), QStringLiteral("6100e5b9"));
    QVERIFY(f.flow.loggedIn());
    QVERIFY(f.surface.shopOperations);
    QVERIFY(!f.surface.priceUpload);
    QVERIFY(f.surface.loggedInLook);
    QVERIFY(!f.busy());
    QCOMPARE(f.caption(), QStringLiteral("登录成功.(小鹿家的衣橱)"));
    // The blank in the filter is part of the recorded entries. The list must be emptied before it
    // is read again, so that no rows of the time before the login remain.
    const QStringList comparison = f.surface.calls.filter(QStringLiteral(" comparison"));
    QCOMPARE(comparison,
             QStringList({QStringLiteral("empty comparison"), QStringLiteral("reload comparison")}));

    f.surface.calls.clear();
    f.dialogs.expect(kHintCaption, DialogIcon::Question, QStringLiteral("是否要注销登录?"), DialogAnswer::No);
    f.flow.login();
    QVERIFY(f.flow.loggedIn());
    QCOMPARE(f.session.sessionKey(), QStringLiteral("6100e5b9"));

    // Set by hand to stand for an earlier short authorization, so that the logout has something to
    // take back.
    f.surface.priceUpload = true;
    f.dialogs.expect(kHintCaption, DialogIcon::Question, QStringLiteral("是否要注销登录?"),
                     DialogAnswer::Yes);
    f.flow.login();
    QVERIFY(!f.flow.loggedIn());
    QVERIFY(f.session.sessionKey().isEmpty());
    QVERIFY(!f.surface.shopOperations);
    QVERIFY(!f.surface.priceUpload);
    QVERIFY(!f.surface.loggedInLook);
    QVERIFY(f.surface.calls.isEmpty()); // the browsers are left alone
    QCOMPARE(f.dialogs.problems(), QString());
}

void AuthFlowTest::resultWithoutSessionKey() {
    Fixture f;
    f.dialogs.expect(kHintCaption, DialogIcon::Error, QStringLiteral("登录失败."));
    f.reachLoginPage();
    // The parameter is present but empty, and must count the same as a missing one.
    f.containerAnswers(QStringLiteral("<PRE>top_appkey=1&top_sign=s&top_session=</PRE>"));
    QVERIFY(!f.flow.loggedIn());
    QVERIFY(!f.surface.shopOperations);
    QVERIFY(!f.surface.loggedInLook);
    QVERIFY(!f.busy());
    QCOMPARE(f.dialogs.problems(), QString());
}

// Makes two attempts within one login: the first fails and must leave everything as it was, the
// second succeeds and replaces the key in use.
void AuthFlowTest::shortAuthorization() {
    Fixture f;
    f.logIn(QStringLiteral("6100e5b9"));
    f.surface.calls.clear();
    f.dialogs.expect(kHintCaption, DialogIcon::Error, QStringLiteral("获取短授权失败."));
    f.flow.requestShortAuthorization();
    QVERIFY(f.busy());
    QCOMPARE(f.caption(), QStringLiteral("正在获取短授权,请稍等..."));
    // The scope is joined with "&" because the container address already has a query. The request
    // goes straight to the authorization browser, with no new browser session, so the login's
    // cookies are kept.
    QCOMPARE(f.surface.calls,
             QStringList{QStringLiteral("authorization ") + f.session.credentials().containerUrl +
                         QStringLiteral("&scope=item,usergrade")});
    // No key: the login's key stays, prices stay locked.
    f.containerAnswers(QStringLiteral("<PRE>top_appkey=1&top_sign=s</PRE>"));
    QCOMPARE(f.session.sessionKey(), QStringLiteral("6100e5b9"));
    QVERIFY(!f.surface.priceUpload);

    f.dialogs.expect(kHintCaption, DialogIcon::Information,
                     QStringLiteral("成功获取短授权,你将拥有更新商品价格的权限,请确认."));
    f.flow.requestShortAuthorization();
    f.containerAnswers(resultPage(QStringLiteral("6201c4e8")));
    QCOMPARE(f.session.sessionKey(), QStringLiteral("6201c4e8"));
    QVERIFY(f.surface.priceUpload);
    QVERIFY(f.flow.loggedIn());
    QVERIFY(!f.busy());
    QCOMPARE(f.dialogs.problems(), QString());
}

// The short authorization's key serves the price changes in the window; the account's session (what
// the unattended runner is given) stays the login's, and only a login or a logout announces it.
void AuthFlowTest::shortAuthorizationLeavesTheAccountSession() {
    Fixture f;
    // The spies come after the fixture, so its own calls to setAccount and setCredentials are not
    // counted.
    QSignalSpy inUse(&f.session, &TaobaoSession::sessionKeyChanged);
    QSignalSpy accountSession(&f.session, &TaobaoSession::loginSessionKeyChanged);
    f.logIn(QStringLiteral("6100e5b9"));
    QCOMPARE(f.session.loginSessionKey(), QStringLiteral("6100e5b9"));
    QCOMPARE(inUse.size(), 1);
    QCOMPARE(accountSession.size(), 1);

    f.dialogs.expect(kHintCaption, DialogIcon::Information,
                     QStringLiteral("成功获取短授权,你将拥有更新商品价格的权限,请确认."));
    f.flow.requestShortAuthorization();
    f.containerAnswers(resultPage(QStringLiteral("6201c4e8")));
    QCOMPARE(f.session.sessionKey(), QStringLiteral("6201c4e8"));
    QCOMPARE(f.session.loginSessionKey(), QStringLiteral("6100e5b9"));
    // The two signals part here: the key in use has changed twice, by the login and by the short
    // authorization, the account's session only once.
    QCOMPARE(inUse.size(), 2);
    QCOMPARE(accountSession.size(), 1);

    // Losing the session ends both keys, so each signal is sent once more: three in all for the
    // key in use, two for the account.
    f.flow.sessionLost();
    QVERIFY(f.session.sessionKey().isEmpty());
    QVERIFY(f.session.loginSessionKey().isEmpty());
    QCOMPARE(inUse.size(), 3);
    QCOMPARE(accountSession.size(), 2);
    QCOMPARE(f.dialogs.problems(), QString());
}

void AuthFlowTest::debugPaneNeverShowsTheKey() {
    DebugLog::instance().clear();
    // The log belongs to the whole process, so it is switched on for this test and off again
    // below.
    DebugLog::instance().setEnabled(true);
    Fixture f;
    // The key has 20 characters, so the last check looks for a run of 26 stars: 20 for the key and
    // three on either side.
    const QString key = QStringLiteral("6100e5b9a1c2d3e4f5a7");
    f.flow.login();
    f.flow.containerPageLoaded(containerPage(kFrame));
    f.flow.authorizationPageLoaded(kFrame, QStringLiteral("<form>TPL_username</form>"), {});
    f.containerAnswers(QStringLiteral("<PRE>top_appkey=1&top_session=") + key +
                       QStringLiteral("&top_sign=s</PRE>"));
    // A later page that repeats the key.
    f.flow.authorizationPageLoaded(
        kFrame, QStringLiteral("<p>请输入验证码</p><p>") + key + QStringLiteral("</p>"), {});
    DebugLog::instance().setEnabled(false);
    QCOMPARE(f.session.sessionKey(), key);
    const QString shown = DebugLog::instance().history().join(u'\n');
    // An empty history would pass the next check without proving anything.
    QVERIFY(!shown.isEmpty());
    QVERIFY2(!shown.contains(key), qPrintable(shown));
    // No character of the key shows, between the three stars the flow puts around it.
    QVERIFY(shown.contains(QString(key.size() + 6, u'*')));
}

// No window is created, as the recorder stands in for the screen, so an application object without
// a GUI is enough.
QTEST_GUILESS_MAIN(AuthFlowTest)
#include "tst_auth_flow.moc"
