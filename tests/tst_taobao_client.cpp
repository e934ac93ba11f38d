// Request signing and encoding, response flattening and credential loading.
#include "common/AppSettings.h"
#include "common/Clock.h"
#include "common/ProgramFolder.h"
#include "taobao/Credentials.h"
#include "taobao/CustomAppSecret.h"
#include "taobao/RequestSigning.h"
#include "taobao/ResponseParsing.h"

#include <QCryptographicHash>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>
#include <memory>

namespace {
// These must equal the secrets of the two built-in pairs: loadCredentials compares the secret
// loaded for pair 1 with the first and for pair 2 with the second, so a changed default means a
// change here too.
const QString kSecret1 = QStringLiteral("6be4bbb596c0f33500b13adda410e782");
const QString kSecret2 = QStringLiteral("c88345fd73019bde3a459ff163d4ecef");

// Spelled out here instead of calling ItemSeparatorLine(), so that flattenItemsResponse can check
// that function against an independent text: "item" and 54 dashes, 58 characters.
QString itemLine() {
    return QStringLiteral("item") + QString(54, u'-');
}
QString skuLine() {
    return QStringLiteral("sku") + QString(54, u'-');
}

// Credentials routed to the direct gateway with built-in pair no. 1.
AppCredentials directCredentials() {
    AppCredentials credentials;
    credentials.appKey = QStringLiteral("30475196");
    credentials.appSecret = kSecret1;
    credentials.directGatewayUrl = QStringLiteral("http://gw.test/router/rest");
    credentials.directGatewayRoot = QStringLiteral("http://gw.test");
    // The route is worked out last because withGatewayRoute fills gatewayUrl and gatewayReferer
    // from the fields set above. A test that later changes useRelay or relayAddress has to call it
    // again.
    return withGatewayRoute(credentials);
}

// The body's parameters with their values percent-decoded, as a server reads them.
QStringList decodedBodyLines(const QByteArray& body) {
    QStringList lines;
    // The body is split before anything is decoded, so an encoded %26 inside a value cannot be
    // taken for a separator: outer_id=A%26B stays one pair and comes out as outer_id=A&B.
    for (const QByteArray& pair : body.split('&')) {
        // The first '=' ends the key, so any later one belongs to the value. fromPercentEncoding
        // leaves '+' as it is, so a space sent as '+' would show up as a mismatch in the tests.
        const qsizetype eq = pair.indexOf('=');
        lines << QString::fromUtf8(pair.left(eq)) + u'=' +
                     QString::fromUtf8(QByteArray::fromPercentEncoding(pair.mid(eq + 1)));
    }
    return lines;
}
} // namespace

// Qt Test runs the private slots as tests and calls a slot ending in _data first to fill the table
// for its namesake. init and cleanup run around each row, not just around each function, so no row
// sees the clock, program folder or database connection of the row before. The _data slots
// themselves run before init and must not count on its fixed clock.
class TopClientTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void signParameters_data();
    void signParameters();
    void orderParameterLines_data();
    void orderParameterLines();
    void signedRequestForSortedCall();
    void requestTimeIsBeijingTime_data();
    void requestTimeIsBeijingTime();
    void signedRequestForListingCall();
    void sessionRule_data();
    void sessionRule();
    void valuesArriveIntactWhileSignatureCoversRawValues();
    void relaySuffixFollowsSignatureUnsigned();
    void debugBodyMasksSessionKeyAndNeverHoldsSecret_data();
    void debugBodyMasksSessionKeyAndNeverHoldsSecret();

    void urlEncodeParam_data();
    void urlEncodeParam();
    void urlEncodeForm_data();
    void urlEncodeForm();
    void urlEncodeFormUsesGbkBytesOfText();

    void flattenItemsResponse();
    void flattenKeepsRootLineAndDropsIndentation();
    void flattenNotXml_data();
    void flattenNotXml();
    void apiErrorText_data();
    void apiErrorText();

    void loadCredentials_data();
    void loadCredentials();
    void loadCredentialsWithoutTable();
    void builtInPairsComeFromSettings();
    void gatewayRouteFollowsRelaySwitch();
    void sessionAnnouncesRealChangesOnly();

private:
    // Not a slot, so Qt Test does not run it as a test. The connection it opens is registered
    // under the name that cleanup removes.
    QSqlDatabase openAppKeyTable();
    // The custom secret is kept below the program folder: a fresh one for every test.
    std::unique_ptr<QTemporaryDir> programFolder;
};

void TopClientTest::init() {
    // 07:08:09 in Beijing time, whatever the zone the tests run in.
    Clock::setFixed(QDateTime(QDate(2024, 5, 6), QTime(7, 8, 9), Qt::OffsetFromUTC, 8 * 3600));
    // cleanup does not take these three overrides back; they hold for the whole run and are simply
    // set again before each test. A test that overrides any other setting has to restore it
    // itself, as builtInPairsComeFromSettings does.
    AppSettings::override(Setting::GatewayRestUrl, QStringLiteral("http://gw.test/router/rest"));
    AppSettings::override(Setting::GatewayRootUrl, QStringLiteral("http://gw.test"));
    AppSettings::override(Setting::ContainerUrl, QStringLiteral("http://container.test/container"));
    // Assigning the new folder destroys the previous QTemporaryDir, which deletes that folder with
    // its contents. ProgramFolder has to be pointed at the new path right after, or it would still
    // name the deleted one.
    programFolder = std::make_unique<QTemporaryDir>();
    ProgramFolder::set(programFolder->path());
}

void TopClientTest::cleanup() {
    Clock::setFixed(std::nullopt);
    // Few tests open a database, hence the check. Removing the connection works here because the
    // test's own QSqlDatabase and QSqlQuery objects have gone out of scope by now; Qt warns when a
    // connection is removed while still in use. With it goes the in-memory database, so the next
    // test starts with an empty one.
    if (QSqlDatabase::contains(QStringLiteral("appkey-test")))
        QSqlDatabase::removeDatabase(QStringLiteral("appkey-test"));
}

// Expected digests were taken with md5sum over the concatenated text written out in each row.
void TopClientTest::signParameters_data() {
    // The signed text is the secret, then every line without its first '=', then the secret again.
    // With secret "abc" the lines a=1 and b=2 give "abc" + "a1" + "b2" + "abc".
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QString>("secret");
    QTest::addColumn<QString>("signedText");
    QTest::addColumn<QString>("digest");
    QTest::newRow("plain") << QStringList{"a=1", "b=2"} << "abc"
                           << "abca1b2abc"
                           << "E77954332C159B0DEBE418AA512025D0";
    QTest::newRow("chinese value as utf-8")
        << QStringList{QStringLiteral("q=连衣裙 红"), "v=2.0"} << kSecret1
        << kSecret1 + QStringLiteral("q连衣裙 红v2.0") + kSecret1 << "C5C98F67A77ED16C08B5F2EEF90469E0";
    // Just the '=' between key and value is dropped. Removing every one would sign "kouter_idABk"
    // and give another digest.
    QTest::newRow("value containing =") << QStringList{"outer_id=A=B"} << "k"
                                        << "kouter_idA=Bk"
                                        << "EE1DE7D7D6FDA186D4B033B3EB9BC1A4";
    QTest::newRow("nothing") << QStringList{} << ""
                             << ""
                             << "D41D8CD98F00B204E9800998ECF8427E";
}

// The function's result is compared first, then the digest is recomputed from signedText with Qt's
// own MD5. If the second comparison fails, the row itself is inconsistent; if the first one fails,
// the function builds or hashes its text differently. toHex gives lower case while the signature
// is upper case, hence toUpper.
void TopClientTest::signParameters() {
    QFETCH(QStringList, lines);
    QFETCH(QString, secret);
    QFETCH(QString, signedText);
    QFETCH(QString, digest);
    QCOMPARE(SignParameters(lines, secret), digest);
    // The digest in the row belongs to the text in the row.
    QCOMPARE(
        QString::fromLatin1(QCryptographicHash::hash(signedText.toUtf8(), QCryptographicHash::Md5).toHex())
            .toUpper(),
        digest);
}

void TopClientTest::orderParameterLines_data() {
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("prefix key first")
        << QStringList{"num_iid=1", "num=2"} << QStringList{"num=2", "num_iid=1"};
    // This row tells the two ways of sorting apart. Compared as whole lines, a0=x would come
    // first, since '0' (0x30) is below '=' (0x3D); compared by key, "a" is a prefix of "a0" and
    // goes first.
    QTest::newRow("by key, not by whole line") << QStringList{"a0=x", "a=y"} << QStringList{"a=y", "a0=x"};
    QTest::newRow("byte order, underscore after letters")
        << QStringList{"sign_method=md5", "session=s", "sku_id=1"}
        << QStringList{"session=s", "sign_method=md5", "sku_id=1"};
    // The sort has to be stable: b=2 stays ahead of b=1 because it came first, although its value
    // is the larger one.
    QTest::newRow("equal keys keep their order")
        << QStringList{"b=2", "a=1", "b=1"} << QStringList{"a=1", "b=2", "b=1"};
}

void TopClientTest::orderParameterLines() {
    QFETCH(QStringList, lines);
    QFETCH(QStringList, expected);
    QCOMPARE(OrderParameterLines(lines, ParameterOrder::Sorted), expected);
}

void TopClientTest::signedRequestForSortedCall() {
    TaobaoSession session(directCredentials());
    // A key is set on purpose: the missing session line in the expected list then follows from
    // SessionRule::Never and not from an empty key.
    session.setSessionKey(QStringLiteral("never-sent"));
    const SignedRequest request =
        BuildSignedRequest(session, QStringLiteral("taobao.items.list.get"),
                           {QStringLiteral("num_iids=1001,1002"), QStringLiteral("fields=title,num")},
                           SessionRule::Never, ParameterOrder::Sorted);
    // Two of the eight lines come from the caller. BuildSignedRequest adds app_key, format,
    // method, sign_method, timestamp and v, and sorts them all together. Values are still raw
    // here, with the comma in title,num and the space in the timestamp.
    const QStringList expectedLines{"app_key=30475196",
                                    "fields=title,num",
                                    "format=xml",
                                    "method=taobao.items.list.get",
                                    "num_iids=1001,1002",
                                    "sign_method=md5",
                                    "timestamp=2024-05-06 07:08:09",
                                    "v=2.0"};
    QCOMPARE(request.lines, expectedLines);
    // md5sum of: secret + "app_key30475196fieldstitle,numformatxmlmethodtaobao.items.list.get"
    //   "num_iids1001,1002sign_methodmd5timestamp2024-05-06 07:08:09v2.0" + secret
    QCOMPARE(request.sign, QStringLiteral("4E943509DEA97A0361CD8DC518FB3E3F"));
    // The body carries the same lines in the same order with their values percent-encoded: ',' as
    // %2C, ' ' as %20, ':' as %3A. sign is appended after the sorted lines instead of being sorted
    // among them, and it is not part of request.lines.
    QCOMPARE(request.body,
             QByteArray("app_key=30475196&fields=title%2Cnum&format=xml&method=taobao.items.list.get"
                        "&num_iids=1001%2C1002&sign_method=md5&timestamp=2024-05-06%2007%3A08%3A09"
                        "&v=2.0&sign=4E943509DEA97A0361CD8DC518FB3E3F"));
    QCOMPARE(request.url, QStringLiteral("http://gw.test/router/rest"));
    QCOMPARE(request.referer, QStringLiteral("http://gw.test"));
}

void TopClientTest::requestTimeIsBeijingTime_data() {
    QTest::addColumn<QDateTime>("now");
    QTest::addColumn<QString>("timestamp");
    // One instant serves all rows: 23:08:09 UTC on 5 May plus eight hours is 07:08:09 on 6 May, so
    // the date has to roll over as well as the hour.
    const QDateTime utc(QDate(2024, 5, 5), QTime(23, 8, 9), Qt::UTC);
    QTest::newRow("UTC") << utc << QStringLiteral("2024-05-06 07:08:09");
    // toOffsetFromUtc keeps the instant and changes just the way it is written: here 18:08:09 on 5
    // May, and in the +9:30 row 08:38:09 on 6 May. Formatting either without converting it to
    // Beijing time would give a wrong timestamp.
    QTest::newRow("UTC-5") << utc.toOffsetFromUtc(-5 * 3600) << QStringLiteral("2024-05-06 07:08:09");
    QTest::newRow("UTC+8") << utc.toOffsetFromUtc(8 * 3600) << QStringLiteral("2024-05-06 07:08:09");
    QTest::newRow("UTC+9:30") << utc.toOffsetFromUtc(9 * 3600 + 1800)
                              << QStringLiteral("2024-05-06 07:08:09");
    // What this clock shows depends on the machine running the test, but the expected text does
    // not.
    QTest::newRow("machine's own zone") << utc.toLocalTime() << QStringLiteral("2024-05-06 07:08:09");
}

// The gateway reads the timestamp as Beijing time: the same instant gives the same text in any zone.
void TopClientTest::requestTimeIsBeijingTime() {
    QFETCH(QDateTime, now);
    QFETCH(QString, timestamp);
    // Replaces the time that init has fixed for this row; cleanup releases it again.
    Clock::setFixed(now);
    const SignedRequest request =
        BuildSignedRequest(TaobaoSession(directCredentials()), QStringLiteral("taobao.items.list.get"), {},
                           SessionRule::Never, ParameterOrder::Sorted);
    QVERIFY2(request.lines.contains(QStringLiteral("timestamp=") + timestamp),
             qPrintable(request.lines.join(u'&')));
}

void TopClientTest::signedRequestForListingCall() {
    AppCredentials credentials = directCredentials();
    credentials.appKey = QStringLiteral("47390624");
    credentials.appSecret = kSecret2;
    TaobaoSession session(credentials);
    session.setSessionKey(QStringLiteral("sk-1"));
    // num_iid is handed over before num, yet the expected list has num first.
    // ParameterOrder::Fixed therefore does not mean the order in which the caller passes its
    // lines.
    const QStringList own{QStringLiteral("num_iid=3344"), QStringLiteral("num=5")};
    const SignedRequest fixed = BuildSignedRequest(session, QStringLiteral("taobao.item.update.listing"), own,
                                                   SessionRule::Always, ParameterOrder::Fixed);
    const QStringList expectedLines{
        "app_key=47390624", "format=xml",      "method=taobao.item.update.listing", "num=5", "num_iid=3344",
        "session=sk-1",     "sign_method=md5", "timestamp=2024-05-06 07:08:09",     "v=2.0"};
    QCOMPARE(fixed.lines, expectedLines);
    // md5sum of: secret + "app_key47390624formatxmlmethodtaobao.item.update.listingnum5num_iid3344"
    //   "sessionsk-1sign_methodmd5timestamp2024-05-06 07:08:09v2.0" + secret
    QCOMPARE(fixed.sign, QStringLiteral("9D049173EA95B4ACF0EDC72D2C2294E5"));
    // The listing call's fixed order is the sorted order.
    const SignedRequest sorted = BuildSignedRequest(session, QStringLiteral("taobao.item.update.listing"),
                                                    own, SessionRule::Always, ParameterOrder::Sorted);
    QCOMPARE(sorted.lines, fixed.lines);
    // The body ends with the sign parameter, so equal bodies also prove equal signatures.
    QCOMPARE(sorted.body, fixed.body);
}

void TopClientTest::sessionRule_data() {
    // The rule travels through the table as an int and is cast back to SessionRule in the test.
    QTest::addColumn<int>("rule");
    QTest::addColumn<QString>("sessionKey");
    QTest::addColumn<QString>("expectedLine"); // empty: no session line
    // Always sends the parameter even when no key is known, as "session=" with nothing behind it.
    // WhenKnown differs from it in just this case: with an empty key it leaves the line out.
    QTest::newRow("always, empty key") << int(SessionRule::Always) << ""
                                       << "session=";
    QTest::newRow("always, key") << int(SessionRule::Always) << "abc"
                                 << "session=abc";
    QTest::newRow("when known, empty key") << int(SessionRule::WhenKnown) << ""
                                           << "";
    QTest::newRow("when known, key") << int(SessionRule::WhenKnown) << "abc"
                                     << "session=abc";
    QTest::newRow("never, key") << int(SessionRule::Never) << "abc"
                                << "";
}

void TopClientTest::sessionRule() {
    QFETCH(int, rule);
    QFETCH(QString, sessionKey);
    QFETCH(QString, expectedLine);
    TaobaoSession session(directCredentials());
    session.setSessionKey(sessionKey);
    const SignedRequest request =
        BuildSignedRequest(session, QStringLiteral("taobao.item.update.delisting"),
                           {QStringLiteral("num_iid=1")}, SessionRule(rule), ParameterOrder::Sorted);
    // All lines with the key "session" are gathered, not just the first, so a parameter added
    // twice fails the comparison too.
    QStringList sessionLines;
    for (const QString& line : request.lines) {
        if (ParameterKey(line) == u"session")
            sessionLines << line;
    }
    // An empty expectedLine stands for an empty list, that is no session line at all. It must not
    // be mixed up with "session=", which is a line with an empty value.
    QCOMPARE(sessionLines, expectedLine.isEmpty() ? QStringList{} : QStringList{expectedLine});
    // The body has one pair more than request.lines, the trailing sign, which mid cuts off. What
    // is left must match line for line, so the session rule acts on the signed lines and on the
    // body alike.
    QCOMPARE(decodedBodyLines(request.body).mid(0, request.lines.size()), request.lines);
}

void TopClientTest::valuesArriveIntactWhileSignatureCoversRawValues() {
    const TaobaoSession session(directCredentials());
    // Each special character would damage the body if sent raw: '&' would end the pair, '+' can be
    // read as a space, '%' starts an escape, and '=' separates key from value.
    const QString code = QStringLiteral("A&B+C%D=E F");
    const QString keyword = QStringLiteral("连衣裙");
    const SignedRequest request =
        BuildSignedRequest(session, QStringLiteral("taobao.items.onsale.get"),
                           {QStringLiteral("outer_id=") + code, QStringLiteral("q=") + keyword},
                           SessionRule::Never, ParameterOrder::Sorted);
    QVERIFY(request.lines.contains(QStringLiteral("outer_id=") + code));
    // Signing request.lines again gives the same digest, so the signature covers the raw text. Had
    // the encoded values been signed, "A%26B" would have entered the digest instead of "A&B".
    QCOMPARE(request.sign, SignParameters(request.lines, session.credentials().appSecret));
    // The '&' on both sides pins the whole value, so a cut or lengthened one is not found. It also
    // fits the sorted order: outer_id comes after method and before q.
    QVERIFY(request.body.contains("&outer_id=A%26B%2BC%25D%3DE%20F&"));
    // Values go out as UTF-8, three bytes for each of these characters. UrlEncodeForm gives GBK
    // bytes for the same text, so the two encoders cannot stand in for each other here.
    QVERIFY(request.body.contains("&q=%E8%BF%9E%E8%A1%A3%E8%A3%99&"));
    // Split and decoded as a server does, the body gives back every signed line and the signature.
    QCOMPARE(decodedBodyLines(request.body),
             request.lines + QStringList{QStringLiteral("sign=") + request.sign});
}

void TopClientTest::relaySuffixFollowsSignatureUnsigned() {
    TaobaoSession session(directCredentials());
    // The signature covers the timestamp, so the two requests can be compared only because init
    // has fixed the clock.
    const SignedRequest direct =
        BuildSignedRequest(session, QStringLiteral("taobao.items.list.get"), {QStringLiteral("num_iids=1")},
                           SessionRule::Never, ParameterOrder::Sorted);
    // Starting from a copy of the session's credentials keeps app key and secret the same. Route
    // and account are then all that differs between the two requests.
    AppCredentials relay = session.credentials();
    relay.useRelay = true;
    relay.relayAddress = QStringLiteral("relay.test:81");
    session.setCredentials(withGatewayRoute(relay));
    // The third argument is put behind the signature exactly as given, so whoever builds it must
    // encode the values first: "店 a" becomes %E5%BA%97%20a. It also has to begin with '&', as it
    // follows the sign value directly.
    session.setAccount(QString(), QString(),
                       QStringLiteral("&codeid=") + UrlEncodeParam(QStringLiteral("店 a")) +
                           QStringLiteral("&vxversion=3.7.1.7"));
    const SignedRequest relayed =
        BuildSignedRequest(session, QStringLiteral("taobao.items.list.get"), {QStringLiteral("num_iids=1")},
                           SessionRule::Never, ParameterOrder::Sorted);
    // The equal signature shows that neither the relay address nor the suffix enters the signed
    // text.
    QCOMPARE(relayed.sign, direct.sign);
    QCOMPARE(relayed.body, direct.body + "&codeid=%E5%BA%97%20a&vxversion=3.7.1.7");
    QVERIFY(relayed.body.indexOf("&sign=") < relayed.body.indexOf("&codeid="));
    QCOMPARE(relayed.url, QStringLiteral("http://relay.test:81/openapi/getdata.aspx"));
    QCOMPARE(relayed.referer, QStringLiteral("http://relay.test:81"));
}

void TopClientTest::debugBodyMasksSessionKeyAndNeverHoldsSecret_data() {
    QTest::addColumn<QString>("sessionKey");
    QTest::addColumn<QString>("sentValue"); // the key as the body carries it
    QTest::newRow("plain key") << "6100a1b2c3d4e5f6a7b8"
                               << "6100a1b2c3d4e5f6a7b8";
    // Encoding turns '+', '/' and '=' into three characters each, so this 20-character key takes
    // 26 characters in the body, and 26 asterisks are expected in the debug text.
    QTest::newRow("key with characters that are encoded") << "6100a+b/c=d4e5f6a7b8"
                                                          << "6100a%2Bb%2Fc%3Dd4e5f6a7b8";
}

// The debug pane shows no character of the session key, in the plain or the encoded form.
void TopClientTest::debugBodyMasksSessionKeyAndNeverHoldsSecret() {
    QFETCH(QString, sessionKey);
    QFETCH(QString, sentValue);
    TaobaoSession session(directCredentials());
    session.setSessionKey(sessionKey);
    const SignedRequest request =
        BuildSignedRequest(session, QStringLiteral("taobao.item.quantity.update"),
                           {QStringLiteral("num_iid=1"), QStringLiteral("quantity=3")}, SessionRule::Always,
                           ParameterOrder::Sorted);
    QVERIFY(request.body.contains("session=" + sentValue.toLatin1() + '&'));
    // The mask has the length of the encoded value, not of the key itself. The '&' after it makes
    // sure that no rest of the key follows the asterisks.
    QVERIFY2(request.debugBody.contains(QStringLiteral("session=") + QString(sentValue.size(), u'*') + u'&'),
             qPrintable(request.debugBody));
    // The secret goes into the text that is hashed and is not sent as a parameter, so it may
    // appear neither in the request nor in the text for display.
    QVERIFY(!request.body.contains(session.credentials().appSecret.toLatin1()));
    QVERIFY(!request.debugBody.contains(session.credentials().appSecret));
}

void TopClientTest::urlEncodeParam_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    QTest::newRow("plain") << "shop_01"
                           << "shop_01";
    // Seven characters are covered here: space, '#', '%', '*', '+', '<' and '>'. A '%' is encoded
    // as well, so "c%d" becomes "c%25d" and is not taken for the start of an escape.
    QTest::newRow("listed characters") << "a b#c%d*e+f<g>h"
                                       << "a%20b%23c%25d%2Ae%2Bf%3Cg%3Eh";
    // '&', '=', '/' and '?' pass through unchanged, unlike in a request body, where '&' is sent as
    // %26 and '/' as %2F. BuildSignedRequest therefore encodes its values by stricter rules than
    // this function.
    QTest::newRow("other punctuation copied") << "a&b=c/d?e~"
                                              << "a&b=c/d?e~";
    QTest::newRow("chinese as utf-8") << QStringLiteral("店") << "%E5%BA%97";
    QTest::newRow("empty") << ""
                           << "";
}

void TopClientTest::urlEncodeParam() {
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(UrlEncodeParam(text), expected);
}

void TopClientTest::urlEncodeForm_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("expected");
    // The kept set differs from that of UrlEncodeParam: '*' is copied here and encoded there,
    // while '~' is encoded here and copied there.
    QTest::newRow("kept characters") << QByteArray("Az09!$'()*-.@_") << "Az09!$'()*-.@_";
    QTest::newRow("space to plus") << QByteArray("a b") << "a+b";
    // A literal '+' has to become %2B, because in this encoding a bare '+' stands for a space.
    QTest::newRow("others encoded") << QByteArray("&=/~+%") << "%26%3D%2F%7E%2B%25";
    // Given bytes are encoded one by one without being read as text. These two are the GBK form of
    // 连, as the next test shows.
    QTest::newRow("high bytes") << QByteArray("\xC1\xAC") << "%C1%AC";
}

void TopClientTest::urlEncodeForm() {
    QFETCH(QByteArray, bytes);
    QFETCH(QString, expected);
    QCOMPARE(UrlEncodeForm(bytes), expected);
}

// Given a QString, UrlEncodeForm converts to GBK before encoding: two bytes for each of the three
// characters, so six escapes where UTF-8 would need nine. The space becomes '+' and M is copied.
void TopClientTest::urlEncodeFormUsesGbkBytesOfText() {
    // iconv -t gbk of 连衣裙: c1ac d2c2 c8b9
    QCOMPARE(UrlEncodeForm(QStringLiteral("连衣裙 M")), QStringLiteral("%C1%AC%D2%C2%C8%B9+M"));
}

void TopClientTest::flattenItemsResponse() {
    const QString response =
        QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?><items_list_get_response><items>"
                       "<item><approve_status>onsale</approve_status><num>5</num><num_iid>1001</num_iid>"
                       "<outer_id>A&amp;B</outer_id><title>连衣裙 &lt;新款&gt;</title></item>"
                       "<item><num>12</num><num_iid>1002</num_iid><skus>"
                       "<sku><outer_id>S-1</outer_id><properties>1627207:28341</properties>"
                       "<properties_name>1627207:28341:颜色分类:黑色;20509:28314:尺码:M</properties_name>"
                       "<quantity>3</quantity><sku_id>9001</sku_id></sku>"
                       "<sku><quantity>0</quantity><sku_id>9002</sku_id></sku>"
                       "</skus><title>T恤</title></item>"
                       "</items><total_results>2</total_results></items_list_get_response>");
    // Leaf elements become "<name>=text" with entities decoded, so A&amp;B reads A&B. Every item
    // and sku starts with its separator line, while the items and skus containers leave no line of
    // their own.
    const QStringList expected{
        itemLine(),
        "<approve_status>=onsale",
        "<num>=5",
        "<num_iid>=1001",
        "<outer_id>=A&B",
        QStringLiteral("<title>=连衣裙 <新款>"),
        itemLine(),
        "<num>=12",
        "<num_iid>=1002",
        skuLine(),
        "<outer_id>=S-1",
        "<properties>=1627207:28341",
        QStringLiteral("<properties_name>=1627207:28341:颜色分类:黑色;20509:28314:尺码:M"),
        "<quantity>=3",
        "<sku_id>=9001",
        skuLine(),
        "<quantity>=0",
        "<sku_id>=9002",
        QStringLiteral("<title>=T恤"),
        "<total_results>=2",
    };
    // No line marks the end of a block: the second item's title follows the last sku's lines
    // directly, and total_results follows the last item's. Code that reads the list has to tell by
    // the name where such a line belongs.
    QCOMPARE(FlattenXml(response), expected);
    QCOMPARE(ItemSeparatorLine(), itemLine());
    QCOMPARE(SkuSeparatorLine(), skuLine());
}

void TopClientTest::flattenKeepsRootLineAndDropsIndentation() {
    // Unlike the one-line response above, this one has line breaks between its elements, and the
    // root then yields a line with an empty value. The breaks and indentation inside items and
    // item yield nothing.
    const QString response = QStringLiteral("<?xml version=\"1.0\"?>\n"
                                            "<items_onsale_get_response>\n"
                                            "  <items>\n"
                                            "    <item>\n"
                                            "      <title> 两边有空格 </title>\n"
                                            "      <outer_id/>\n"
                                            "      <desc><![CDATA[a<b]]></desc>\n"
                                            "    </item>\n"
                                            "  </items>\n"
                                            "  <total_results>1</total_results>\n"
                                            "</items_onsale_get_response>\n");
    // Spaces inside a leaf are data and stay, as in the title. An empty element still gives its
    // line, "<outer_id>=", and CDATA is taken as plain text, so "a<b" arrives unchanged.
    const QStringList expected{"<items_onsale_get_response>=",
                               itemLine(),
                               QStringLiteral("<title>= 两边有空格 "),
                               "<outer_id>=",
                               "<desc>=a<b",
                               "<total_results>=1"};
    QCOMPARE(FlattenXml(response), expected);
}

void TopClientTest::flattenNotXml_data() {
    QTest::addColumn<QString>("text");
    QTest::newRow("empty") << "";
    QTest::newRow("plain text") << "Service Unavailable";
    // The num element is complete before the text breaks off, yet the result must be empty: a
    // truncated response gives no partial list.
    QTest::newRow("unclosed element") << "<items_list_get_response><items><item><num>1</num>";
    QTest::newRow("html page") << "<html><body><p>502 Bad Gateway<br></body></html>";
    // XML itself predefines just amp, lt, gt, quot and apos. nbsp comes from HTML, so without a
    // declaration the text is not well-formed.
    QTest::newRow("unknown entity") << "<a>&nbsp;</a>";
}

void TopClientTest::flattenNotXml() {
    QFETCH(QString, text);
    QCOMPARE(FlattenXml(text), QStringList{});
}

void TopClientTest::apiErrorText_data() {
    QTest::addColumn<QString>("response");
    // The parts are msg, sub_code and sub_msg in that order; the numeric code is left out of the
    // text.
    QTest::addColumn<QString>("expected");
    QTest::newRow("all parts") << "<error_response><code>15</code><msg>Remote service error</msg>"
                                  "<sub_code>isp.top-remote-connection-timeout</sub_code>"
                                  "<sub_msg>连接超时</sub_msg></error_response>"
                               << QStringLiteral(
                                      "Remote service error,isp.top-remote-connection-timeout,连接超时");
    // A missing part stays as an empty place between the commas. With msg alone two commas follow
    // it, and a text with none of the parts gives ",,", so an empty result is not the sign of "no
    // error found".
    QTest::newRow("msg only") << "<error_response><code>27</code><msg>Invalid session</msg></error_response>"
                              << "Invalid session,,";
    QTest::newRow("nothing") << "<html>oops</html>"
                             << ",,";
}

void TopClientTest::apiErrorText() {
    QFETCH(QString, response);
    QFETCH(QString, expected);
    QCOMPARE(ApiErrorText(response), expected);
}

// Every call starts with an empty table, since a :memory: database lives just as long as its
// connection. If opening fails, the closed connection is returned and the caller's prepare then
// fails the test.
QSqlDatabase TopClientTest::openAppKeyTable() {
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("appkey-test"));
    db.setDatabaseName(QStringLiteral(":memory:"));
    if (!db.open())
        return db;
    QSqlQuery query(db);
    query.exec(QStringLiteral("create table _AppKey (bCheck bit not null default 0, appkey nvarchar(64), "
                              "AppSecret nvarchar(64), SelectKey int not null default 0, "
                              "IsTower bit not null default 1, IsRetry bit not null default 0, "
                              "IP nvarchar(64) not null default '')"));
    return db;
}

void TopClientTest::loadCredentials_data() {
    // The first seven columns are the fields of the _AppKey row, the other six are what must come
    // out of it. The three flags are QVariant so that a row can write them as number or as text.
    QTest::addColumn<QVariant>("bCheck");
    QTest::addColumn<QString>("appkey");
    QTest::addColumn<QString>("secret");
    QTest::addColumn<int>("selectKey");
    QTest::addColumn<QVariant>("isTower");
    QTest::addColumn<QVariant>("isRetry");
    QTest::addColumn<QString>("ip");
    QTest::addColumn<QString>("expectedKey");
    QTest::addColumn<QString>("expectedSecret");
    QTest::addColumn<bool>("expectedRelay");
    QTest::addColumn<bool>("expectedRetry");
    QTest::addColumn<QString>("expectedGateway");
    QTest::addColumn<QString>("expectedReferer");

    // With bCheck set, the row's own pair counts, and key, secret and address lose their outer
    // spaces. The apostrophe in the secret must survive both storing and reading.
    QTest::newRow("custom pair through relay")
        << QVariant(1) << " 12345 "
        << " s'ecret " << 0 << QVariant(1) << QVariant(1) << " relay.test:8080 "
        << "12345"
        << "s'ecret" << true << true << "http://relay.test:8080/openapi/getdata.aspx"
        << "http://relay.test:8080";
    // With bCheck off, the row's own key and secret are ignored and SelectKey picks a built-in
    // pair, counting from zero: 0 is pair 1, 1 is pair 2. The relay address is filled in but has
    // no effect on the route while IsTower is 0.
    QTest::newRow("built-in pair 1, direct")
        << QVariant(0) << "999"
        << "unused" << 0 << QVariant(0) << QVariant(0) << "relay.test"
        << "30475196" << kSecret1 << false << false << "http://gw.test/router/rest"
        << "http://gw.test";
    QTest::newRow("built-in pair 2") << QVariant(0) << ""
                                     << "" << 1 << QVariant(0) << QVariant(1) << ""
                                     << "47390624" << kSecret2 << false << true
                                     << "http://gw.test/router/rest"
                                     << "http://gw.test";
    // A number without a pair does not fall back to the key and secret in the row: both come out
    // empty, and loading still counts as successful.
    QTest::newRow("unknown pair number leaves key empty")
        << QVariant(0) << "123"
        << "abc" << 2 << QVariant(0) << QVariant(0) << ""
        << ""
        << "" << false << false << "http://gw.test/router/rest"
        << "http://gw.test";
    QTest::newRow("flags written as text")
        << QVariant(QStringLiteral("0")) << ""
        << "" << 0 << QVariant(QStringLiteral("1")) << QVariant(QStringLiteral("0")) << "r.test"
        << "30475196" << kSecret1 << true << false << "http://r.test/openapi/getdata.aspx"
        << "http://r.test";
    QTest::newRow("relay on with empty address")
        << QVariant(0) << ""
        << "" << 0 << QVariant(1) << QVariant(0) << "  "
        << "30475196" << kSecret1 << true << false << "http:///openapi/getdata.aspx"
        << "http://";
}

void TopClientTest::loadCredentials() {
    QFETCH(QVariant, bCheck);
    QFETCH(QString, appkey);
    QFETCH(QString, secret);
    QFETCH(int, selectKey);
    QFETCH(QVariant, isTower);
    QFETCH(QVariant, isRetry);
    QFETCH(QString, ip);
    QSqlDatabase db = openAppKeyTable();
    QSqlQuery insert(db);
    QVERIFY(insert.prepare(QStringLiteral("insert into _AppKey (bCheck, appkey, AppSecret, SelectKey, "
                                          "IsTower, IsRetry, IP) values (?,?,?,?,?,?,?)")));
    // The values are bound by position, so their order here must match the column list in the
    // insert statement.
    for (const QVariant& v :
         {bCheck, QVariant(appkey), QVariant(secret), QVariant(selectKey), isTower, isRetry, QVariant(ip)})
        insert.addBindValue(v);
    QVERIFY(insert.exec());

    TaobaoSession session;
    // The leading :: is needed: inside this class the plain name finds the test slot
    // loadCredentials, which hides the free function.
    QVERIFY(::loadCredentials(db, session));
    const AppCredentials& loaded = session.credentials();
    QTEST(loaded.appKey, "expectedKey");
    QTEST(loaded.appSecret, "expectedSecret");
    QTEST(loaded.useRelay, "expectedRelay");
    QTEST(loaded.retryOnIspError, "expectedRetry");
    QTEST(loaded.gatewayUrl, "expectedGateway");
    QTEST(loaded.gatewayReferer, "expectedReferer");
    // The address is kept even when the relay is off, so the test checks it in every row and apart
    // from the route.
    QCOMPARE(loaded.relayAddress, ip.trimmed());
    QCOMPARE(loaded.directGatewayUrl, QStringLiteral("http://gw.test/router/rest"));
    QCOMPARE(loaded.directGatewayRoot, QStringLiteral("http://gw.test"));
    QCOMPARE(loaded.containerUrl, QStringLiteral("http://container.test/container?appkey=") + loaded.appKey);
    // A secret found in the row, used or not, leaves the store for the keeper.
    QSqlQuery left(db);
    QVERIFY(left.exec(QStringLiteral("select count(*) from _AppKey where AppSecret<>''")) && left.next());
    QCOMPARE(left.value(0).toInt(), 0);
    // This holds for unused secrets too: the row for pair 1 expects "unused" to be kept although
    // the built-in secret signs. Rows without a secret expect an empty one, which works because
    // init gives each row a fresh program folder.
    QCOMPARE(CustomAppSecret::kept(), secret.trimmed());
    // Read again, the custom pair signs with the kept secret.
    TaobaoSession again;
    QVERIFY(::loadCredentials(db, again));
    // The table no longer holds the secret at this point, so a custom pair can equal the first
    // result only if its secret comes from the keeper.
    QCOMPARE(again.credentials(), loaded);
}

void TopClientTest::loadCredentialsWithoutTable() {
    // The connection has the same name as in openAppKeyTable, so cleanup removes it, but no table
    // is created and the query must fail.
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("appkey-test"));
    db.setDatabaseName(QStringLiteral(":memory:"));
    QVERIFY(db.open());
    TaobaoSession session;
    QString error;
    QVERIFY(!::loadCredentials(db, session, &error));
    QVERIFY2(error.contains(QStringLiteral("no such table")), qPrintable(error));
    QCOMPARE(session.credentials().appKey, QString());
    // A failed load still leaves a usable route: gateway and container address come from the
    // settings, not from the table. With no app key known, the container address ends right after
    // "appkey=".
    QCOMPARE(session.credentials().gatewayUrl, QStringLiteral("http://gw.test/router/rest"));
    QCOMPARE(session.credentials().containerUrl, QStringLiteral("http://container.test/container?appkey="));
}

void TopClientTest::builtInPairsComeFromSettings() {
    AppSettings::override(Setting::BuiltInKey2, QStringLiteral("11112222"));
    AppSettings::override(Setting::BuiltInSecret2, QStringLiteral("0123456789abcdef0123456789abcdef"));
    // The index counts from zero, so 1 reads BuiltInKey2 and BuiltInSecret2.
    const CredentialPair pair = builtInCredentials(1);
    // The defaults are put back before the first comparison, because a failing QCOMPARE returns
    // from the function at once. Restored any later, the overrides could leak into the tests that
    // follow, as init does not reset them.
    AppSettings::override(Setting::BuiltInKey2, AppSettings::defaultValue(Setting::BuiltInKey2));
    AppSettings::override(Setting::BuiltInSecret2, AppSettings::defaultValue(Setting::BuiltInSecret2));
    QCOMPARE(pair.key, QStringLiteral("11112222"));
    QCOMPARE(pair.secret, QStringLiteral("0123456789abcdef0123456789abcdef"));
    QCOMPARE(builtInCredentials(1).key, QStringLiteral("47390624"));
    // An index beyond the known pairs yields an empty key, which is what the "unknown pair number"
    // row of loadCredentials builds on.
    QCOMPARE(builtInCredentials(5).key, QString());
}

void TopClientTest::gatewayRouteFollowsRelaySwitch() {
    AppCredentials credentials = directCredentials();
    credentials.relayAddress = QStringLiteral("relay.test");
    credentials.useRelay = true;
    // withGatewayRoute returns the routed credentials and the result has to be assigned; flipping
    // useRelay alone leaves the old gatewayUrl in place.
    credentials = withGatewayRoute(credentials);
    QCOMPARE(credentials.gatewayUrl, QStringLiteral("http://relay.test/openapi/getdata.aspx"));
    credentials.useRelay = false;
    // Switching back works because the direct addresses have fields of their own, which the relay
    // route does not overwrite.
    credentials = withGatewayRoute(credentials);
    QCOMPARE(credentials.gatewayUrl, QStringLiteral("http://gw.test/router/rest"));
    QCOMPARE(credentials.gatewayReferer, QStringLiteral("http://gw.test"));
    credentials.appKey = QStringLiteral("777");
    // The container address is derived in the same way: it contains the app key, so it has to be
    // rebuilt after the key changes.
    credentials = withContainerUrl(credentials);
    QCOMPARE(credentials.containerUrl, QStringLiteral("http://container.test/container?appkey=777"));
}

// Parts that follow the session hear of a change once, and not of a value handed over unchanged;
// the next request signs with the new credentials.
void TopClientTest::sessionAnnouncesRealChangesOnly() {
    TaobaoSession session(directCredentials());
    QSignalSpy credentials(&session, &TaobaoSession::credentialsChanged);
    QSignalSpy account(&session, &TaobaoSession::accountChanged);
    QSignalSpy key(&session, &TaobaoSession::sessionKeyChanged);
    // directCredentials() builds a new object with the same contents, so the session has to
    // compare by value. The account and session key of a new session are empty, so the next two
    // calls change nothing either.
    session.setCredentials(directCredentials());
    session.setAccount(QString(), QString(), QString());
    session.clearSessionKey();
    QCOMPARE(credentials.size() + account.size() + key.size(), 0);

    AppCredentials other = directCredentials();
    other.appKey = QStringLiteral("47390624");
    other.appSecret = kSecret2;
    session.setCredentials(other);
    QCOMPARE(credentials.size(), 1);
    const SignedRequest request = BuildSignedRequest(session, QStringLiteral("taobao.items.list.get"), {},
                                                     SessionRule::Never, ParameterOrder::Sorted);
    QVERIFY(request.lines.contains(QStringLiteral("app_key=47390624")));
    // Recomputing with the second secret shows that the session hands out the new secret along
    // with the new key, and not a mix of old and new.
    QCOMPARE(request.sign, SignParameters(request.lines, kSecret2));

    session.setAccount(QStringLiteral("店 a"), QStringLiteral("protected"), QStringLiteral("&codeid=a"));
    // The same three values again: the count of 1 below covers both calls, so the repeat sent no
    // signal. The session key is checked in the same way further down.
    session.setAccount(QStringLiteral("店 a"), QStringLiteral("protected"), QStringLiteral("&codeid=a"));
    QCOMPARE(account.size(), 1);
    QCOMPARE(session.accountName(), QStringLiteral("店 a"));
    session.setSessionKey(QStringLiteral("sk-1"));
    session.setSessionKey(QStringLiteral("sk-1"));
    QCOMPARE(key.size(), 1);
}

QTEST_GUILESS_MAIN(TopClientTest)
#include "tst_taobao_client.moc"
