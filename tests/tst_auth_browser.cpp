// The browser authorization end to end: the real embedded browser, offscreen, against the sandbox's
// login page and authorization container.
#include "accounts/AccountPassword.h"
#include "accounts/AccountStore.h"
#include "accounts/AuthorizationPages.h"
#include "accounts/ui/AuthorizationController.h"
#include "accounts/ui/AuthorizationPanels.h"
#include "common/AppInfo.h"
#include "common/AppSettings.h"
#include "common/DebugLog.h"
#include "widgets/BusyPanel.h"
#include "app/MainWindow.h"
#include "store/Database.h"
#include "store/ParameterStore.h"
#include "store/SqlRun.h"
#include "support/SandboxProcess.h"
#include "support/ScriptedDialogs.h"
#include "support/TestProgram.h"
#include "support/WindowParts.h"
#include "taobao/ApiRequestChain.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTcpServer>
#include <QTest>
#include <QToolButton>
#include <QWebEnginePage>

namespace {

// The upper limit of each wait. The waits end as soon as their condition holds, so a high value
// costs time only when a test fails.
constexpr int kWaitMs = 30000;
const QString kSeller = QStringLiteral("小鹿家的衣橱");
const QString kSellerPassword = QStringLiteral("xiaolu@123");
// The two keys must differ, because the short authorization test recognises its success by the
// session changing from this one to the price key.
const QString kSellerKey =
    QStringLiteral("6100e5b9a3c1d7f2048b6e9d3a5c7f1e2b8d4a6c0e9f3b5d7a1c2e4f6b8d0a9c7");
const QString kSellerPriceKey =
    QStringLiteral("6201c4e8a2f6b0d3957e1c5a9d3f7b2e6c0a4d8f1b5e9c3a7d2f6b0e4c8a1d5f9");
// The price test expects this item to start at 47.90 in the sandbox and to end at 45.50.
const QString kItemWithoutSkus = QStringLiteral("630871245177");

// Further accounts of the seller's shop, each meeting one kind of login.
struct ExtraAccount {
    QString name;
    QString login;
    QString key;
};
// The tests pick these accounts by position: 0 and 1 in userConfirmsStep, 1 also in
// nextLoginForgetsTheLastOne, 2 and 3 in containerRefusals, 4 in permissionCheck. New entries
// belong at the end, since reordering would silently give a test another kind of login.
const ExtraAccount kExtraAccounts[] = {
    {QStringLiteral("鹿店-手机验证"), QStringLiteral("phone-check"), QStringLiteral("6100d1")},
    {QStringLiteral("鹿店-授权确认"), QStringLiteral("consent"), QStringLiteral("6100d2")},
    {QStringLiteral("鹿店-未授权"), QStringLiteral("not-allowed"), QStringLiteral("6100d3")},
    {QStringLiteral("鹿店-服务异常"), QStringLiteral("error"), QStringLiteral("6100d4")},
    {QStringLiteral("鹿店-他处容器"), QStringLiteral("alternate-container"), QStringLiteral("6100d5")},
};
// Used both for the sandbox's catalogue and for the program's account store. The two must agree,
// or the automatic login would be turned down.
const QString kExtraPassword = QStringLiteral("lu-2024");

// Takes the demo catalogue and adds the extra accounts to the shop whose nick is kSeller, leaving
// the other shops as they are. If the file cannot be opened the result is an empty object.
QJsonObject testCatalogue() {
    QFile file(SandboxProcess::demoCatalogueFile());
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QJsonObject catalogue = QJsonDocument::fromJson(file.readAll()).object();
    QJsonArray shops = catalogue.value(QStringLiteral("shops")).toArray();
    for (qsizetype i = 0; i < shops.size(); ++i) {
        QJsonObject shop = shops[i].toObject();
        if (shop.value(QStringLiteral("nick")).toString() != kSeller)
            continue;
        // Qt's JSON containers hand out copies, so the enlarged list has to be put back level by
        // level: accounts into the shop, the shop into the array, the array into the catalogue.
        // Leaving out one of these steps would lose the additions.
        QJsonArray accounts = shop.value(QStringLiteral("accounts")).toArray();
        for (const ExtraAccount& extra : kExtraAccounts) {
            // Each account gets a price key derived from its own, for example 6100d1p from 6100d1.
            // The login error text is stored with every one of them, but only the "error"
            // account's test looks for it.
            accounts.append(QJsonObject{{QStringLiteral("name"), extra.name},
                                        {QStringLiteral("password"), kExtraPassword},
                                        {QStringLiteral("sessionKey"), extra.key},
                                        {QStringLiteral("priceSessionKey"), extra.key + QStringLiteral("p")},
                                        {QStringLiteral("login"), extra.login},
                                        {QStringLiteral("loginError"), QStringLiteral("店铺已被冻结")}});
        }
        shop.insert(QStringLiteral("accounts"), accounts);
        shops[i] = shop;
    }
    catalogue.insert(QStringLiteral("shops"), shops);
    return catalogue;
}

// A port of 127.0.0.1 on which nothing listens.
quint16 closedPort() {
    // Port 0 lets the system pick a free port. The probe stops listening when it is destroyed at
    // the end of the function, after the number has been read.
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

} // namespace

// One sandbox process serves the whole run and is reset before each test, while the scripted
// dialogs and the program are created anew. Each test prepares the store through startProgram
// before it touches the window or the panels.
class AuthBrowserTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void panelCentredOnResize();
    void plainLoginAndLogout();
    void nextLoginForgetsTheLastOne();
    void wrongPasswordShowsCaptcha();
    void userConfirmsStep_data();
    void userConfirmsStep();
    void containerRefusals_data();
    void containerRefusals();
    void permissionCheck_data();
    void permissionCheck();
    void unreachableContainer();
    void shortAuthorizationMayChangePrices();

private:
    // Starts the program with the seller's accounts stored (the seller's with `sellerPassword`) and
    // `account` chosen.
    void startProgram(const QString& account, const QString& sellerPassword = kSellerPassword);
    void choose(const QString& account);
    // Triggers the same button for both directions: once logged in, it asks whether to log out.
    void login();
    // Judged by the button's caption, so it tells what the user sees rather than what the session
    // holds. The tests check the session key separately.
    bool loggedIn() const { return toolbarAction(window, Command::Login)->text() == QStringLiteral("注销登录"); }
    bool busy() const { return part<BusyPanel>(window, "targetBusyPanel")->isVisible(); }
    // Usable only after startProgram, since the panels belong to the running program.
    AuthorizationPanels& panels() { return (&startedApp().authorization())->panels(); }
    // Runs a script in the authorization browser's page and waits for its answer.
    QVariant runInPage(const QString& script);
    QString pageText();

    SandboxProcess sandbox;
    std::unique_ptr<ScriptedDialogs> dialogs;
    std::unique_ptr<TestProgram> program;
    // Set by startProgram and valid until cleanup resets the program, after which it is cleared.
    MainWindow* window = nullptr;
};

// The addresses are overridden before any test starts the program, so that its logins go to the
// sandbox. The alternate container uses the same port under the name localhost, which gives
// permissionCheck an address to tell apart from the primary one.
void AuthBrowserTest::initTestCase() {
    QVERIFY2(sandbox.start(), qPrintable(sandbox.errorString()));
    QVERIFY(sandbox.loadCatalogue(testCatalogue()));
    const QString root = sandbox.rootUrl();
    AppSettings::override(Setting::ContainerUrl, root + QStringLiteral("/container"));
    AppSettings::override(Setting::LoginUrl, root + QStringLiteral("/member/login.jhtml"));
    AppSettings::override(Setting::AlternateContainerUrl,
                          QStringLiteral("http://localhost:%1/container").arg(sandbox.port()));
}

// The reset undoes what an earlier test did to the shop, such as the changed item price. The
// dialogs are in place before the program starts, so that nothing it asks waits for a real user.
void AuthBrowserTest::init() {
    QVERIFY(sandbox.reset());
    dialogs = std::make_unique<ScriptedDialogs>();
}

void AuthBrowserTest::cleanup() {
    // This also runs when init failed before creating the dialogs, hence the check. An expected
    // dialog that did not come, or one nobody expected, shows up here even if the test itself did
    // not look.
    if (dialogs)
        QCOMPARE(dialogs->problems(), QString());
    // The program goes first, while the scripted dialogs still exist to answer whatever it may ask
    // as it closes.
    program.reset();
    window = nullptr;
    dialogs.reset();
}

// Works in two stages: it fills the store directly, then closes it and starts the program on the
// result. Passing a wrong sellerPassword changes only the stored copy, so the sandbox still
// expects the right one.
void AuthBrowserTest::startProgram(const QString& account, const QString& sellerPassword) {
    program = std::make_unique<TestProgram>();
    QVERIFY(program->openStore());
    {
        // The block ends the account store's life before the database is closed below.
        AccountStore store(appDb());
        QVERIFY(store.add(kSeller, ProtectPassword(sellerPassword).stored, QString()));
        for (const ExtraAccount& extra : kExtraAccounts)
            QVERIFY(store.add(extra.name, ProtectPassword(kExtraPassword).stored, QString()));
    }
    SetParameter(Parameter::LastAccount, account);
    // There is no where clause, so every application key row is pointed at the sandbox's host.
    runSql(appDb(), QStringLiteral("update _AppKey set IP=?"), {sandbox.host()});
    // The preparation must be finished and closed before the program starts and reads it.
    Database::close();
    window = program->start();
    QVERIFY(window);
    QVERIFY(program->waitForFirstLoad());
    // Shows that the LastAccount parameter written above was taken up, so a test does not go on
    // with another account.
    QCOMPARE(startedApp().session().accountName(), account);
}

void AuthBrowserTest::choose(const QString& account) {
    // setCurrentIndex does not emit activated, which Qt reserves for a choice made by the user. It
    // is emitted by hand so that the program reacts as to a real click.
    QComboBox* box = part<QComboBox>(window, "accountChoice");
    const int index = box->findText(account);
    QVERIFY(index >= 0);
    box->setCurrentIndex(index);
    emit box->activated(index);
}

void AuthBrowserTest::login() {
    toolbarAction(window, Command::Login)->trigger();
}

// runJavaScript answers later through a callback, so this keeps the event loop running until the
// answer comes. After a timeout it warns and returns an invalid value, which pageText turns into
// an empty string, so the caller's text check fails.
QVariant AuthBrowserTest::runInPage(const QString& script) {
    QVariant result;
    bool done = false;
    panels().authorizationPage()->runJavaScript(script, [&](const QVariant& value) {
        result = value;
        done = true;
    });
    if (!QTest::qWaitFor([&] { return done; }, kWaitMs))
        qWarning("the page did not answer");
    return result;
}

QString AuthBrowserTest::pageText() {
    // A document may have no body yet while it loads. The test in the script then gives an empty
    // text instead of a script error.
    return runInPage(QStringLiteral("document.body ? document.body.innerText : ''")).toString();
}

// Uses no login, so it also shows that the panel is positioned while the browser engine is not
// running.
void AuthBrowserTest::panelCentredOnResize() {
    startProgram(kSeller);
    // A maximised window would not take the sizes set below.
    window->showNormal();
    QFrame* panel = panels().authorizationPanel();
    // Each size has one odd side, to test the rounding with a panel of 447 by 313. For 1101 by 700
    // the offsets are 327 and 193.5, rounded to 194. For 1300 by 901 they are 426.5, rounded to
    // 427, and 294.
    for (const QSize size : {QSize(1101, 700), QSize(1300, 901)}) {
        window->resize(size);
        // The window system may apply a resize later, so the position is compared only once the
        // size has arrived.
        QTRY_COMPARE(window->size(), size);
        QCOMPARE(panel->pos(), window->mapToGlobal(QPoint(qRound(size.width() / 2.0 - 447 / 2.0),
                                                          qRound(size.height() / 2.0 - 313 / 2.0))));
    }
    // The size stays the same here, so the panel must follow the move alone.
    window->move(window->pos() + QPoint(40, 30));
    QTRY_COMPARE(panel->pos(),
                 window->mapToGlobal(AuthorizationPanels::centredPosition(window->size(), panel->size())));
    QVERIFY(!panels().hasSession()); // the engine does not run before a login
    // The browser's panel is a window of its own, hidden until the seller has to act: the main
    // window keeps its plain painting path.
    QVERIFY(panel->isWindow());
    // Hidden at this point although it has been positioned several times: placing the panel must
    // not show it.
    QVERIFY(!panel->isVisible());
}

void AuthBrowserTest::plainLoginAndLogout() {
    startProgram(kSeller);
    // Emptied before the pane is opened, so that the history examined below comes from this login.
    DebugLog::instance().clear();
    window->toggleDebugPane();
    QCOMPARE(toolbarAction(window, Command::Login)->text(), QStringLiteral("登录"));
    login();
    // Checked without waiting, because the busy panel must appear at once and not with the first
    // page.
    QVERIFY(busy());
    QTRY_VERIFY_WITH_TIMEOUT(loggedIn(), kWaitMs);
    QCOMPARE(startedApp().session().sessionKey(), kSellerKey);
    QVERIFY(!busy());
    // The login caption is then replaced by the comparison list being read again for the account.
    QVERIFY2(part<BusyPanel>(window, "targetBusyPanel")->caption().startsWith(QStringLiteral("读取数据中...")),
             qPrintable(part<BusyPanel>(window, "targetBusyPanel")->caption()));
    for (QAction* enabled : {toolbarAction(window, Command::Upload), menuAction(window, Command::Upload), toolbarAction(window, Command::Listing),
                             toolbarAction(window, Command::Delisting), toolbarAction(window, Command::ShortAuthorization)})
        QVERIFY2(enabled->isEnabled(), qPrintable(enabled->text()));
    QVERIFY(part<QToolButton>(window, "priceToolsButton")->isEnabled());
    // A plain login does not unlock price uploads. That takes the short authorization tested
    // further down.
    QVERIFY(!toolbarAction(window, Command::UploadPrices)->isEnabled());
    // The account cannot be switched under a live session. Logging out releases the choice again.
    QVERIFY(!part<QComboBox>(window, "accountChoice")->isEnabled());
    // The stored password was enough, so the user never had to act in the browser panel.
    QVERIFY(!panels().authorizationPanelInFront());
    const QString debug = DebugLog::instance().history().join(u'\n');
    // Proves that the result page did reach the pane. Without it, the next check would also pass
    // on an empty log.
    QVERIFY(debug.contains(QStringLiteral("<PRE>top_appkey=")));
    QVERIFY2(!debug.contains(kSellerKey), "the session key reached the debug pane");
    window->toggleDebugPane();

    // The expectation must come before login(), because the question is asked and answered inside
    // that call. The logout is complete when it returns, so the checks below do not wait.
    dialogs->expect(kHintCaption, DialogIcon::Question, QStringLiteral("是否要注销登录?"), DialogAnswer::Yes);
    login();
    QCOMPARE(toolbarAction(window, Command::Login)->text(), QStringLiteral("登录"));
    QVERIFY(startedApp().session().sessionKey().isEmpty());
    QVERIFY(part<QComboBox>(window, "accountChoice")->isEnabled());
    for (QAction* disabled :
         {toolbarAction(window, Command::Upload), menuAction(window, Command::Upload), toolbarAction(window, Command::Listing),
          toolbarAction(window, Command::Delisting), toolbarAction(window, Command::ShortAuthorization), toolbarAction(window, Command::UploadPrices)})
        QVERIFY2(!disabled->isEnabled(), qPrintable(disabled->text()));
    QVERIFY(!part<QToolButton>(window, "priceToolsButton")->isEnabled());
}

void AuthBrowserTest::nextLoginForgetsTheLastOne() {
    startProgram(kSeller);
    login();
    QTRY_VERIFY_WITH_TIMEOUT(loggedIn(), kWaitMs);
    dialogs->expect(kHintCaption, DialogIcon::Question, QStringLiteral("是否要注销登录?"), DialogAnswer::Yes);
    login();
    // Had the seller's login cookie survived, the container would answer with the seller's key.
    choose(kExtraAccounts[1].name);
    login();
    // Both conditions are needed. The panel is already in front while the login page is being
    // filled in automatically, and only when the busy state ends as well has the flow stopped for
    // the user.
    QTRY_VERIFY_WITH_TIMEOUT(panels().authorizationPanelInFront() && !busy(), kWaitMs);
    QVERIFY(pageText().contains(QStringLiteral("您授权后，此应用可以")));
    QVERIFY(!loggedIn());
    QVERIFY(startedApp().session().sessionKey().isEmpty());
}

// Starts with a wrong stored password, which makes the sandbox ask for a captcha. The second
// script reads the captcha as text from the page first, because its answer is an argument of the
// script that fills in and sends the form.
void AuthBrowserTest::wrongPasswordShowsCaptcha() {
    startProgram(kSeller, QStringLiteral("not-the-password"));
    login();
    QTRY_VERIFY_WITH_TIMEOUT(!busy() && panels().authorizationPanelInFront(), kWaitMs);
    QVERIFY(pageText().contains(QStringLiteral("请输入验证码")));
    QVERIFY(!loggedIn());
    // The picture lies beside the test program and is replaced on each run. It is for a person to
    // look at, and the test checks only that it could be saved.
    const QString shot =
        QCoreApplication::applicationDirPath() + QStringLiteral("/tst_auth_browser-captcha.png");
    QVERIFY(panels().authorizationPanel()->grab().save(shot));
    qInfo("captcha page: %s", qPrintable(shot));

    // The user reads the captcha, types it with the right password and sends the form.
    runInPage(
        QStringLiteral("document.getElementById('TPL_checkcode').value = '%1';"
                       "var box = document.getElementById('J_SafeLoginCheck'); if (box.checked) box.click();"
                       "document.getElementById('TPL_password').value = '%2';"
                       "document.getElementById('J_SubmitStatic').click(); true")
            .arg(
                runInPage(QStringLiteral("document.getElementById('J_CheckCodeImg').textContent")).toString(),
                kSellerPassword));
    QTRY_VERIFY_WITH_TIMEOUT(loggedIn(), kWaitMs);
    QCOMPARE(startedApp().session().sessionKey(), kSellerKey);
    QVERIFY(!panels().authorizationPanelInFront());
}

// The marker is a text that only the awaited page shows, and pressOn is the script that does the
// user's part on it. The scripts end in true so that runInPage gets a plain value back.
void AuthBrowserTest::userConfirmsStep_data() {
    QTest::addColumn<int>("account");
    QTest::addColumn<QString>("marker");
    QTest::addColumn<int>("panelHeight");
    QTest::addColumn<QString>("pressOn");
    QTest::newRow("phone check") << 0 << QStringLiteral("手机有效性") << 313
                                 << QStringLiteral("document.getElementById('J_PhoneCode').value = '246810';"
                                                   "document.getElementById('J_PhoneSubmit').click(); true");
    // The consent page needs the tall panel: 613 instead of 313.
    QTest::newRow("consent") << 1 << QStringLiteral("您授权后，此应用可以") << 613
                             << QStringLiteral("document.getElementById('J_Authorize').click(); true");
}

void AuthBrowserTest::userConfirmsStep() {
    QFETCH(int, account);
    QFETCH(QString, marker);
    QFETCH(int, panelHeight);
    QFETCH(QString, pressOn);
    startProgram(kExtraAccounts[account].name);
    login();
    QTRY_VERIFY_WITH_TIMEOUT(!busy() && panels().authorizationPanelInFront(), kWaitMs);
    QVERIFY(pageText().contains(marker));
    QCOMPARE(panels().authorizationPanel()->height(), panelHeight);
    QFrame* panel = panels().authorizationPanel();
    // The position is checked against the panel's current height, so a panel that grew without
    // being centred again would fail here.
    QCOMPARE(panel->pos(),
             window->mapToGlobal(AuthorizationPanels::centredPosition(window->size(), panel->size())));
    QVERIFY(!loggedIn());

    runInPage(pressOn);
    QTRY_VERIFY_WITH_TIMEOUT(loggedIn(), kWaitMs);
    QCOMPARE(startedApp().session().sessionKey(), kExtraAccounts[account].key);
    // After the consent the panel must be back at its normal height, or the next login would open
    // with a tall one. For the phone check the height has not changed at all.
    QCOMPARE(panels().authorizationPanel()->height(), 313);
    QVERIFY(!panels().authorizationPanelInFront());
}

void AuthBrowserTest::containerRefusals_data() {
    QTest::addColumn<int>("account");
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("wholeText");
    // The message names the account and contains the platform's home address from the settings, so
    // it follows a changed setting. It is compared whole.
    QTest::newRow("application not allowed")
        << 2
        << QStringLiteral("\"鹿店-未授权\" 登录失败.\r\n原因:此应用不允许当前用户访问,请检查淘宝是否授权.\r\n"
                          "解决方法:\r\n     1.登录 ") +
               AppSettings::value(Setting::PlatformHomeUrl) +
               QStringLiteral(
                   " 授权此用户允许访问.\r\n     2.配置允许访问的淘宝授权应用证书 App Key 及 App Sercet")
        << true;
    // Only the beginning is fixed, because the rest repeats the body of the container's page. The
    // shop's own error text is looked for separately at the end of the test.
    QTest::newRow("container error") << 3 << QStringLiteral("登录失败.\r\n原因:<body>") << false;
}

void AuthBrowserTest::containerRefusals() {
    QFETCH(int, account);
    QFETCH(QString, message);
    QFETCH(bool, wholeText);
    startProgram(kExtraAccounts[account].name);
    if (wholeText)
        dialogs->expect(kHintCaption, DialogIcon::Error, message);
    else
        dialogs->expectPrefix(kHintCaption, DialogIcon::Error, message);
    login();
    // A refused login changes little else that could be waited for, so the moment the expected
    // dialog has been used up marks the end.
    QTRY_VERIFY_WITH_TIMEOUT(dialogs->pending() == 0, kWaitMs);
    QVERIFY(!busy());
    QVERIFY(!loggedIn());
    QVERIFY(!toolbarAction(window, Command::Upload)->isEnabled());
    if (!wholeText)
        QVERIFY(dialogs->messages().constLast().text.contains(QStringLiteral("店铺已被冻结")));
}

void AuthBrowserTest::permissionCheck_data() {
    QTest::addColumn<bool>("checkRights");
    QTest::newRow("rights checked") << true;
    QTest::newRow("rights not checked") << false;
}

void AuthBrowserTest::permissionCheck() {
    QFETCH(bool, checkRights);
    // This account's login returns to the platform's other container.
    startProgram(kExtraAccounts[4].name);
    // Set before the login, because the check is made when the container's page arrives.
    part<QCheckBox>(window, "checkAppKeyRightsBox")->setChecked(checkRights);
    if (checkRights) {
        dialogs->expect(kHintCaption, DialogIcon::Error,
                        PermissionFailedMessage(AppSettings::value(Setting::PlatformHomeUrl)));
    }
    login();
    if (checkRights) {
        QTRY_VERIFY_WITH_TIMEOUT(dialogs->pending() == 0, kWaitMs);
        QVERIFY(!busy());
        // The page did carry a result for this account, as the other row shows, so the key must
        // have been refused and not merely missing.
        QVERIFY(startedApp().session().sessionKey().isEmpty());
        QVERIFY(!loggedIn());
    } else {
        QTRY_VERIFY_WITH_TIMEOUT(loggedIn(), kWaitMs);
        QCOMPARE(startedApp().session().sessionKey(), kExtraAccounts[4].key);
    }
}

void AuthBrowserTest::unreachableContainer() {
    startProgram(kSeller);
    // A copy of the loaded credentials in which only the container address differs. It is set
    // after the start, so that what the program loads does not replace it.
    AppCredentials unreachable = startedApp().session().credentials();
    unreachable.containerUrl =
        QStringLiteral("http://127.0.0.1:%1/container?appkey=30475196").arg(closedPort());
    startedApp().session().setCredentials(unreachable);
    dialogs->expect(kHintCaption, DialogIcon::Error,
                    QStringLiteral("无法正常访问互联网,请检查网络是否正常."));
    login();
    QTRY_VERIFY_WITH_TIMEOUT(dialogs->pending() == 0, kWaitMs);
    QVERIFY(!busy());
    QVERIFY(!loggedIn());
}

// Sends the same price change before and after the short authorization, so that the key in use is
// the only difference. Each time the sandbox's stored price is read as well as the answer.
void AuthBrowserTest::shortAuthorizationMayChangePrices() {
    startProgram(kSeller);
    login();
    QTRY_VERIFY_WITH_TIMEOUT(loggedIn(), kWaitMs);

    // A signed price update through the program's own request chain, with the session in use.
    auto updatePrice = [this](const QString& price) {
        ApiFlowSettings settings;
        settings.session = SessionRule::Always;
        // The chain and the variables its handlers write to live only during this call, so the
        // lambda waits for the answer before it returns.
        ApiRequestChain chain(startedApp().session(), startedApp().operations(), Dialogs::instance(), settings);
        QString answer;
        bool done = false;
        ApiFlowHandlers handlers;
        handlers.response = [&](const QString& text, const QVariant&) {
            answer = text;
            done = true;
        };
        // A refusal is kept as an answer too, because the first call is meant to be refused and
        // its error text is compared.
        handlers.platformError = [&](const QString& error, const QVariant&) {
            answer = error;
            done = true;
            return true;
        };
        chain.setHandlers(handlers);
        chain.send(QStringLiteral("taobao.item.price.update"),
                   {QStringLiteral("num_iid=") + kItemWithoutSkus, QStringLiteral("price=") + price});
        // The replacement text contains neither of the expected phrases, so a timeout fails the
        // check that follows with a readable value.
        if (!QTest::qWaitFor([&] { return done; }, kWaitMs))
            return QStringLiteral("no answer");
        return answer;
    };
    QVERIFY(updatePrice(QStringLiteral("45.5")).contains(QStringLiteral("Insufficient session permissions")));
    QCOMPARE(sandbox.item(kItemWithoutSkus).value(QStringLiteral("price")).toString(),
             QStringLiteral("47.90"));

    dialogs->expect(kHintCaption, DialogIcon::Information,
                    QStringLiteral("成功获取短授权,你将拥有更新商品价格的权限,请确认."));
    toolbarAction(window, Command::ShortAuthorization)->trigger();
    QVERIFY(busy());
    // The program is already logged in, so loggedIn() cannot tell when the authorization has
    // finished. The price button can, as it was disabled until now.
    QTRY_VERIFY_WITH_TIMEOUT(toolbarAction(window, Command::UploadPrices)->isEnabled(), kWaitMs);
    QCOMPARE(startedApp().session().sessionKey(), kSellerPriceKey);
    QVERIFY(!busy());
    QVERIFY(loggedIn());

    const QString answer = updatePrice(QStringLiteral("45.5"));
    QVERIFY2(answer.contains(QStringLiteral("item_price_update_response")), qPrintable(answer));
    // The price was sent as 45.5 and is kept with two decimals.
    QCOMPARE(sandbox.item(kItemWithoutSkus).value(QStringLiteral("price")).toString(),
             QStringLiteral("45.50"));
}

int main(int argc, char** argv) {
    // The embedded browser's switches and shared contexts must be set before the application exists.
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--no-sandbox --disable-gpu");
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    // Created after the application and therefore destroyed before it, together with the sandbox
    // it holds.
    AuthBrowserTest test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_auth_browser.moc"
