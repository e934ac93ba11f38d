// Reading the authorization pages: endpoints, the login frame, the session key, the error message
// and what the debug pane may show of a page.
#include "accounts/AuthorizationPages.h"

#include <QTest>

// Checks free functions that take page text, addresses or version text and return a plain value,
// so no page is loaded. Six checks are table driven: Qt Test runs the slot with the _data suffix
// first, then calls its partner once per row, and QFETCH reads the columns by name. A column's
// name and type must therefore match in both slots. The engine version check has no table. The
// slots share no state, so they can run alone or in any order.
class AuthPagesTest : public QObject {
    Q_OBJECT
private slots:
    void endpointPrefix_data();
    void endpointPrefix();
    void loginFrame_data();
    void loginFrame();
    void sessionKey_data();
    void sessionKey();
    void containerBody_data();
    void containerBody();
    void errorMessage_data();
    void errorMessage();
    void debugMasking_data();
    void debugMasking();
    void engineVersion();
};

void AuthPagesTest::endpointPrefix_data() {
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("endpoint");
    QTest::addColumn<bool>("starts");
    const QString login = QStringLiteral("https://login.taobao.com/member/login.jhtml");
    // The query string after the endpoint shows that a prefix is enough and equality is not
    // required.
    QTest::newRow("same") << login + QStringLiteral("?style=mini") << login << true;
    // Scheme, host and path all differ in case here, so the path is compared without regard to
    // case too.
    QTest::newRow("other case") << QStringLiteral("HTTPS://Login.Taobao.com/member/LOGIN.jhtml") << login
                                << true;
    QTest::newRow("other scheme") << QStringLiteral("http://login.taobao.com/member/login.jhtml") << login
                                  << false;
    // Host and directory agree and the texts part only after "log", so matching the host alone
    // would fail this row.
    QTest::newRow("other page") << QStringLiteral("https://login.taobao.com/member/logout.jhtml") << login
                                << false;
    // An empty text is a prefix of every text, so a bare prefix test would answer true; an unset
    // endpoint has to match nothing.
    QTest::newRow("no endpoint set") << login << QString() << false;
}

void AuthPagesTest::endpointPrefix() {
    QFETCH(QString, address);
    QFETCH(QString, endpoint);
    QFETCH(bool, starts);
    QCOMPARE(StartsWithEndpoint(address, endpoint), starts);
}

void AuthPagesTest::loginFrame_data() {
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("frame");
    // The percent-encoded redirect has to come back as it stands, because the expected value is
    // this same string, not a decoded one.
    const QString frame = QStringLiteral("http://127.0.0.1:8/member/login.jhtml?redirectURL=http%3A%2F%2Fx");
    // The unquoted width and scrolling values are the only difference from the next row, so
    // recognition depends on them. The + binds tighter than <<, so the source is joined before it
    // enters the table.
    QTest::newRow("as served")
        << QStringLiteral(
               "<p>请先登录</p><iframe frameborder=\"0\" width=400 scrolling=no allowtransparency=\"true\" "
               "src=\"") +
               frame + QStringLiteral("\"></iframe>")
        << frame;
    // What the engine's serialized DOM makes of it: not the page's source, so not recognised.
    QTest::newRow("serialized DOM")
        << QStringLiteral(
               "<iframe frameborder=\"0\" width=\"400\" scrolling=\"no\" allowtransparency=\"true\" "
               "src=\"") +
               frame + QStringLiteral("\"></iframe>")
        << QString();
    QTest::newRow("no frame") << QStringLiteral("<html><body>维护中</body></html>") << QString();
}

void AuthPagesTest::loginFrame() {
    QFETCH(QString, source);
    QFETCH(QString, frame);
    QCOMPARE(LoginFrameAddress(source), frame);
}

void AuthPagesTest::sessionKey_data() {
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("key"); // empty: no key
    QTest::newRow("result page")
        << QStringLiteral("<html><body><PRE>top_appkey=1&top_session=6100ab&top_sign=x==</PRE></body></html>")
        << QStringLiteral("6100ab");
    // Without a PRE block the whole text is read as the result.
    QTest::newRow("plain text") << QStringLiteral("top_session=6100ab&top_sign=x")
                                << QStringLiteral("6100ab");
    // The key counts only when an & follows it; here the closing tag comes first, so there is
    // none.
    QTest::newRow("session last") << QStringLiteral("<PRE>top_appkey=1&top_session=6100ab</PRE>")
                                  << QString();
    QTest::newRow("session empty") << QStringLiteral("<PRE>top_session=&top_sign=x</PRE>") << QString();
    QTest::newRow("no session") << QStringLiteral("<PRE>top_appkey=1&top_sign=x</PRE>") << QString();
    // Only the result block counts: a key-like text elsewhere on the page is not the result.
    QTest::newRow("outside the block")
        << QStringLiteral("<PRE>top_appkey=1&top_sign=x</PRE><a href=\"?top_session=old&y\">") << QString();
    // An opened block without its end gives no key and does not fall back to the plain text
    // reading, although an & follows the key.
    QTest::newRow("block never closed") << QStringLiteral("<PRE>top_session=6100ab&top_sign=x") << QString();
}

void AuthPagesTest::sessionKey() {
    QFETCH(QString, source);
    QFETCH(QString, key);
    QCOMPARE(SessionKeyFromResult(source).value_or(QString()), key);
    // value_or turns a missing key into an empty text, so the comparison above cannot tell the two
    // apart. This one can: for "session empty", an optional holding an empty text would pass above
    // and fail here.
    QCOMPARE(SessionKeyFromResult(source).has_value(), !key.isEmpty());
}

void AuthPagesTest::containerBody_data() {
    QTest::addColumn<QString>("body");
    QTest::addColumn<int>("page");
    QTest::newRow("phone check") << QStringLiteral("<body>安全验证 二次验证 请确认手机有效性</body>")
                                 << int(ContainerPage::PhoneCheck);
    // All three phrases are needed for the phone check; with two the page falls through to Result.
    QTest::newRow("two of three phone words")
        << QStringLiteral("<body>安全验证 二次验证</body>") << int(ContainerPage::Result);
    QTest::newRow("consent") << QStringLiteral("<body>您授权后，此应用可以:</body>")
                             << int(ContainerPage::Consent);
    // Both markers are present, so this row fixes the order: consent is tested before the error.
    QTest::newRow("consent before error")
        << QStringLiteral("<body>您授权后，此应用可以 error_description</body>")
        << int(ContainerPage::Consent);
    QTest::newRow("error") << QStringLiteral("<body>error_description=服务不可用</body>")
                           << int(ContainerPage::Error);
    QTest::newRow("result") << QStringLiteral("<body><pre>top_session=1&amp;</pre></body>")
                            << int(ContainerPage::Result);
}

void AuthPagesTest::containerBody() {
    QFETCH(QString, body);
    QFETCH(int, page);
    QCOMPARE(int(ClassifyContainerBody(body)), page);
}

void AuthPagesTest::errorMessage_data() {
    QTest::addColumn<QString>("body");
    QTest::addColumn<bool>("shortAuthorization");
    QTest::addColumn<QString>("message");
    // Compared character for character, including the \r\n ends and the indentation. The shop name
    // and the address repeat the arguments passed in errorMessage(), so change them together.
    const QString notAllowed = QStringLiteral("\"小鹿家的衣橱\" 登录失败.\r\n"
                                              "原因:此应用不允许当前用户访问,请检查淘宝是否授权.\r\n"
                                              "解决方法:\r\n"
                                              "     1.登录 http://open.taobao.com 授权此用户允许访问.\r\n"
                                              "     2.配置允许访问的淘宝授权应用证书 App Key 及 App Sercet");
    const QString denied = QStringLiteral("<body>error_description=此应用不允许当前用户访问</body>");
    const QString other = QStringLiteral("<body>error_description=服务暂时不可用</body>");
    QTest::newRow("not allowed") << denied << false << notAllowed;
    QTest::newRow("not allowed wins over short authorization") << denied << true << notAllowed;
    // The body is appended whole, tags included.
    QTest::newRow("short authorization")
        << other << true << QStringLiteral("获取短授权失败.\r\n原因:") + other;
    QTest::newRow("login") << other << false << QStringLiteral("登录失败.\r\n原因:") + other;
}

void AuthPagesTest::errorMessage() {
    QFETCH(QString, body);
    QFETCH(bool, shortAuthorization);
    QFETCH(QString, message);
    QCOMPARE(ContainerErrorMessage(body, QStringLiteral("小鹿家的衣橱"),
                                   QStringLiteral("http://open.taobao.com"), shortAuthorization),
             message);
}

void AuthPagesTest::debugMasking_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("knownKey");
    QTest::addColumn<QString>("shown");
    QTest::newRow("result page") << QStringLiteral("<PRE>top_session=6100e5b9a1c2d3e4f5&top_sign=x</PRE>")
                                 << QString()
                                 << QStringLiteral("<PRE>top_session=******************&top_sign=x</PRE>");
    // Masking also stops at a tag, so it covers a key that SessionKeyFromResult does not accept in
    // this position.
    QTest::newRow("key last in the block")
        << QStringLiteral("<PRE>top_sign=x&top_session=6100e5b9a1c2d3e4f5</PRE>") << QString()
        << QStringLiteral("<PRE>top_sign=x&top_session=******************</PRE>");
    // No top_session= precedes the key here, so only the known key passed in can find it.
    QTest::newRow("known key elsewhere")
        << QStringLiteral("session 6100e5b9a1c2d3e4f5 used") << QStringLiteral("6100e5b9a1c2d3e4f5")
        << QStringLiteral("session ****************** used");
    // An empty known key must leave the text unchanged.
    QTest::newRow("nothing secret") << QStringLiteral("<p>请输入验证码</p>") << QString()
                                    << QStringLiteral("<p>请输入验证码</p>");
}

void AuthPagesTest::debugMasking() {
    QFETCH(QString, text);
    QFETCH(QString, knownKey);
    QFETCH(QString, shown);
    QCOMPARE(MaskSessionInPage(text, knownKey), shown);
}

void AuthPagesTest::engineVersion() {
    // No engine version exists here, so the login form is always sent for the user.
    QVERIFY(EmbeddedBrowserVersionText().isEmpty());
    QVERIFY(AutoSubmitAllowed(EmbeddedBrowserVersionText()));
    QVERIFY(AutoSubmitAllowed(QStringLiteral("8.0000")));
    QVERIFY(!AutoSubmitAllowed(QStringLiteral("9.0000")));
    // Guards against comparing versions as text, where "10.0000" sorts before "9.0000" and would
    // be allowed like 8.
    QVERIFY(!AutoSubmitAllowed(QStringLiteral("10.0000")));
}

// Starts a QCoreApplication, so no display is needed. The .moc include below is required because a
// Q_OBJECT class is defined in a .cpp.
QTEST_GUILESS_MAIN(AuthPagesTest)
#include "tst_auth_pages.moc"
