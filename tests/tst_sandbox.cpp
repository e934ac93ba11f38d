// orvello-sandbox's own contract, seen from a plain HTTP client: signatures, the relay suffix,
// field selection, stock and price rules, faults and reset; the vendor's services and update files.
// The signature is built here by hand, independently of the sandbox's code.
#include "support/SandboxProcess.h"

#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QHostAddress>
#include <QJsonDocument>
#include <QMessageAuthenticationCode>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QProcess>
#include <QScopeGuard>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QXmlStreamReader>
#include <algorithm>

namespace {

using Pairs = QList<QPair<QString, QString>>;

// The pair that callPairs and signedBody use when a test names no other. The signature rows also
// send this key with a different secret, which is answered with code 25.
const QString AppKey = QStringLiteral("30475196");
const QString Secret = QStringLiteral("6be4bbb596c0f33500b13adda410e782");
// The session for page queries, stock writes and listing calls on the seller's items. It may not
// change prices: refusals_data expects code 12 for taobao.item.price.update with it.
const QString SellerSession =
    QStringLiteral("6100e5b9a3c1d7f2048b6e9d3a5c7f1e2b8d4a6c0e9f3b5d7a1c2e4f6b8d0a9c7");
// The session the price tests use. It falls with the login session: expiredSessionIsRefused marks
// the account found by SellerSession and expects both keys to be refused.
const QString SellerPriceSession =
    QStringLiteral("6201c4e8a2f6b0d3957e1c5a9d3f7b2e6c0a4d8f1b5e9c3a7d2f6b0e4c8a1d5f9");
const QString SupplierSkuItem = QStringLiteral("520314786004");   // title with quotes and a comma, 9 SKUs
// Lies in another shop than SellerSession's, so refusals_data can use it for a stock write that is
// answered 530, with nothing changed.
const QString SupplierPlainItem = QStringLiteral("520314786121"); // no SKUs
// The tests lean on its catalogue data: the third SKU must have stock above 0 for quantityUpdate,
// and the price limits in itemPriceStaysWithinSkuPrices are worked out from 129.90.
const QString SellerSkuItem = QStringLiteral("630871245002");     // 12 SKUs at 129.90
// The item that addStock is used on, since a write without sku_id is refused for an item with
// SKUs. listingAndDelisting also needs it to be on sale at the start.
const QString SellerPlainItem = QStringLiteral("630871245170");   // no SKUs

// The signature as the platform defines it: md5 of secret + sorted key/value pairs + secret.
QString handSignature(Pairs pairs, const QString& secret) {
    // Keys are ordered by their UTF-8 bytes, whatever the locale. The list is taken by value, so
    // sorting it here leaves the caller's order alone.
    std::sort(pairs.begin(), pairs.end(),
              [](const auto& a, const auto& b) { return a.first.toUtf8() < b.first.toUtf8(); });
    // Keys and values are joined with no separators. With secret S and the pairs b=2 and a=1 the
    // text becomes Sa1b2S, so a changed key, value or secret changes the digest.
    QString text = secret;
    for (const auto& [key, value] : pairs)
        text += key + value;
    text += secret;
    // toHex gives lower-case digits, so toUpper is needed to get the upper-case form. The 16 bytes
    // of an MD5 digest make 32 characters.
    return QString::fromLatin1(
        QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Md5).toHex().toUpper());
}

// The gateway's time: Beijing time, `offsetSecs` from now.
QString beijingTime(qint64 offsetSecs = 0) {
    // Starting from UTC makes the result independent of the machine's time zone: 02:00:00 UTC is
    // written as 10:00:00. The text carries no zone, so a clock reading from another zone looks
    // like a wrong time to the gateway.
    return QDateTime::currentDateTimeUtc()
        .addSecs(offsetSecs)
        .toOffsetFromUtc(8 * 3600)
        .toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

// Puts the common parameters before the call's own ones; the order is free because the signature
// and the body both sort. The timestamp is taken here, so the pairs have to be sent within
// minutes: protocolChecks accepts 9 minutes and refuses 11. There is no sign pair in the list,
// because body adds it.
Pairs callPairs(const QString& method, const Pairs& own, const QString& appKey = AppKey) {
    Pairs pairs{{QStringLiteral("method"), method},
                {QStringLiteral("app_key"), appKey},
                {QStringLiteral("format"), QStringLiteral("xml")},
                {QStringLiteral("sign_method"), QStringLiteral("md5")},
                {QStringLiteral("timestamp"), beijingTime()},
                {QStringLiteral("v"), QStringLiteral("2.0")}};
    return pairs + own;
}

// The pairs with `key` set to `value`, or left out when `value` is null.
Pairs withPair(Pairs pairs, const QString& key, const QString& value) {
    // Drops every pair with this key and puts the new one at the end. The lost position does no
    // harm, since the pairs are sorted again before they are signed or sent.
    pairs.removeIf([&](const auto& pair) { return pair.first == key; });
    // isNull is tested, not isEmpty: QString() leaves the pair out, while an empty but non-null
    // text sends the key with nothing after it.
    if (!value.isNull())
        pairs.append({key, value});
    return pairs;
}

// The HMAC signatures ("hmac", "hmac-sha256"): keyed with the secret over the sorted pairs alone.
QString handHmac(Pairs pairs, const QString& secret, QCryptographicHash::Algorithm algorithm) {
    // The same byte order as in handSignature, but the secret stays out of the text: the pairs b=2
    // and a=1 give a1b2, and the secret goes in as the HMAC key.
    std::sort(pairs.begin(), pairs.end(),
              [](const auto& a, const auto& b) { return a.first.toUtf8() < b.first.toUtf8(); });
    QString text;
    for (const auto& [key, value] : pairs)
        text += key + value;
    // The digest's length follows the algorithm: 32 hex digits for Md5 and 64 for Sha256.
    return QString::fromLatin1(
        QMessageAuthenticationCode::hash(text.toUtf8(), secret.toUtf8(), algorithm).toHex().toUpper());
}

// The body the program posts: sorted pairs joined raw (not percent-encoded), then the signature.
QByteArray body(Pairs pairs, const QString& sign) {
    // Uses the same order as the signature text, so the body shows the pairs as they were signed.
    std::sort(pairs.begin(), pairs.end(),
              [](const auto& a, const auto& b) { return a.first.toUtf8() < b.first.toUtf8(); });
    QStringList lines;
    // Raw joining means a value must not hold an &, which would start a new pair. An = inside a
    // value is allowed, as the signature row with A=B shows.
    for (const auto& [key, value] : pairs)
        lines.append(key + u'=' + value);
    // The signature comes last and is not one of the signed pairs. An empty sign would still send
    // "&sign=", so the test for an absent signature builds its form with encodedForm instead.
    return (lines.join(u'&') + QStringLiteral("&sign=") + sign).toUtf8();
}

QByteArray signedBody(const QString& method, const Pairs& own, const QString& secret = Secret) {
    // One list serves both the signature and the body. Two calls of callPairs could fall on either
    // side of a second, and the signed timestamp would then differ from the one sent.
    const Pairs pairs = callPairs(method, own);
    return body(pairs, handSignature(pairs, secret));
}

// What is left of a reply once it has been read. The values are copied out, so an Answer stays
// valid after Client::wait has given the reply up for deletion.
struct Answer {
    QNetworkReply::NetworkError error = QNetworkReply::NoError;
    QByteArray body;
    // 0 when the exchange brought no HTTP status, because an absent attribute converts to 0.
    int status = 0;
    QByteArray contentType;
    qint64 declaredLength = -1; // Content-Length, -1 when absent
};

// Makes Qt's asynchronous requests usable line by line. start and send return a reply in flight,
// and wait runs an event loop until it ends and turns it into an Answer; post, get and control are
// the two steps together. A test that needs a request to stay open, such as the stall test, calls
// start and wait apart.
class Client {
public:
    // Requests go straight to the loopback address. A proxy configured on the machine would
    // otherwise stand between the tests and the sandbox.
    Client() { manager.setProxy(QNetworkProxy::NoProxy); }

    // Returns before the answer is there. The reply has to be passed to wait later, which reads it
    // and releases it.
    QNetworkReply* start(const QString& url, const QByteArray& data, int timeoutMs = 10000) {
        return send("POST", QUrl(url), data, "application/x-www-form-urlencoded", timeoutMs);
    }

    // Sends any verb, with or without a body. The URL is used as the caller built it, so encoding
    // is the caller's matter.
    QNetworkReply* send(const QByteArray& verb, const QUrl& url, const QByteArray& data = {},
                        const QByteArray& contentType = {}, int timeoutMs = 10000) {
        // The header is set only when a type is given, so a plain GET carries no Content-Type.
        QNetworkRequest request(url);
        if (!contentType.isEmpty())
            request.setHeader(QNetworkRequest::ContentTypeHeader, contentType);
        // Ends the transfer when no bytes move for this long; the reply then finishes with an
        // error. The stall test relies on it to end its held request after 1500 ms.
        request.setTransferTimeout(timeoutMs);
        // sendCustomRequest takes the verb as text, which lets one method serve the form posts,
        // the GETs and the control calls.
        return manager.sendCustomRequest(request, verb, data);
    }

    // Turns a reply into an Answer and schedules its deletion, so the reply must not be used
    // afterwards. Being static, it takes replies of any Client.
    static Answer wait(QNetworkReply* reply) {
        // A reply that has already finished will not emit finished again, so the loop would run
        // its full 20 seconds for nothing without this test.
        if (!reply->isFinished()) {
            QEventLoop loop;
            QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
            // A limit beyond the default transfer time-out of 10 seconds, so a silent server is
            // normally ended by that one first. The loop is the timer's context object: once it
            // goes out of scope, a timer still pending does nothing.
            QTimer::singleShot(20000, &loop, &QEventLoop::quit);
            loop.exec();
        }
        // Kept as a QVariant so that an absent header becomes -1 and can be told from a declared
        // length of 0.
        const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
        // The body is read only while the reply is open; a closed one yields an empty body.
        // Whatever arrived before an error is kept, which the tests of cut transfers need.
        Answer answer{reply->error(), reply->isOpen() ? reply->readAll() : QByteArray(),
                      reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(),
                      reply->rawHeader("Content-Type"), length.isValid() ? length.toLongLong() : -1};
        // The reply is removed when control returns to an event loop. By now the answer holds its
        // own copies of the body and the headers.
        reply->deleteLater();
        return answer;
    }

    // Blocks until the answer is in, yet the event loop keeps turning meanwhile.
    Answer post(const QString& url, const QByteArray& data, int timeoutMs = 10000) {
        return wait(start(url, data, timeoutMs));
    }

    // `url` as written: "+" and raw UTF-8 in the query reach the server unchanged.
    Answer get(const QByteArray& url) { return wait(send("GET", QUrl::fromEncoded(url))); }

    // A control request; its JSON answer, or an empty object when it was refused.
    QJsonObject control(const SandboxProcess& sandbox, const QByteArray& verb, const QString& path,
                        const QJsonObject& body = {}) {
        // An empty object sends no body at all instead of "{}".
        const Answer answer =
            wait(send(verb, QUrl(sandbox.rootUrl() + path),
                      body.isEmpty() ? QByteArray() : QJsonDocument(body).toJson(), "application/json"));
        // An HTTP error status counts as a network error here, so a refused control request gives
        // an empty object. armFault tells acceptance from refusal by this alone.
        return answer.error == QNetworkReply::NoError ? QJsonDocument::fromJson(answer.body).object()
                                                      : QJsonObject();
    }

private:
    // Owns the replies it starts, so a Client has to outlive any request still in flight.
    QNetworkAccessManager manager;
};

// Finds the first element of this name at any depth, in document order: for an answer with two
// items, "title" is the first item's. An absent element gives an empty text, and so does XML that
// breaks before it, because a parse error also ends the loop.
QString firstText(const QByteArray& xml, const QString& element) {
    QXmlStreamReader reader(xml);
    while (!reader.atEnd()) {
        if (reader.readNext() == QXmlStreamReader::StartElement && reader.name() == element)
            return reader.readElementText();
    }
    return {};
}

// 0 means that no error_response is there, or that its code is not a number. A page of HTML gives
// 0 too, so the tests check some text of the answer besides the code.
int errorCode(const QByteArray& xml) {
    return xml.contains("<error_response>") ? firstText(xml, QStringLiteral("code")).toInt() : 0;
}

// The names of the child elements of every <tag> element, in document order.
QList<QStringList> childrenOf(const QByteArray& xml, const QString& tag) {
    // One entry for each <tag>, even for one without children, so the size of the result is the
    // number of such elements.
    QList<QStringList> result;
    QXmlStreamReader reader(xml);
    // depth counts the open elements including the current one; tagDepth is the depth of the <tag>
    // being read, or -1 outside of one.
    int depth = 0, tagDepth = -1;
    while (!reader.atEnd()) {
        reader.readNext();
        if (reader.isStartElement()) {
            ++depth;
            // Takes direct children only. If an item opens at depth 3, its skus element at depth 4
            // is listed, while the sku elements at depth 5 are not.
            if (depth == tagDepth + 1 && tagDepth >= 0)
                result.last().append(reader.name().toString());
            // Comes after the child test, so that a <tag> starts its own list instead of being
            // entered in it.
            if (reader.name() == tag) {
                result.append(QStringList());
                tagDepth = depth;
            }
        } else if (reader.isEndElement()) {
            // The comparison needs the depth of the element being closed, so it stands before the
            // decrement.
            if (depth == tagDepth)
                tagDepth = -1;
            --depth;
        }
    }
    return result;
}

// Pairs as a form text, every value percent-encoded (fit for a query string too).
QByteArray encodedForm(const Pairs& pairs) {
    QByteArrayList parts;
    // A space becomes %20 and an & becomes %26, so any value fits into a request line. The keys go
    // in as they are, and the pairs keep their list order; the caller adds the signature, which is
    // computed over the unencoded values.
    for (const auto& [key, value] : pairs)
        parts.append(key.toUtf8() + '=' + value.toUtf8().toPercentEncoding());
    return parts.join('&');
}

// Everything the server sends on `socket` until it closes the connection (at most `ms` waited).
QByteArray readUntilClosed(QTcpSocket& socket, int ms = 10000) {
    QByteArray received;
    QElapsedTimer timer;
    timer.start();
    // Waits in steps of 200 ms so that the time limit is checked between them. waitForReadyRead
    // also drives the socket itself, which matters because no event loop runs here.
    while (socket.state() == QAbstractSocket::ConnectedState && timer.elapsed() < ms) {
        socket.waitForReadyRead(200);
        received += socket.readAll();
    }
    // Picks up what was buffered before the first check: if the server has already closed the
    // connection, the loop body does not run at all.
    return received + socket.readAll();
}

// One request over a connection of its own, written as given; everything the server sent until
// it closed the connection.
QByteArray rawExchange(quint16 port, const QByteArray& request) {
    // A plain socket shows the bytes exactly as the server sent them and sends the request once,
    // which a network manager does not promise for a connection that breaks.
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, port);
    // This text stands in for an answer. parseRaw reads status 0 from it, and a test that expects
    // no bytes at all fails on it, so a missing connection does not pass for a closed one.
    if (!socket.waitForConnected(5000))
        return "not connected";
    socket.write(request);
    socket.waitForBytesWritten(5000);
    // Returns as soon as the server closes the connection. The request should therefore ask for
    // "Connection: close" or meet a fault that closes; otherwise the reading lasts its full 10
    // seconds.
    return readUntilClosed(socket);
}

// A raw HTTP answer taken apart: the status, the headers (names in lower case) and the body as sent.
struct RawAnswer {
    // Stays 0 when no status line was received, for example after a close without a byte.
    int status = 0;
    QMap<QByteArray, QByteArray> headers;
    QByteArray body;
};

// Splits at the first blank line. The body is left as it came over the wire, so its size can be
// compared with Content-Length even for a transfer that was cut.
RawAnswer parseRaw(const QByteArray& received) {
    RawAnswer answer;
    const qsizetype end = received.indexOf("\r\n\r\n");
    const QList<QByteArray> lines = received.left(end).split('\n');
    // The code is the second word of the status line: "HTTP/1.1 200 OK" gives 200. value() returns
    // an empty entry instead of failing when there is nothing to split.
    answer.status = lines.value(0).split(' ').value(1).toInt();
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const qsizetype colon = lines[i].indexOf(':');
        // Splitting at the line feed leaves a carriage return on each line, which trimmed removes.
        // Only the first colon separates, so a value may hold more of them; a repeated header
        // keeps its last value.
        answer.headers.insert(lines[i].left(colon).trimmed().toLower(), lines[i].mid(colon + 1).trimmed());
    }
    // The 4 skips the two line ends that close the headers. Without them there is no body to speak
    // of.
    answer.body = end < 0 ? QByteArray() : received.mid(end + 4);
    return answer;
}

// For requests without a body. "Connection: close" makes the server end the connection after its
// answer, which is what rawExchange waits for. The target has to be encoded already.
QByteArray rawRequest(const QByteArray& verb, const QByteArray& target) {
    return verb + ' ' + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n";
}

// Bytes of every value, the line ends and NULs a text reading would trip over among them.
QByteArray binaryBytes(qsizetype size) {
    // The array is left uninitialized because the loop writes each of its bytes.
    QByteArray bytes(size, Qt::Uninitialized);
    // The starting value must not be 0, from which the shifts and XORs below would yield nothing
    // but zeros. Being fixed, it gives the same bytes on every run, so a failed comparison can be
    // repeated.
    quint32 x = 2463534242u;
    for (qsizetype i = 0; i < size; ++i) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        // Keeps the lowest 8 bits of each step.
        bytes[i] = char(x);
    }
    return bytes;
}

// True only when all the bytes were taken. Truncate keeps the tail of a longer earlier content
// from surviving, and the file is closed when the function returns, so the sandbox can read it
// right after.
bool writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

// A file that cannot be opened, that is not JSON or that holds no object gives an empty object;
// callers that depend on the content check for a key.
QJsonObject readJsonFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QJsonDocument::fromJson(file.readAll()).object() : QJsonObject();
}

// The vendor's addresses hang off the sandbox's root URL, beside the gateway. The first two answer
// with texts; the version, program and signature paths answer with files of the update folder.
const QString AllowancePath = QStringLiteral("/OrvelloPDR/getflow.asp");
const QString NoticePath = QStringLiteral("/ORVTIPS.asp");
const QString VersionPath = QStringLiteral("/Orvello/versioninfo.asp");
const QString ProgramPath = QStringLiteral("/Orvello/Orvello");
const QString SignaturePath = QStringLiteral("/Orvello/Orvello.sig");
// Has to stay equal to the notice in the demo catalogue's vendor block, since the tests compare
// the sandbox's answer with it word for word.
const QString DemoNotice =
    QStringLiteral("岚雀淘宝库存同步助手提醒：同步前请先下载目标店铺的宝贝，剩余次数不足时请联系客服续费。");

// The gateway's envelope of an answer: the root element's children in order, and the comment
// written after the root.
struct Envelope {
    QString root;
    QStringList children;
    QString commentAfterRoot;
};

// One pass over the document, with depth as the number of elements open around the current one: 0
// for the root and 1 for its children. Deeper elements only move the counter.
Envelope envelopeOf(const QByteArray& xml) {
    Envelope envelope;
    QXmlStreamReader reader(xml);
    int depth = 0;
    bool rootClosed = false;
    while (!reader.atEnd()) {
        reader.readNext();
        if (reader.isStartElement()) {
            if (depth == 0)
                envelope.root = reader.name().toString();
            else if (depth == 1)
                envelope.children.append(reader.name().toString());
            // Raised after the tests above, so they see the depth the element was opened at.
            ++depth;
        } else if (reader.isEndElement()) {
            // The root is closed when the count returns to 0. Comments before or inside the root
            // are thus not taken for the gateway's closing one.
            if (--depth == 0)
                rootClosed = true;
        } else if (reader.isComment() && rootClosed) {
            envelope.commentAfterRoot = reader.text().toString();
        }
    }
    return envelope;
}

// -1 for an unknown SKU, which cannot be confused with a SKU that is sold out.
int skuQuantity(const QJsonObject& item, const QString& skuId) {
    for (const QJsonValue& sku : item.value(QStringLiteral("skus")).toArray()) {
        if (sku[QStringLiteral("sku_id")].toString() == skuId)
            return sku[QStringLiteral("quantity")].toInt();
    }
    return -1;
}

// The total an item's num must show after a stock write on one of its SKUs; 0 for an item without
// SKUs.
int skuSum(const QJsonObject& item) {
    int sum = 0;
    for (const QJsonValue& sku : item.value(QStringLiteral("skus")).toArray())
        sum += sku[QStringLiteral("quantity")].toInt();
    return sum;
}

} // namespace

// One sandbox process serves the whole class. initTestCase starts it, and init resets it before
// each test, so a test may change stock, arm faults or set limits without undoing them. What a
// reset does not take back, a test restores itself with a scope guard, as for a loaded catalogue,
// or init clears it, as for the update folder. Most tests have the same shape: read the state over
// the control interface, make one signed call, then compare the answer, the state and the request
// log.
class SandboxTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    // A slot ending in _data fills the table for the slot of the same name, which Qt Test then
    // runs once per row, with init before each run.
    void signature_data();
    void signature();
    void signatureAgreesWithMd5sum();
    void relayNeedsItsSuffixOutsideTheSignature();
    void listGetAnswersOnlyTheRequestedFields();
    void listGetTakesAtMostTwentyIds_data();
    void listGetTakesAtMostTwentyIds();
    void onsaleAndInventoryPages();
    void quantityUpdate_data();
    void quantityUpdate();
    void skusQuantityUpdate_data();
    void skusQuantityUpdate();
    void callLimitBansTheAppKey();
    void sessionsExpireAfterCalls();
    void refusals_data();
    void refusals();
    void itemPriceStaysWithinSkuPrices();
    void listingAndDelisting();
    void protocolChecks_data();
    void protocolChecks();
    void onlyPostAndGetAreServed_data();
    void onlyPostAndGetAreServed();
    void answersCarryTheGatewayEnvelope_data();
    void answersCarryTheGatewayEnvelope();
    void expiredSessionIsRefused();
    void faults_data();
    void faults();
    void applyThenCloseRunsTheCallAndSendsNothing();
    void stallHoldsOneCallWithoutBlockingOthers();
    void resetRestoresTheCatalogue();
    void stateFileKeepsTheShopAcrossRuns();
    void allowancePerAccount_data();
    void allowancePerAccount();
    void notice_data();
    void notice();
    void builtInTextsWithoutAVendorBlock();
    void vendorBlockIsChecked_data();
    void vendorBlockIsChecked();
    void vendorRequestsAreLoggedUntilReset();
    void updateFiles_data();
    void updateFiles();
    void updateFilesAreReadOnEveryRequest();
    void updateFolderFromTheCommandLine();
    void vendorFaults_data();
    void vendorFaults();
    void faultsOnVendorPathsAreChecked_data();
    void faultsOnVendorPathsAreChecked();
    void truncateSendsTheFullLengthAndPartOfTheBody_data();
    void truncateSendsTheFullLengthAndPartOfTheBody();
    void truncateOnAnApiCallRunsIt();
    void apiFaultsLeaveVendorRequestsAlone();
    void vendorStall_data();
    void vendorStall();

private:
    // Signs with the default key and secret and posts to the gateway, not to the relay. `on` sends
    // the call to another sandbox process, which the state file test needs.
    Answer call(const QString& method, const Pairs& own, const SandboxProcess* on = nullptr) {
        return client.post((on ? on : &sandbox)->gatewayUrl(), signedBody(method, own));
    }
    // Type 2 adds to the stock: 10 in stock and an amount of 1 make 11. Because each call that
    // runs leaves its mark, the tests use it to count how often a call took effect. It sends no
    // sku_id, so the item must have no SKUs.
    Answer addStock(const QString& numIid, int amount, const SandboxProcess* on = nullptr) {
        return call(QStringLiteral("taobao.item.quantity.update"),
                    {{QStringLiteral("session"), SellerSession},
                     {QStringLiteral("num_iid"), numIid},
                     {QStringLiteral("quantity"), QString::number(amount)},
                     {QStringLiteral("type"), QStringLiteral("2")}},
                    on);
    }

    QJsonObject control(const QByteArray& verb, const QString& path, const QJsonObject& body = {}) {
        return client.control(sandbox, verb, path, body);
    }
    // Posts the fault object as it stands, which allows the `path` of a vendor request. False
    // means that the sandbox refused it.
    bool armFault(const QJsonObject& fault) {
        return !control("POST", QStringLiteral("/control/fault"), fault).isEmpty();
    }
    QJsonArray vendorRequests() { return sandbox.vendor()[QStringLiteral("requests")].toArray(); }
    // The result goes to Client::get, which does not encode, so a query added to it has to be
    // percent-encoded by the caller.
    QByteArray vendorUrl(const QString& path) const { return (sandbox.rootUrl() + path).toUtf8(); }

    // Declared before the client, so it is destroyed after it: the client's connections are gone
    // before the process ends.
    SandboxProcess sandbox;
    Client client;
};

// If the sandbox does not start, Qt Test runs none of the test functions instead of letting each
// fail by itself.
void SandboxTest::initTestCase() {
    QVERIFY2(sandbox.start(), qPrintable(sandbox.errorString()));
}

// Runs before every data row as well, so rows cannot influence one another. The \"no folder\" row
// of updateFiles depends on the folder being cleared here.
void SandboxTest::init() {
    QVERIFY2(sandbox.reset(), qPrintable(sandbox.errorString()));
    QVERIFY(sandbox.setUpdateFolder(QString())); // a reset keeps the folder
}

// `code` is the error code expected, with 0 for a call that runs. `signWith` is the secret used by
// the client, which need not be the one that belongs to `appKey`.
void SandboxTest::signature_data() {
    QTest::addColumn<QString>("method");
    QTest::addColumn<Pairs>("own");
    QTest::addColumn<QString>("appKey");
    QTest::addColumn<QString>("signWith");
    QTest::addColumn<bool>("changeAfterSigning");
    QTest::addColumn<int>("code");

    const QString list = QStringLiteral("taobao.items.list.get");
    const QString onsale = QStringLiteral("taobao.items.onsale.get");
    const Pairs ids{{QStringLiteral("num_iids"), SupplierSkuItem},
                    {QStringLiteral("fields"), QStringLiteral("title")}};
    // A search over the seller's items on sale, used for values that are delicate in a raw body.
    auto search = [](const QString& q) {
        return Pairs{{QStringLiteral("session"), SellerSession},
                     {QStringLiteral("fields"), QStringLiteral("num_iid,title")},
                     {QStringLiteral("q"), q}};
    };
    // The plain case against which the refused rows differ in one point each: the secret, the
    // pairs or the app key.
    QTest::newRow("accepted") << list << ids << AppKey << Secret << false << 0;
    QTest::newRow("second built-in pair") << list << ids << QStringLiteral("47390624")
                                          << QStringLiteral("c83e1f9a04b76d25e9a1c0f47b3d2e68") << false << 0;
    // The value goes into the digest and into the body as the same UTF-8 bytes, with no
    // percent-encoding on either side.
    QTest::newRow("chinese value, raw UTF-8")
        << onsale << search(QStringLiteral("碎花")) << AppKey << Secret << false << 0;
    // The body holds q=A=B, which must be split at its first =. Split at the last one, the signed
    // text would read q=AB instead of qA=B, and the call would be refused with 25.
    QTest::newRow("value containing =")
        << onsale << search(QStringLiteral("A=B")) << AppKey << Secret << false << 0;
    // The secret is a valid one, but it belongs to the other built-in key, so the gateway has to
    // look the secret up by app key.
    QTest::newRow("other secret") << list << ids << AppKey
                                  << QStringLiteral("c83e1f9a04b76d25e9a1c0f47b3d2e68") << false << 25;
    QTest::newRow("value changed after signing") << list << ids << AppKey << Secret << true << 25;
    // An unknown key has its own code 29, which comes instead of the 25 for a wrong signature.
    QTest::newRow("unknown app key") << list << ids << QStringLiteral("11112222") << Secret << false << 29;
}

void SandboxTest::signature() {
    QFETCH(QString, method);
    QFETCH(Pairs, own);
    QFETCH(QString, appKey);
    QFETCH(QString, signWith);
    QFETCH(bool, changeAfterSigning);
    QFETCH(int, code);

    // The signature is taken before the optional change, so the added page_no reaches the gateway
    // without being covered by it.
    Pairs pairs = callPairs(method, own, appKey);
    const QString sign = handSignature(pairs, signWith);
    if (changeAfterSigning)
        pairs.append({QStringLiteral("page_no"), QStringLiteral("2")});
    const Answer answer = client.post(sandbox.gatewayUrl(), body(pairs, sign));
    // A refused call is still a successful HTTP exchange; the refusal is in the XML.
    QCOMPARE(answer.error, QNetworkReply::NoError);
    QCOMPARE(errorCode(answer.body), code);
    if (code == 25)
        QCOMPARE(firstText(answer.body, QStringLiteral("msg")), QStringLiteral("Invalid signature"));
    if (code == 29) {
        QCOMPARE(firstText(answer.body, QStringLiteral("msg")), QStringLiteral("Invalid app Key"));
        QCOMPARE(firstText(answer.body, QStringLiteral("sub_code")), QStringLiteral("isv.appkey-not-exists"));
    }
    // The log holds what the sandbox itself decided. An unknown app key counts as a signature that
    // is not in order, too.
    QCOMPARE(sandbox.calls().last()[QStringLiteral("signatureOk")].toBool(), code == 0);
}

// The digest below was taken with `printf '%s' <text> | md5sum` over the same text.
void SandboxTest::signatureAgreesWithMd5sum() {
    // Checks handSignature against a digest made by another tool. Otherwise an error shared by the
    // client's and the sandbox's arithmetic could go unnoticed.
    const Pairs pairs = callPairs(QStringLiteral("taobao.items.onsale.get"),
                                  {{QStringLiteral("fields"), QStringLiteral("num_iid,title")},
                                   {QStringLiteral("q"), QStringLiteral("碎花")},
                                   {QStringLiteral("page_no"), QStringLiteral("1")},
                                   {QStringLiteral("page_size"), QStringLiteral("200")},
                                   {QStringLiteral("session"), SellerSession}});
    // The timestamp is replaced with a fixed one, since a digest over the current time could not
    // be written down.
    const Pairs recorded =
        withPair(pairs, QStringLiteral("timestamp"), QStringLiteral("2024-09-17 10:00:00"));
    // Tied to the pairs, the session and the secret above; a change to one of them calls for a new
    // digest.
    QCOMPARE(handSignature(recorded, Secret), QStringLiteral("53A6341A4BDC50FF9536ED0B3E0961E4"));

    // The same call now: the gateway refuses a timestamp that is not current.
    const QString sign = handSignature(pairs, Secret);
    // Sends `pairs` with the current timestamp, not `recorded`, whose time is long outside the
    // accepted window.
    const Answer answer = client.post(sandbox.gatewayUrl(), body(pairs, sign));
    QCOMPARE(errorCode(answer.body), 0);
    QCOMPARE(firstText(answer.body, QStringLiteral("total_results")), QStringLiteral("1"));
    QCOMPARE(firstText(answer.body, QStringLiteral("title")), QStringLiteral("法式碎花长袖连衣裙女收腰"));
}

void SandboxTest::relayNeedsItsSuffixOutsideTheSignature() {
    // Signed before the suffix exists, as the suffix is not part of what the signature covers.
    const QByteArray signedPart = signedBody(
        QStringLiteral("taobao.items.list.get"),
        {{QStringLiteral("num_iids"), SupplierSkuItem}, {QStringLiteral("fields"), QStringLiteral("title")}});
    // "小鹿家的衣橱" encoded byte by byte, as the program encodes the member name.
    const QByteArray suffix =
        "&codeid=%E5%B0%8F%E9%B9%BF%E5%AE%B6%E7%9A%84%E8%A1%A3%E6%A9%B1&vxversion=3.7.1.7";

    // The signature is right here; what is missing is the relay's own parameter, so the code is 40
    // and the message names it.
    const Answer bare = client.post(sandbox.relayUrl(), signedPart);
    QCOMPARE(errorCode(bare.body), 40);
    QVERIFY(firstText(bare.body, QStringLiteral("msg")).contains(QStringLiteral("codeid")));

    // The very same signed bytes with the suffix added now pass, so the relay has to leave the two
    // extra pairs out when it checks the signature.
    const Answer relayed = client.post(sandbox.relayUrl(), signedPart + suffix);
    QCOMPARE(errorCode(relayed.body), 0);
    QCOMPARE(firstText(relayed.body, QStringLiteral("title")),
             QStringLiteral("【\"暖冬\"特惠】加绒加厚打底衫,女士高领修身上衣"));
    // The log shows the call as relayed and the member name decoded back from its percent-encoded
    // bytes.
    const QJsonObject logged = sandbox.calls().last().toObject();
    QVERIFY(logged[QStringLiteral("relay")].toBool());
    QVERIFY(logged[QStringLiteral("signatureOk")].toBool());
    QCOMPARE(logged[QStringLiteral("params")][QStringLiteral("codeid")].toString(),
             QStringLiteral("小鹿家的衣橱"));

    // The gateway itself knows no suffix: there the two extra pairs break the signature.
    QCOMPARE(errorCode(client.post(sandbox.gatewayUrl(), signedPart + suffix).body), 25);
}

void SandboxTest::listGetAnswersOnlyTheRequestedFields() {
    // Asks for three ids: an item with SKUs, one without, and an id the shop does not have.
    const Answer answer =
        call(QStringLiteral("taobao.items.list.get"),
             {{QStringLiteral("num_iids"), SupplierSkuItem + u',' + SupplierPlainItem + QStringLiteral(",1")},
              {QStringLiteral("fields"), QStringLiteral("num_iid,title,sku.sku_id")}});
    QCOMPARE(errorCode(answer.body), 0);
    const QList<QStringList> items = childrenOf(answer.body, QStringLiteral("item"));
    QCOMPARE(items.size(), 2); // the unknown id is left out
    // The title follows the SKU list, as on the platform.
    QCOMPARE(items[0],
             (QStringList{QStringLiteral("num_iid"), QStringLiteral("skus"), QStringLiteral("title")}));
    // An item without SKUs has no skus element at all, although a SKU field was requested.
    QCOMPARE(items[1], (QStringList{QStringLiteral("num_iid"), QStringLiteral("title")}));
    const QList<QStringList> skus = childrenOf(answer.body, QStringLiteral("sku"));
    // Counted against the sandbox's own state, so every SKU must be in the answer. The loop below
    // then checks that each carries the one requested field and nothing else.
    QCOMPARE(skus.size(), sandbox.item(SupplierSkuItem)[QStringLiteral("skus")].toArray().size());
    for (const QStringList& sku : skus)
        QCOMPARE(sku, QStringList{QStringLiteral("sku_id")});
    // Quotes and commas survive the XML.
    QCOMPARE(firstText(answer.body, QStringLiteral("title")),
             sandbox.item(SupplierSkuItem)[QStringLiteral("title")].toString());
}

void SandboxTest::listGetTakesAtMostTwentyIds_data() {
    QTest::addColumn<int>("ids");
    QTest::addColumn<int>("code");
    // Sits on both sides of the limit: twenty ids are answered, and one more refuses the whole
    // call with 41.
    QTest::newRow("20") << 20 << 0;
    QTest::newRow("21") << 21 << 41;
}

void SandboxTest::listGetTakesAtMostTwentyIds() {
    QFETCH(int, ids);
    QFETCH(int, code);
    // One real id, filled up with unknown ones: for 21 ids the loop adds 1001 to 1020. Unknown ids
    // are left out without an error, so the number of ids alone decides the code.
    QStringList list{SupplierSkuItem};
    for (int i = 1; i < ids; ++i)
        list.append(QString::number(1000 + i));
    const Answer answer = call(QStringLiteral("taobao.items.list.get"),
                               {{QStringLiteral("num_iids"), list.join(u',')},
                                {QStringLiteral("fields"), QStringLiteral("num_iid")}});
    QCOMPARE(errorCode(answer.body), code);
}

void SandboxTest::onsaleAndInventoryPages() {
    // The expected totals are counted from the state. Any status other than onsale counts as being
    // in the warehouse.
    int onsale = 0, instock = 0;
    for (const QJsonValue& shop : sandbox.state()[QStringLiteral("shops")].toArray()) {
        if (shop[QStringLiteral("nick")].toString() != QStringLiteral("小鹿家的衣橱"))
            continue;
        for (const QJsonValue& item : shop[QStringLiteral("items")].toArray())
            ++(item[QStringLiteral("approve_status")].toString() == QStringLiteral("onsale") ? onsale
                                                                                             : instock);
    }
    // The page check below needs a third page of 10 that is neither empty nor full to overflowing,
    // which holds for 21 to 30 items on sale.
    QVERIFY(onsale > 20 && instock > 0);
    auto page = [&](const QString& method, int no, int size) {
        return call(method, {{QStringLiteral("session"), SellerSession},
                             {QStringLiteral("fields"), QStringLiteral("num_iid,approve_status")},
                             {QStringLiteral("page_no"), QString::number(no)},
                             {QStringLiteral("page_size"), QString::number(size)}})
            .body;
    };
    // With 27 items on sale, for example, pages 1 and 2 hold 20 and this one holds the remaining
    // 7, while total_results still says 27.
    const QByteArray last = page(QStringLiteral("taobao.items.onsale.get"), 3, 10);
    QCOMPARE(firstText(last, QStringLiteral("total_results")).toInt(), onsale);
    QCOMPARE(childrenOf(last, QStringLiteral("item")).size(), onsale - 20);
    // A page size of 200 is accepted and takes in the whole warehouse at once; 201 is refused with
    // 41 at the end of this test.
    const QByteArray warehouse = page(QStringLiteral("taobao.items.inventory.get"), 1, 200);
    QCOMPARE(childrenOf(warehouse, QStringLiteral("item")).size(), instock);
    QVERIFY(!warehouse.contains("<approve_status>onsale"));
    QCOMPARE(errorCode(page(QStringLiteral("taobao.items.onsale.get"), 1, 201)), 41);
}

// Type 1 sets the stock and type 2 adds to it. Each is tried within the allowed range and below
// zero.
void SandboxTest::quantityUpdate_data() {
    QTest::addColumn<bool>("onSku");
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("quantity"); // with type 2 and `belowZero`, the amount past the current stock
    QTest::addColumn<bool>("belowZero");
    QTest::newRow("full, SKU") << true << 1 << 7 << false;
    QTest::newRow("incremental, SKU") << true << 2 << 3 << false;
    QTest::newRow("incremental, SKU, negative") << true << 2 << -1 << false;
    QTest::newRow("incremental below zero, SKU") << true << 2 << 1 << true;
    QTest::newRow("full below zero, SKU") << true << 1 << -1 << true;
    QTest::newRow("full, no SKUs") << false << 1 << 12 << false;
    QTest::newRow("incremental below zero, no SKUs") << false << 2 << 1 << true;
}

void SandboxTest::quantityUpdate() {
    QFETCH(bool, onSku);
    QFETCH(int, type);
    QFETCH(int, quantity);
    QFETCH(bool, belowZero);

    const QString numIid = onSku ? SellerSkuItem : SellerPlainItem;
    const QJsonObject before = sandbox.item(numIid);
    // The third SKU has stock to take away from.
    const QString skuId =
        onSku ? before[QStringLiteral("skus")][2][QStringLiteral("sku_id")].toString() : QString();
    const int current = onSku ? skuQuantity(before, skuId) : before[QStringLiteral("num")].toInt();
    // Needed by the row that takes 1 away: from a stock of 0 it would turn into the refused case.
    QVERIFY(current > 0);
    // For an increment the amount is built from the stock: with 5 in stock and a quantity of 1, -6
    // is sent, which would end at -1. For type 1 the negative quantity goes out as it stands.
    const int sent = belowZero && type == 2 ? -(current + quantity) : quantity;

    Pairs own{{QStringLiteral("session"), SellerSession},
              {QStringLiteral("num_iid"), numIid},
              {QStringLiteral("quantity"), QString::number(sent)},
              {QStringLiteral("type"), QString::number(type)}};
    // An item with SKUs needs the sku_id; without it the call is refused with code 50, as
    // refusals_data shows.
    if (onSku)
        own.append({QStringLiteral("sku_id"), skuId});
    const Answer answer = call(QStringLiteral("taobao.item.quantity.update"), own);
    const QJsonObject after = sandbox.item(numIid);

    if (belowZero) {
        QVERIFY(errorCode(answer.body) != 0);
        // isp. marks errors on the platform's side, like the one the isp fault gives. A quantity
        // below zero is the caller's error and must not look like one of those.
        QVERIFY(!answer.body.contains("isp."));
        // Compares the whole item, so a refused write may not touch the other SKUs or the total
        // either.
        QCOMPARE(after, before);
        return;
    }
    QCOMPARE(errorCode(answer.body), 0);
    // With 5 in stock, type 1 and 7 give 7, while type 2 and 3 give 8.
    const int expected = type == 1 ? sent : current + sent;
    QCOMPARE(onSku ? skuQuantity(after, skuId) : after[QStringLiteral("num")].toInt(), expected);
    // A write on one SKU must carry through to the item's own num.
    if (onSku)
        QCOMPARE(after[QStringLiteral("num")].toInt(), skuSum(after));
    QCOMPARE(firstText(answer.body, QStringLiteral("num_iid")), numIid);
    // The answer reports the item's total, even when the call changed a single SKU.
    QCOMPARE(firstText(answer.body, QStringLiteral("num")).toInt(), after[QStringLiteral("num")].toInt());
}

void SandboxTest::skusQuantityUpdate_data() {
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("list"); // "#N" stands for the item's N-th SKU id
    QTest::addColumn<QString>("refusal"); // empty: the call runs
    // The first three SKUs afterwards: "=N" set to N, "+N" N added, "" as before.
    QTest::addColumn<QStringList>("after");
    QTest::newRow("full, two SKUs") << 1 << "#0:4;#1:0" << "" << QStringList{"=4", "=0", ""};
    // Here an increment that goes past zero stops at 0. taobao.item.quantity.update refuses the
    // same thing, so a client cannot treat the two methods alike.
    QTest::newRow("incremental, floor at 0") << 2 << "#0:2;#2:-100000" << "" << QStringList{"+2", "", "=0"};
    // The first entry is valid and still must not be applied, because a later one names an unknown
    // SKU.
    QTest::newRow("unknown SKU refuses the whole call") << 1 << "#0:4;999:1" << "isv.sku-not-exist:999" << QStringList{};
    QTest::newRow("negative full quantity") << 1 << "#0:4;#1:-1" << "isv.item-quantity-invalid" << QStringList{};
    // A SKU named twice refuses the call; neither the first nor the last value wins.
    QTest::newRow("a SKU twice") << 1 << "#0:4;#0:5" << "isv.invalid-parameter" << QStringList{};
    QTest::newRow("more than twenty") << 1 << QStringList(21, "#0:1").join(u';') << "isv.invalid-parameter"
                                      << QStringList{};
}

// taobao.skus.quantity.update: all or nothing, an increment stops at 0, and the answer names every
// SKU of the item with its quantity.
void SandboxTest::skusQuantityUpdate() {
    QFETCH(int, type);
    QFETCH(QString, list);
    QFETCH(QString, refusal);
    QFETCH(QStringList, after);
    const QJsonObject before = sandbox.item(SellerSkuItem);
    const QJsonArray skus = before[QStringLiteral("skus")].toArray();
    QString sent = list;
    // Puts the real ids in place of #0 to #2. replace changes every occurrence, so a row may name
    // the same SKU several times.
    for (int n = 2; n >= 0; --n)
        sent.replace(QStringLiteral("#%1").arg(n), skus[n][QStringLiteral("sku_id")].toString());
    const Answer answer = call(QStringLiteral("taobao.skus.quantity.update"),
                               {{QStringLiteral("session"), SellerSession},
                                {QStringLiteral("num_iid"), SellerSkuItem},
                                {QStringLiteral("skuid_quantities"), sent},
                                {QStringLiteral("type"), QString::number(type)}});
    const QJsonObject now = sandbox.item(SellerSkuItem);
    if (!refusal.isEmpty()) {
        QVERIFY2(QString::fromUtf8(answer.body).contains(refusal), answer.body.constData());
        // Compared with the state before the call, this shows that no entry of a refused list was
        // carried out.
        QCOMPARE(now, before);
        return;
    }
    QCOMPARE(errorCode(answer.body), 0);
    for (int n = 0; n < 3; ++n) {
        const QString id = skus[n][QStringLiteral("sku_id")].toString();
        const int was = skuQuantity(before, id);
        const QString change = after[n];
        // With 6 in stock, an empty text expects 6, "+2" expects 8 and "=4" expects 4.
        const int expected = change.isEmpty()           ? was
                             : change.startsWith(u'+') ? was + change.mid(1).toInt()
                                                       : change.mid(1).toInt();
        // The SKU that the list did not mention is checked too, so a write to the wrong one would
        // show.
        QCOMPARE(skuQuantity(now, id), expected);
        QVERIFY(answer.body.contains(QStringLiteral("<sku><sku_id>%1</sku_id><quantity>%2</quantity><modified>")
                                         .arg(id)
                                         .arg(skuQuantity(now, id))
                                         .toUtf8()));
    }
    // The item's total must follow all the SKUs changed in the one call.
    QCOMPARE(now[QStringLiteral("num")].toInt(), skuSum(now));
}

// Two calls a second at most: the third is refused with code 7 and the seconds of the ban, which
// count down; after the ban calls run again. A reset lifts the limit.
void SandboxTest::callLimitBansTheAppKey() {
    // Two calls a second, then two seconds of ban: small numbers that keep the test short but
    // still let the countdown be seen.
    QVERIFY(sandbox.setLimits({{"callsPerSecond", 2}, {"banSeconds", 2}}));
    // The calls in a braced list run from left to right, so these are the first and second call of
    // the window. All three calls have to fall within one second for the next one to be refused.
    const QList<int> codes{errorCode(addStock(SellerPlainItem, 1).body), errorCode(addStock(SellerPlainItem, 1).body)};
    QCOMPARE(codes, (QList<int>{0, 0}));
    const Answer limited = addStock(SellerPlainItem, 1);
    QCOMPARE(errorCode(limited.body), 7);
    QVERIFY2(limited.body.contains("This ban will last 2 more seconds"), limited.body.constData());
    // 1.1 seconds into a ban of 2 leaves 0.9, which the message rounds up to 1.
    QTest::qWait(1100);
    // A call refused during the ban must not start the ban again; otherwise the message would say
    // 2, and the call after the next wait would be refused as well.
    QVERIFY2(addStock(SellerPlainItem, 1).body.contains("This ban will last 1 more seconds"), "");
    // Brings the total to 2.1 seconds, just past the end of the ban.
    QTest::qWait(1000);
    QCOMPARE(errorCode(addStock(SellerPlainItem, 1).body), 0);
    QVERIFY(sandbox.reset());
    // Four calls in a row are twice what the old limit allowed, so they pass only if the reset has
    // removed it.
    for (int i = 0; i < 4; ++i)
        QCOMPARE(errorCode(addStock(SellerPlainItem, 1).body), 0);
}

// After two more calls with a session, every session is refused as expired; calls without a
// session still run.
void SandboxTest::sessionsExpireAfterCalls() {
    // The setting counts calls that carry a session: the next two run and the third is refused.
    QVERIFY(sandbox.setLimits({{"expireSessionsAfterCalls", 2}}));
    QCOMPARE(errorCode(addStock(SellerPlainItem, 1).body), 0);
    QCOMPARE(errorCode(addStock(SellerPlainItem, 1).body), 0);
    const Answer expired = addStock(SellerPlainItem, 1);
    QCOMPARE(errorCode(expired.body), 27);
    QVERIFY(expired.body.contains("session-expired"));
    // This method does not need a session, and the call carries none, so the expiry does not reach
    // it.
    const Answer open = call(QStringLiteral("taobao.items.list.get"),
                             {{QStringLiteral("num_iids"), SupplierSkuItem}, {QStringLiteral("fields"), QStringLiteral("title")}});
    QCOMPARE(errorCode(open.body), 0);
}

// `text` is a piece of the raw XML. Where it spans msg and sub_code it also fixes their order and
// that nothing stands between them.
void SandboxTest::refusals_data() {
    QTest::addColumn<QString>("method");
    QTest::addColumn<Pairs>("own");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("text");

    const Pairs listing{{QStringLiteral("fields"), QStringLiteral("num_iid")}};
    QTest::newRow("onsale without session")
        << QStringLiteral("taobao.items.onsale.get") << listing << 26
        << QStringLiteral("<msg>Missing session</msg><sub_code>isv.missing-session</sub_code>");
    // The method works without a session, but one that is sent is checked all the same.
    QTest::newRow("unknown session")
        << QStringLiteral("taobao.items.list.get")
        << Pairs{{QStringLiteral("num_iids"), SupplierSkuItem},
                 {QStringLiteral("fields"), QStringLiteral("title")},
                 {QStringLiteral("session"), QStringLiteral("6100nobody")}}
        << 27 << QStringLiteral("<msg>Invalid session</msg><sub_code>invalid-sessionkey</sub_code>");
    // The id exists in the sandbox but in another shop, and for this session that is the same as
    // not existing.
    QTest::newRow("stock of another shop's item")
        << QStringLiteral("taobao.item.quantity.update")
        << Pairs{{QStringLiteral("session"), SellerSession},
                 {QStringLiteral("num_iid"), SupplierPlainItem},
                 {QStringLiteral("quantity"), QStringLiteral("1")}}
        << 530 << QStringLiteral("<msg>Remote service error</msg><sub_code>isv.item-not-exist");
    QTest::newRow("SKU item without sku_id")
        << QStringLiteral("taobao.item.quantity.update")
        << Pairs{{QStringLiteral("session"), SellerSession},
                 {QStringLiteral("num_iid"), SellerSkuItem},
                 {QStringLiteral("quantity"), QStringLiteral("1")}}
        << 50 << QStringLiteral("<msg>Remote service error</msg><sub_code>isv.item-quantity-need-sku");
    // The session is valid here and lacks the right, hence 12 and not the 27 of an unknown
    // session.
    QTest::newRow("price with the login session") << QStringLiteral("taobao.item.price.update")
                                                  << Pairs{{QStringLiteral("session"), SellerSession},
                                                           {QStringLiteral("num_iid"), SellerPlainItem},
                                                           {QStringLiteral("price"), QStringLiteral("80")}}
                                                  << 12 << QStringLiteral("Insufficient session permissions");
}

void SandboxTest::refusals() {
    QFETCH(QString, method);
    QFETCH(Pairs, own);
    QFETCH(int, code);
    QFETCH(QString, text);
    // The whole state is held against the state after the call, so a refusal may leave no trace in
    // any shop.
    const QJsonObject before = sandbox.state();
    const Answer answer = call(method, own);
    QCOMPARE(errorCode(answer.body), code);
    QVERIFY2(QString::fromUtf8(answer.body).contains(text), answer.body.constData());
    QCOMPARE(sandbox.state(), before);
}

void SandboxTest::itemPriceStaysWithinSkuPrices() {
    // The SKU price call names its SKU by its properties, not by its sku_id, so they are read from
    // the item first.
    const QString properties =
        sandbox.item(SellerSkuItem)[QStringLiteral("skus")][0][QStringLiteral("properties")].toString();
    // Returns the error code. An empty itemPrice leaves the parameter out, so the item keeps the
    // price it has.
    auto skuPrice = [&](const QString& price, const QString& itemPrice) {
        Pairs own{{QStringLiteral("session"), SellerPriceSession},
                  {QStringLiteral("num_iid"), SellerSkuItem},
                  {QStringLiteral("properties"), properties},
                  {QStringLiteral("price"), price}};
        if (!itemPrice.isEmpty())
            own.append({QStringLiteral("item_price"), itemPrice});
        return errorCode(call(QStringLiteral("taobao.item.sku.price.update"), own).body);
    };
    // Every SKU is at 129.90, and so is the item.
    QCOMPARE(skuPrice(QStringLiteral("140"), QStringLiteral("150.00")), 15); // item price outside 129.90..140
    // The refused call has changed neither price, and the steps below start from 129.90 again.
    QCOMPARE(sandbox.item(SellerSkuItem)[QStringLiteral("skus")][0][QStringLiteral("price")].toString(),
             QStringLiteral("129.90"));
    // The item stays at 129.90. That lies within the new SKU range of 129.90 to 140, and 140 is
    // less than a tenth (12.99) above it.
    QCOMPARE(skuPrice(QStringLiteral("140"), QString()), 0);
    // 145.50 would be too far from the old item price, whose upper limit is 142.89, but it fits
    // the 135 sent along, whose limit is 148.50. The distance is thus measured from the new item
    // price.
    QCOMPARE(skuPrice(QStringLiteral("145.5"), QStringLiteral("135")), 0);
    // More than a tenth away from the item's price (135 ± 13.50).
    QCOMPARE(skuPrice(QStringLiteral("148.51"), QString()), 15);
    // Shows the prices of the last accepted call, written with two decimals. 148.51 was refused
    // for being one cent over the limit.
    const QJsonObject item = sandbox.item(SellerSkuItem);
    QCOMPARE(item[QStringLiteral("price")].toString(), QStringLiteral("135.00"));
    QCOMPARE(item[QStringLiteral("skus")][0][QStringLiteral("price")].toString(), QStringLiteral("145.50"));

    auto itemPrice = [&](const QString& price) {
        return errorCode(
            call(QStringLiteral("taobao.item.price.update"), {{QStringLiteral("session"), SellerPriceSession},
                                                              {QStringLiteral("num_iid"), SellerSkuItem},
                                                              {QStringLiteral("price"), price}})
                .body);
    };
    // The SKU prices now run from 129.90 to 145.50. 100 is below all of them, while 130 lies just
    // inside.
    QCOMPARE(itemPrice(QStringLiteral("100")), 15);
    QCOMPARE(itemPrice(QStringLiteral("130")), 0);
    QCOMPARE(sandbox.item(SellerSkuItem)[QStringLiteral("price")].toString(), QStringLiteral("130.00"));
}

void SandboxTest::listingAndDelisting() {
    // Reads the state anew each time it is called, so each check sees the effect of the call
    // before it.
    auto status = [&] { return sandbox.item(SellerPlainItem)[QStringLiteral("approve_status")].toString(); };
    const Pairs item{{QStringLiteral("session"), SellerSession},
                     {QStringLiteral("num_iid"), SellerPlainItem}};
    QCOMPARE(status(), QStringLiteral("onsale"));
    QCOMPARE(errorCode(call(QStringLiteral("taobao.item.update.delisting"), item).body), 0);
    QCOMPARE(status(), QStringLiteral("instock"));
    // Listing needs a quantity above 0. The refused call leaves the item in the warehouse, as the
    // next check confirms.
    QCOMPARE(errorCode(call(QStringLiteral("taobao.item.update.listing"),
                            item + Pairs{{QStringLiteral("num"), QStringLiteral("0")}})
                           .body),
             41);
    QCOMPARE(status(), QStringLiteral("instock"));
    const Answer listed = call(QStringLiteral("taobao.item.update.listing"),
                               item + Pairs{{QStringLiteral("num"), QStringLiteral("5")}});
    QVERIFY(listed.body.contains("<item_update_listing_response>"));
    QCOMPARE(status(), QStringLiteral("onsale"));
    // Listing sets the stock to the number sent; it does not add to what was there.
    QCOMPARE(sandbox.item(SellerPlainItem)[QStringLiteral("num")].toInt(), 5);
}

void SandboxTest::protocolChecks_data() {
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value"); // null: the pair is left out
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("msg");
    // The time values are computed once, when the table is built. The rows at 9 and 11 minutes lie
    // a minute to either side of ten, so the time the earlier rows take does not tip them over.
    const QString timestamp = QStringLiteral("timestamp");
    const QString none;
    QTest::newRow("timestamp now") << timestamp << beijingTime() << 0 << QString();
    QTest::newRow("timestamp 9 minutes behind") << timestamp << beijingTime(-540) << 0 << QString();
    QTest::newRow("timestamp 9 minutes ahead") << timestamp << beijingTime(540) << 0 << QString();
    QTest::newRow("timestamp 11 minutes behind")
        << timestamp << beijingTime(-660) << 31 << "Invalid timestamp";
    QTest::newRow("timestamp 11 minutes ahead") << timestamp << beijingTime(660) << 31 << "Invalid timestamp";
    // The text has the right form but reads eight hours behind, so a client that forgets the time
    // zone is refused.
    QTest::newRow("timestamp in UTC")
        << timestamp << QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) << 31
        << "Invalid timestamp";
    // The gateway also takes the time as a number of milliseconds since 1970.
    QTest::newRow("timestamp in milliseconds")
        << timestamp << QString::number(QDateTime::currentMSecsSinceEpoch()) << 0 << QString();
    QTest::newRow("timestamp not a time")
        << timestamp << QStringLiteral("yesterday") << 31 << "Invalid timestamp";
    QTest::newRow("no timestamp") << timestamp << none << 30 << "Missing timestamp";
    QTest::newRow("no v") << QStringLiteral("v") << none << 32 << "Missing version";
    QTest::newRow("v 1.0") << QStringLiteral("v") << QStringLiteral("1.0") << 34 << "Unsupported version";
    QTest::newRow("no sign_method") << QStringLiteral("sign_method") << none << 40
                                    << "Missing required arguments:sign_method";
    // Sent with a plain md5 signature. The unknown method itself is what the code 41 is about.
    QTest::newRow("sign_method sha1")
        << QStringLiteral("sign_method") << QStringLiteral("sha1") << 41 << "Invalid arguments:sign_method";
    QTest::newRow("sign_method hmac")
        << QStringLiteral("sign_method") << QStringLiteral("hmac") << 0 << QString();
    QTest::newRow("sign_method hmac-sha256")
        << QStringLiteral("sign_method") << QStringLiteral("hmac-sha256") << 0 << QString();
    // A missing signature has a code of its own, 24, apart from the 25 for a wrong one.
    QTest::newRow("no sign") << QStringLiteral("sign") << none << 24 << "Missing signature";
}

// The gateway's own checks on the common parameters, each signed correctly for what is sent.
void SandboxTest::protocolChecks() {
    QFETCH(QString, key);
    QFETCH(QString, value);
    QFETCH(int, code);
    QFETCH(QString, msg);
    const Pairs own{{QStringLiteral("num_iids"), SupplierSkuItem},
                    {QStringLiteral("fields"), QStringLiteral("title")}};
    // The signature is not one of the pairs, so for the \"no sign\" row they stay complete, and
    // the signature is left off when the request is built.
    const Pairs pairs = key == QLatin1String("sign")
                            ? callPairs(QStringLiteral("taobao.items.list.get"), own)
                            : withPair(callPairs(QStringLiteral("taobao.items.list.get"), own), key, value);
    // Computed after the pair was changed or removed, so it fits what is sent and the code cannot
    // come from a wrong signature.
    QString sign = handSignature(pairs, Secret);
    // The method is picked by the row's value: the two HMAC rows need their own arithmetic, and
    // all the others keep the md5 form.
    if (value == QLatin1String("hmac"))
        sign = handHmac(pairs, Secret, QCryptographicHash::Md5);
    if (value == QLatin1String("hmac-sha256"))
        sign = handHmac(pairs, Secret, QCryptographicHash::Sha256);
    // body would append \"&sign=\" in any case, so the row without a signature sends the bare
    // form.
    const QByteArray data = key == QLatin1String("sign") ? encodedForm(pairs) : body(pairs, sign);

    const Answer answer = client.post(sandbox.gatewayUrl(), data);
    QCOMPARE(answer.error, QNetworkReply::NoError);
    QCOMPARE(errorCode(answer.body), code);
    if (code != 0)
        QCOMPARE(firstText(answer.body, QStringLiteral("msg")), msg);
    else
        QCOMPARE(firstText(answer.body, QStringLiteral("title")).isEmpty(), false);
}

void SandboxTest::onlyPostAndGetAreServed_data() {
    QTest::addColumn<QByteArray>("verb");
    QTest::addColumn<int>("status");
    QTest::addColumn<int>("code");
    // `status` is the HTTP status and `code` the error code in the XML. For HEAD, -1 says that
    // there must be no body to look at.
    QTest::newRow("GET") << QByteArray("GET") << 200 << 0;
    QTest::newRow("POST") << QByteArray("POST") << 200 << 0;
    QTest::newRow("PUT") << QByteArray("PUT") << 405 << 9;
    QTest::newRow("DELETE") << QByteArray("DELETE") << 405 << 9;
    QTest::newRow("HEAD") << QByteArray("HEAD") << 405 << -1; // no body at all
}

void SandboxTest::onlyPostAndGetAreServed() {
    QFETCH(QByteArray, verb);
    QFETCH(int, status);
    QFETCH(int, code);
    const Pairs pairs = callPairs(
        QStringLiteral("taobao.items.list.get"),
        {{QStringLiteral("num_iids"), SupplierSkuItem}, {QStringLiteral("fields"), QStringLiteral("title")}});
    // The query is percent-encoded because the timestamp holds a space, which would break the
    // request line. The signature is still taken over the plain values.
    const QByteArray query = encodedForm(pairs) + "&sign=" + handSignature(pairs, Secret).toLatin1();
    // The parameters travel in the request line for each verb, so only the verb differs.
    // \"Content-Length: 0\" tells the server that no body follows a POST or PUT.
    const QByteArray received = rawExchange(
        sandbox.port(), verb + " /router/rest?" + query +
                            " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\nContent-Length: 0\r\n\r\n");
    QVERIFY2(received.startsWith("HTTP/1.1 " + QByteArray::number(status) + ' '), received.constData());
    // Everything after the blank line; the 4 is the length of the two line ends.
    const QByteArray answerBody = received.mid(received.indexOf("\r\n\r\n") + 4);
    if (code < 0) {
        QVERIFY2(answerBody.isEmpty(), answerBody.constData());
        return;
    }
    QCOMPARE(errorCode(answerBody), code);
    if (code == 9)
        QCOMPARE(firstText(answerBody, QStringLiteral("msg")), QStringLiteral("Http Action Not Allowed"));
    else
        QCOMPARE(firstText(answerBody, QStringLiteral("title")).isEmpty(), false);
}

void SandboxTest::answersCarryTheGatewayEnvelope_data() {
    QTest::addColumn<QString>("method");
    QTest::addColumn<Pairs>("own");
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QString>("root");
    // Reading, writing, a page of items, a refusal and a platform fault: the envelope must be the
    // same for all of them, and only the root's name changes.
    const Pairs read{{QStringLiteral("num_iids"), SupplierSkuItem},
                     {QStringLiteral("fields"), QStringLiteral("title")}};
    const Pairs write{{QStringLiteral("session"), SellerSession},
                      {QStringLiteral("num_iid"), SellerPlainItem},
                      {QStringLiteral("quantity"), QStringLiteral("1")},
                      {QStringLiteral("type"), QStringLiteral("2")}};
    const Pairs onsale{{QStringLiteral("session"), SellerSession},
                       {QStringLiteral("fields"), QStringLiteral("num_iid,title")}};
    const QString list = QStringLiteral("taobao.items.list.get");
    const QString quantity = QStringLiteral("taobao.item.quantity.update");
    QTest::newRow("items") << list << read << QString() << "items_list_get_response";
    QTest::newRow("page of items") << QStringLiteral("taobao.items.onsale.get") << onsale << QString()
                                   << "items_onsale_get_response";
    QTest::newRow("stock write") << quantity << write << QString() << "item_quantity_update_response";
    // A quantity that is not a number, to get an error answer from the gateway's own checks and
    // not from a fault.
    QTest::newRow("refused") << quantity << withPair(write, QStringLiteral("quantity"), QStringLiteral("x"))
                             << QString() << "error_response";
    QTest::newRow("isp fault") << list << read << "isp"
                               << "error_response";
}

// <request_id> is the last child of the root, and the gateway's comment follows the root.
void SandboxTest::answersCarryTheGatewayEnvelope() {
    QFETCH(QString, method);
    QFETCH(Pairs, own);
    QFETCH(QString, fault);
    QFETCH(QString, root);
    if (!fault.isEmpty())
        QVERIFY(sandbox.injectFault(method, fault, 1));
    const Answer answer = call(method, own);
    // The XML declaration has to be the very first bytes of the answer.
    QVERIFY2(answer.body.startsWith("<?xml version=\"1.0\" encoding=\"utf-8\"?>"), answer.body.constData());
    const Envelope envelope = envelopeOf(answer.body);
    QCOMPARE(envelope.root, root);
    // At least one element of content and the request_id.
    QVERIFY2(envelope.children.size() >= 2, answer.body.constData());
    QCOMPARE(envelope.children.last(), QStringLiteral("request_id"));
    QCOMPARE(envelope.children.count(QStringLiteral("request_id")), 1);
    QVERIFY(!firstText(answer.body, QStringLiteral("request_id")).isEmpty());
    QVERIFY2(envelope.commentAfterRoot.startsWith(QLatin1String("top")), answer.body.constData());
    // Nothing may follow the comment, not even a line end.
    QVERIFY(answer.body.endsWith("-->"));
}

void SandboxTest::expiredSessionIsRefused() {
    const QJsonObject loaded = sandbox.state();
    // A catalogue loaded here would stay for the tests that follow. The guard loads the old one
    // again even when a check ends the function early.
    const auto restore = qScopeGuard([&] { QVERIFY(sandbox.loadCatalogue(loaded)); });
    QJsonObject expired = loaded;
    // Qt's JSON values are copies, so a change deep inside has no effect on the outer object. Each
    // level is taken out, changed and put back: account into accounts, accounts into shop, shop
    // into shops, shops into the catalogue.
    QJsonArray shops = expired[QStringLiteral("shops")].toArray();
    for (qsizetype s = 0; s < shops.size(); ++s) {
        QJsonObject shop = shops[s].toObject();
        QJsonArray accounts = shop[QStringLiteral("accounts")].toArray();
        for (qsizetype a = 0; a < accounts.size(); ++a) {
            QJsonObject account = accounts[a].toObject();
            // Finds the account by its login session; the mark is set on the account and not on a
            // single key.
            if (account[QStringLiteral("sessionKey")].toString() == SellerSession)
                account[QStringLiteral("sessionExpired")] = true;
            accounts[a] = account;
        }
        shop[QStringLiteral("accounts")] = accounts;
        shops[s] = shop;
    }
    expired[QStringLiteral("shops")] = shops;
    QVERIFY(sandbox.loadCatalogue(expired));

    const int before = sandbox.item(SellerPlainItem)[QStringLiteral("num")].toInt();
    // Both of the account's sessions are tried, since the mark has to reach the price session too.
    for (const QString& session : {SellerSession, SellerPriceSession}) {
        const Answer answer = call(QStringLiteral("taobao.item.quantity.update"),
                                   {{QStringLiteral("session"), session},
                                    {QStringLiteral("num_iid"), SellerPlainItem},
                                    {QStringLiteral("quantity"), QStringLiteral("1")},
                                    {QStringLiteral("type"), QStringLiteral("2")}});
        QCOMPARE(errorCode(answer.body), 27);
        QCOMPARE(firstText(answer.body, QStringLiteral("msg")), QStringLiteral("Invalid session"));
        QCOMPARE(firstText(answer.body, QStringLiteral("sub_code")), QStringLiteral("session-expired"));
    }
    // The two refused increments of 1 must not have been applied.
    QCOMPARE(sandbox.item(SellerPlainItem)[QStringLiteral("num")].toInt(), before);
    // The state keeps the mark, so a saved catalogue loads the same way.
    QVERIFY(QJsonDocument(sandbox.state()).toJson().contains("\"sessionExpired\": true"));
}

void SandboxTest::faults_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QJsonObject>("extra");
    // True for kinds that break the connection. The client then sees a network error instead of an
    // answer.
    QTest::addColumn<bool>("transportError");
    // An empty value matches any body, so the kinds without a fixed text are judged by the other
    // columns.
    QTest::addColumn<QByteArray>("bodyHas");
    // Whether the stock has grown by 1 although the answer was spoiled. That is the case a client
    // must be able to find out by asking again.
    QTest::addColumn<bool>("applied");

    QTest::newRow("isp") << QStringLiteral("isp") << QJsonObject{} << false << QByteArray("<sub_code>isp.")
                         << false;
    QTest::newRow("error") << QStringLiteral("error")
                           << QJsonObject{{QStringLiteral("code"), 7},
                                          {QStringLiteral("msg"), QStringLiteral("App Call Limited")}}
                           << false << QByteArray("<code>7</code><msg>App Call Limited</msg>") << false;
    QTest::newRow("drop") << QStringLiteral("drop") << QJsonObject{} << true << QByteArray() << false;
    QTest::newRow("malformed") << QStringLiteral("malformed") << QJsonObject{} << false << QByteArray()
                               << false;
    QTest::newRow("html") << QStringLiteral("html") << QJsonObject{} << false << QByteArray("<html") << false;
    // To the client this looks like \"drop\", but the stock has changed.
    QTest::newRow("apply-then-drop") << QStringLiteral("apply-then-drop") << QJsonObject{} << true
                                     << QByteArray() << true;
    // Bent answers: the call runs only when asked to.
    const QJsonObject apply{{QStringLiteral("apply"), true}};
    QTest::newRow("empty-answer") << QStringLiteral("empty-answer") << QJsonObject{} << false
                                  << QByteArray("<item_quantity_update_response/>") << false;
    QTest::newRow("empty-answer, applied") << QStringLiteral("empty-answer") << apply << false
                                           << QByteArray("<item_quantity_update_response/>") << true;
    // The answer names the item's id plus 1, so a client that does not compare the id would take
    // it for its own.
    QTest::newRow("other-item") << QStringLiteral("other-item") << QJsonObject{} << false
                                << QByteArray("<num_iid>") + QByteArray::number(QString(SellerPlainItem).toLongLong() + 1)
                                << false;
    QTest::newRow("other-value, applied") << QStringLiteral("other-value") << apply << false
                                          << QByteArray("<num_iid>") + QString(SellerPlainItem).toUtf8() << true;
}

void SandboxTest::faults() {
    QFETCH(QString, kind);
    QFETCH(QJsonObject, extra);
    QFETCH(bool, transportError);
    QFETCH(QByteArray, bodyHas);
    QFETCH(bool, applied);

    const int before = sandbox.item(SellerPlainItem)[QStringLiteral("num")].toInt();
    // Armed for one call of one method; the list call that follows must pass through without using
    // it up.
    QVERIFY(sandbox.injectFault(QStringLiteral("taobao.item.quantity.update"), kind, 1, extra));
    // Another method is not affected.
    QCOMPARE(errorCode(call(QStringLiteral("taobao.items.list.get"),
                            {{QStringLiteral("num_iids"), SellerPlainItem},
                             {QStringLiteral("fields"), QStringLiteral("num")}})
                           .body),
             0);

    const Answer faulted = addStock(SellerPlainItem, 1);
    QCOMPARE(faulted.error != QNetworkReply::NoError, transportError);
    QVERIFY2(faulted.body.contains(bodyHas), faulted.body.constData());
    // Reads to the end of the document, because the damage may lie anywhere in it.
    if (kind == QStringLiteral("malformed")) {
        QXmlStreamReader reader(faulted.body);
        while (!reader.atEnd())
            reader.readNext();
        QVERIFY(reader.hasError());
    }
    QCOMPARE(sandbox.item(SellerPlainItem)[QStringLiteral("num")].toInt(), before + (applied ? 1 : 0));
    // With 10 in stock before, the shop now has 11 while the answer claims 14.
    if (kind == QStringLiteral("other-value")) // the stock the answer claims is not the shop's
        QVERIFY(faulted.body.contains("<num>" + QByteArray::number(before + 1 + 3) + "</num>"));
    // One call reached the sandbox for the faulted request: the client did not resend it behind our back.
    const QJsonArray calls = sandbox.calls();
    // The list call and the faulted one.
    QCOMPARE(calls.size(), 2);
    QCOMPARE(calls.last()[QStringLiteral("answered")].toString(), kind);

    // The fault was for one call only.
    const Answer next = addStock(SellerPlainItem, 1);
    QCOMPARE(next.error, QNetworkReply::NoError);
    QCOMPARE(errorCode(next.body), 0);
    // The log names what was done with each call: the fault's kind, or ok for a normal answer.
    QCOMPARE(sandbox.calls().last()[QStringLiteral("answered")].toString(), QStringLiteral("ok"));
}

// The call runs, then the connection closes before a byte of the answer: a client cannot tell this
// from a connection the server closed before reading the request.
void SandboxTest::applyThenCloseRunsTheCallAndSendsNothing() {
    const int before = sandbox.item(SellerPlainItem)[QStringLiteral("num")].toInt();
    // One fault for one call, so the single request below meets it.
    QVERIFY(sandbox.injectFault(QStringLiteral("taobao.item.quantity.update"),
                                QStringLiteral("apply-then-close"), 1));
    const QByteArray data = signedBody(QStringLiteral("taobao.item.quantity.update"),
                                       {{QStringLiteral("session"), SellerSession},
                                        {QStringLiteral("num_iid"), SellerPlainItem},
                                        {QStringLiteral("quantity"), QStringLiteral("3")},
                                        {QStringLiteral("type"), QStringLiteral("2")}});
    // Content-Length counts the bytes of the UTF-8 body. The request does not ask for the
    // connection to be closed; the fault does that.
    const QByteArray received =
        rawExchange(sandbox.port(), "POST /router/rest HTTP/1.1\r\nHost: 127.0.0.1\r\n"
                                    "Content-Type: application/x-www-form-urlencoded\r\nContent-Length: " +
                                        QByteArray::number(data.size()) + "\r\n\r\n" + data);
    // Not even a status line arrived, and yet the next check finds the stock raised by 3.
    QCOMPARE(received, QByteArray());
    QCOMPARE(sandbox.item(SellerPlainItem)[QStringLiteral("num")].toInt(), before + 3);
    const QJsonArray calls = sandbox.calls();
    QCOMPARE(calls.size(), 1);
    QCOMPARE(calls[0][QStringLiteral("answered")].toString(), QStringLiteral("apply-then-close"));
}

void SandboxTest::stallHoldsOneCallWithoutBlockingOthers() {
    const int before = sandbox.item(SellerPlainItem)[QStringLiteral("num")].toInt();
    QVERIFY(sandbox.injectFault(QStringLiteral("taobao.item.quantity.update"), QStringLiteral("stall"), 1));
    // A client of its own holds the stalled request, apart from the one that makes the second
    // call.
    Client stalled;
    QNetworkReply* held = stalled.start(sandbox.gatewayUrl(),
                                        signedBody(QStringLiteral("taobao.item.quantity.update"),
                                                   {{QStringLiteral("session"), SellerSession},
                                                    {QStringLiteral("num_iid"), SellerPlainItem},
                                                    {QStringLiteral("quantity"), QStringLiteral("1")},
                                                    {QStringLiteral("type"), QStringLiteral("2")}}),
                                        1500);
    // Runs the event loop until the sandbox has logged the request. After that the fault is taken,
    // and the call below cannot meet it instead.
    QTRY_COMPARE(sandbox.calls().size(), 1);

    QElapsedTimer timer;
    timer.start();
    const Answer other =
        call(QStringLiteral("taobao.items.list.get"), {{QStringLiteral("num_iids"), SupplierSkuItem},
                                                       {QStringLiteral("fields"), QStringLiteral("title")}});
    QCOMPARE(errorCode(other.body), 0);
    // Well below the 1500 ms of the held request, so the call cannot simply have waited for that
    // to end.
    QVERIFY(timer.elapsed() < 1000);
    // Still open, which proves that the two requests overlapped.
    QVERIFY(!held->isFinished());

    const Answer timedOut = Client::wait(held); // the client's time-out ends it
    QVERIFY(timedOut.error != QNetworkReply::NoError);
    QVERIFY(timedOut.body.isEmpty());
    // A stalled call does not run, unlike the kinds that apply the call first.
    QCOMPARE(sandbox.item(SellerPlainItem)[QStringLiteral("num")].toInt(), before);
}

void SandboxTest::resetRestoresTheCatalogue() {
    const QJsonObject loaded = sandbox.state();
    QCOMPARE(errorCode(addStock(SellerPlainItem, 4).body), 0);
    // \"*\" stands for any API method. The fault is left unused, so that the last check can tell
    // whether the reset removed it.
    QVERIFY(sandbox.injectFault(QStringLiteral("*"), QStringLiteral("isp"), 1));
    // Makes sure there is something to restore; otherwise the comparison after the reset would
    // prove nothing.
    QVERIFY(sandbox.state() != loaded);

    QVERIFY(sandbox.reset());
    QCOMPARE(sandbox.state(), loaded);
    QVERIFY(sandbox.calls().isEmpty());
    QCOMPARE(errorCode(addStock(SellerPlainItem, 1).body), 0); // the fault went with the reset
}

// A run that ends without warning (the process is killed) has already saved every change; the
// next run starts where it ended, a reset returns to the catalogue, and a state file that cannot
// be read stops the start without being overwritten.
void SandboxTest::stateFileKeepsTheShopAcrossRuns() {
    // Holds the state file for all the runs below and is removed when the function ends.
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("state.json"));
    // Taken from the shared sandbox, fresh from its reset, as the quantity a new run is expected
    // to start with.
    const int catalogued = sandbox.item(SellerPlainItem).value(QStringLiteral("num")).toInt();
    auto quantityIn = [&](const SandboxProcess& run) {
        return run.item(SellerPlainItem).value(QStringLiteral("num")).toInt();
    };
    {
        // The block's end destroys the object and with it ends the run, so no two processes use
        // the file at once.
        SandboxProcess first;
        first.keepStateIn(file);
        QVERIFY2(first.start(), qPrintable(first.errorString()));
        QCOMPARE(errorCode(addStock(SellerPlainItem, 4, &first).body), 0);
        QCOMPARE(quantityIn(first), catalogued + 4);
    }
    {
        SandboxProcess second;
        second.keepStateIn(file);
        QVERIFY2(second.start(), qPrintable(second.errorString()));
        // The increment of 4 came from the file, as this run has made no call itself.
        QCOMPARE(quantityIn(second), catalogued + 4);
        QVERIFY(second.reset());
        QCOMPARE(quantityIn(second), catalogued);
    }
    {
        SandboxProcess third;
        third.keepStateIn(file);
        QVERIFY2(third.start(), qPrintable(third.errorString()));
        // A reset is saved like any other change, so the third run starts from the catalogue's
        // quantity and not from the raised one.
        QCOMPARE(quantityIn(third), catalogued);
    }

    QFile damaged(file);
    QVERIFY(damaged.open(QIODevice::WriteOnly | QIODevice::Truncate));
    damaged.write("{\"shops\": [");
    // Closed before the start so that the damaged text is on disk when the process reads it.
    damaged.close();
    SandboxProcess refused;
    refused.keepStateIn(file);
    QVERIFY(!refused.start());
    QVERIFY(damaged.open(QIODevice::ReadOnly));
    // The file is byte for byte as it was, so what is left of a damaged state can still be rescued
    // by hand.
    QCOMPARE(damaged.readAll(), QByteArray("{\"shops\": ["));
}

void SandboxTest::allowancePerAccount_data() {
    QTest::addColumn<QJsonObject>("changes"); // POST /control/vendor before the request
    QTest::addColumn<QByteArray>("codeid");   // as written in the query
    QTest::addColumn<QString>("account");     // as the request log decodes it
    QTest::addColumn<QString>("text");

    const QString supplier = QStringLiteral("织语服饰批发");
    const QString seller = QStringLiteral("小鹿家的衣橱");
    const QString branch = QStringLiteral("鹿店-分店 二号");
    const QString stranger = QStringLiteral("无此账号");
    const QString stopped = QStringLiteral("停用账号");
    auto encoded = [](const QString& name) { return QUrl::toPercentEncoding(name); };
    auto allowance = [](const QJsonObject& entries) {
        return QJsonObject{{QStringLiteral("allowance"), entries}};
    };
    // Two names that differ only in + and space, each with its own text. A server that reads + as
    // a space would answer the a+b row with the other account's text.
    const QJsonObject spaceAndPlus = allowance(
        {{QStringLiteral("a+b"), QStringLiteral("1次")}, {QStringLiteral("a b"), QStringLiteral("2次")}});

    QTest::newRow("catalogue's text")
        << QJsonObject{} << encoded(supplier) << supplier << QStringLiteral("862,410次");
    QTest::newRow("another account") << QJsonObject{} << encoded(seller) << seller
                                     << QStringLiteral("48,735次");
    QTest::newRow("added over control, space in the name")
        << allowance({{branch, QStringLiteral("7,020次")}}) << encoded(branch) << branch
        << QStringLiteral("7,020次");
    // An entry with an empty text is still an entry: the answer is empty and not the default.
    QTest::newRow("mapped to nothing")
        << allowance({{stopped, QString()}}) << encoded(stopped) << stopped << QString();
    QTest::newRow("not mapped: the default")
        << QJsonObject{} << encoded(stranger) << stranger << QStringLiteral("1000000次");
    QTest::newRow("default changed") << QJsonObject{{QStringLiteral("defaultAllowance"),
                                                     QStringLiteral("0次")}}
                                     << encoded(stranger) << stranger << QStringLiteral("0次");
    // A JSON null takes the catalogue's entry away, so the account falls back to the default.
    QTest::newRow("entry removed: the default") << allowance({{seller, QJsonValue::Null}}) << encoded(seller)
                                                << seller << QStringLiteral("1000000次");
    QTest::newRow("a plus stays a plus")
        << spaceAndPlus << QByteArray("a+b") << QStringLiteral("a+b") << QStringLiteral("1次");
    QTest::newRow("%20 is the space")
        << spaceAndPlus << QByteArray("a%20b") << QStringLiteral("a b") << QStringLiteral("2次");
}

void SandboxTest::allowancePerAccount() {
    QFETCH(QJsonObject, changes);
    QFETCH(QByteArray, codeid);
    QFETCH(QString, account);
    QFETCH(QString, text);

    if (!changes.isEmpty())
        QVERIFY(sandbox.setVendor(changes));
    // The query is joined as bytes and sent as written, so the + and %20 rows reach the server
    // just as the table gives them.
    const Answer answer = client.get(vendorUrl(AllowancePath) + "?codeid=" + codeid);
    QCOMPARE(answer.error, QNetworkReply::NoError);
    QCOMPARE(answer.status, 200);
    QCOMPARE(answer.contentType, QByteArray("text/plain; charset=UTF-8"));
    QCOMPARE(answer.body, text.toUtf8());
    const QJsonObject logged{{QStringLiteral("method"), QStringLiteral("GET")},
                             {QStringLiteral("path"), AllowancePath},
                             {QStringLiteral("account"), account}};
    // Exactly one entry: the request was logged once, with the name decoded, and the control call
    // that set the texts was not counted.
    QCOMPARE(vendorRequests(), QJsonArray{logged});
}

void SandboxTest::notice_data() {
    QTest::addColumn<QString>("set"); // null: left as the catalogue has it
    QTest::addColumn<QString>("expected");
    const QString maintenance = QStringLiteral("系统维护：今晚 23:00 起暂停服务一小时。");
    QTest::newRow("catalogue's") << QString() << DemoNotice;
    QTest::newRow("set over control") << maintenance << maintenance;
    // An empty literal is not null, so it is sent and clears the notice; QString() in the first
    // row means that nothing is set.
    QTest::newRow("empty") << QStringLiteral("") << QString();
}

void SandboxTest::notice() {
    QFETCH(QString, set);
    QFETCH(QString, expected);
    if (!set.isNull())
        QVERIFY(sandbox.setVendor({{QStringLiteral("notice"), set}}));
    const Answer answer = client.get(vendorUrl(NoticePath));
    QCOMPARE(answer.status, 200);
    QCOMPARE(answer.contentType, QByteArray("text/plain; charset=UTF-8"));
    // An empty notice is answered with status 200 and no body, not as an error.
    QCOMPARE(answer.body, expected.toUtf8());
    QCOMPARE(sandbox.vendor()[QStringLiteral("notice")].toString(), expected);
}

void SandboxTest::builtInTextsWithoutAVendorBlock() {
    QJsonObject catalogue = readJsonFile(SandboxProcess::demoCatalogueFile());
    // If the demo had no vendor block, taking it away would change nothing and the test would pass
    // without proving anything.
    QVERIFY(catalogue.contains(QStringLiteral("vendor")));
    // Loads the demo catalogue again however the test ends, because the later tests expect its
    // vendor texts.
    const auto restore = qScopeGuard(
        [&] { QVERIFY(sandbox.loadCatalogue(readJsonFile(SandboxProcess::demoCatalogueFile()))); });
    catalogue.remove(QStringLiteral("vendor"));
    QVERIFY2(sandbox.loadCatalogue(catalogue), qPrintable(sandbox.errorString()));

    // This built-in text differs from the demo's notice, so the answer cannot come from the block
    // that was removed.
    QCOMPARE(client.get(vendorUrl(NoticePath)).body,
             QStringLiteral("欢迎使用岚雀淘宝库存同步助手，新版本已支持按商品批量上传库存。").toUtf8());
    // The demo's seller has an entry of its own only in the demo's vendor block.
    QCOMPARE(client
                 .get(vendorUrl(AllowancePath) +
                      "?codeid=" + QUrl::toPercentEncoding(QStringLiteral("小鹿家的衣橱")))
                 .body,
             QStringLiteral("1000000次").toUtf8());
    QCOMPARE(sandbox.vendor()[QStringLiteral("allowance")].toObject(), QJsonObject());
}

void SandboxTest::vendorBlockIsChecked_data() {
    QTest::addColumn<QJsonValue>("vendor");
    // Each problem names the path down to the offending field, so the one who wrote the catalogue
    // can find it.
    QTest::addColumn<QString>("problem");
    QTest::newRow("not an object") << QJsonValue(QStringLiteral("x"))
                                   << QStringLiteral("catalogue.vendor must be an object");
    QTest::newRow("allowance a list")
        << QJsonValue(QJsonObject{{QStringLiteral("allowance"), QJsonArray{QStringLiteral("a")}}})
        << QStringLiteral("catalogue.vendor.allowance must be an object");
    QTest::newRow("allowance a number")
        << QJsonValue(QJsonObject{
               {QStringLiteral("allowance"), QJsonObject{{QStringLiteral("织语服饰批发"), 862410}}}})
        << QStringLiteral("catalogue.vendor.allowance.织语服饰批发 must be text");
    QTest::newRow("notice not text") << QJsonValue(QJsonObject{{QStringLiteral("notice"), true}})
                                     << QStringLiteral("catalogue.vendor.notice must be text");
    // Unknown fields are refused, so a typing error does not silently leave the default in force.
    QTest::newRow("misspelt field") << QJsonValue(
                                           QJsonObject{{QStringLiteral("notise"), QStringLiteral("x")}})
                                    << QStringLiteral("catalogue.vendor has no field notise");
}

void SandboxTest::vendorBlockIsChecked() {
    QFETCH(QJsonValue, vendor);
    QFETCH(QString, problem);
    QJsonObject catalogue = readJsonFile(SandboxProcess::demoCatalogueFile());
    catalogue.insert(QStringLiteral("vendor"), vendor);
    // The rest of the catalogue is the valid demo, so the refusal can only come from the vendor
    // block.
    QVERIFY(!sandbox.loadCatalogue(catalogue));
    QVERIFY2(sandbox.errorString().contains(problem), qPrintable(sandbox.errorString()));

    // The same changes over the control interface are refused whole, a good field with them.
    if (!vendor.isObject())
        return;
    const QJsonObject before = sandbox.vendor();
    QJsonObject changes = vendor.toObject();
    // Adds a field that would be accepted by itself. That the vendor settings are unchanged
    // afterwards shows that nothing is applied in part.
    changes.insert(QStringLiteral("defaultAllowance"), QStringLiteral("5次"));
    QVERIFY(!sandbox.setVendor(changes));
    QCOMPARE(sandbox.vendor(), before);
}

void SandboxTest::vendorRequestsAreLoggedUntilReset() {
    QJsonObject loaded = sandbox.vendor();
    // The request log sits in the same object as the settings and grows with each request, so it
    // is taken out before the comparison.
    loaded.remove(QStringLiteral("requests"));
    const QJsonObject demoVendor =
        readJsonFile(SandboxProcess::demoCatalogueFile())[QStringLiteral("vendor")].toObject();
    QCOMPARE(loaded[QStringLiteral("allowance")], demoVendor[QStringLiteral("allowance")]);
    QCOMPARE(loaded[QStringLiteral("notice")].toString(), DemoNotice);
    QTemporaryDir folder;
    QVERIFY(sandbox.setUpdateFolder(folder.path()));

    // An API call is not a vendor request, nor is a control request.
    QCOMPARE(errorCode(call(QStringLiteral("taobao.items.list.get"),
                            {{QStringLiteral("num_iids"), SupplierSkuItem},
                             {QStringLiteral("fields"), QStringLiteral("title")}})
                           .body),
             0);
    client.get(vendorUrl(AllowancePath) + "?codeid=%E5%B0%8F%E9%B9%BF%E5%AE%B6%E7%9A%84%E8%A1%A3%E6%A9%B1");
    client.get(vendorUrl(NoticePath));
    // HEAD is sent over a plain socket. The folder is empty, but the request is logged whether or
    // not there is a file to serve.
    rawExchange(sandbox.port(), rawRequest("HEAD", ProgramPath.toUtf8()));
    QCOMPARE(client.get(vendorUrl(VersionPath)).status, 404); // answered or not, a request
    // Without a codeid the log still has an account field, with an empty text. Other vendor paths
    // have no such field.
    client.get(vendorUrl(AllowancePath));
    auto entry = [](const QString& method, const QString& path) {
        return QJsonObject{{QStringLiteral("method"), method}, {QStringLiteral("path"), path}};
    };
    QJsonObject seller = entry(QStringLiteral("GET"), AllowancePath);
    seller.insert(QStringLiteral("account"), QStringLiteral("小鹿家的衣橱"));
    QJsonObject nobody = entry(QStringLiteral("GET"), AllowancePath);
    nobody.insert(QStringLiteral("account"), QString());
    // The entries stand in the order in which the requests came in.
    const QJsonArray expected{seller, entry(QStringLiteral("GET"), NoticePath),
                              entry(QStringLiteral("HEAD"), ProgramPath),
                              entry(QStringLiteral("GET"), VersionPath), nobody};
    QCOMPARE(vendorRequests(), expected);

    // Changes two settings and leaves the requests in the log, so the reset has both to undo.
    QVERIFY(sandbox.setVendor(
        {{QStringLiteral("notice"), QStringLiteral("x")},
         {QStringLiteral("allowance"), QJsonObject{{QStringLiteral("新账号"), QStringLiteral("1次")}}}}));
    QVERIFY(sandbox.reset());
    QJsonObject after = sandbox.vendor();
    // take removes the log from the object and returns it; what remains must equal the settings
    // from before the changes.
    QCOMPARE(after.take(QStringLiteral("requests")).toArray(), QJsonArray());
    QCOMPARE(after, loaded);
    // The folder outlives the reset, which is why init clears it separately.
    QCOMPARE(control("GET", QStringLiteral("/control/update"))[QStringLiteral("folder")].toString(),
             folder.path());
}

void SandboxTest::updateFiles_data() {
    QTest::addColumn<QByteArray>("verb");
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("folderSet");
    // The folder holds just these files, so each 404 row lacks the one asked for while others are
    // present.
    QTest::addColumn<QStringList>("present"); // the files in the folder
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("file"); // whose bytes are the answer
    QTest::addColumn<QByteArray>("contentType");

    const QString version = QStringLiteral("versioninfo.txt");
    const QString program = QStringLiteral("Orvello");
    const QString signature = QStringLiteral("Orvello.sig");
    const QStringList all{version, program, signature};
    const QByteArray text = "text/plain; charset=UTF-8";
    const QByteArray binary = "application/octet-stream";
    QTest::newRow("version text") << QByteArray("GET") << VersionPath << true << all << 200 << version
                                  << text;
    QTest::newRow("program") << QByteArray("GET") << ProgramPath << true << all << 200 << program << binary;
    QTest::newRow("program, HEAD") << QByteArray("HEAD") << ProgramPath << true << all << 200 << program
                                   << binary;
    QTest::newRow("signature") << QByteArray("GET") << SignaturePath << true << all << 200 << signature
                               << binary;
    QTest::newRow("no version file") << QByteArray("GET") << VersionPath << true
                                     << QStringList{program, signature} << 404 << QString() << QByteArray();
    QTest::newRow("no program") << QByteArray("GET") << ProgramPath << true << QStringList{version, signature}
                                << 404 << QString() << QByteArray();
    // The sandbox answers HEAD for a missing file with 404, just like GET.
    QTest::newRow("no program, HEAD") << QByteArray("HEAD") << ProgramPath << true << QStringList{version}
                                      << 404 << QString() << QByteArray();
    QTest::newRow("no signature") << QByteArray("GET") << SignaturePath << true
                                  << QStringList{version, program} << 404 << QString() << QByteArray();
    // The files exist on disk, but the sandbox has not been told of the folder.
    QTest::newRow("no folder") << QByteArray("GET") << VersionPath << false << all << 404 << QString()
                               << QByteArray();
}

void SandboxTest::updateFiles() {
    QFETCH(QByteArray, verb);
    QFETCH(QString, path);
    QFETCH(bool, folderSet);
    QFETCH(QStringList, present);
    QFETCH(int, status);
    QFETCH(QString, file);
    QFETCH(QByteArray, contentType);

    const QByteArray program = binaryBytes(300 * 1024);
    const QMap<QString, QByteArray> contents{
        {QStringLiteral("versioninfo.txt"),
         QStringLiteral("3.7.2.0\r\n2024-10-08\r\n修复：按商品上传库存时偶尔漏传。\r\n").toUtf8()},
        {QStringLiteral("Orvello"), program},
        {QStringLiteral("Orvello.sig"), QCryptographicHash::hash(program, QCryptographicHash::Sha512)}};
    QTemporaryDir folder;
    for (const QString& name : present)
        QVERIFY(writeFile(folder.filePath(name), contents[name]));
    if (folderSet)
        QVERIFY(sandbox.setUpdateFolder(folder.path()));

    // Read from a plain socket, so that a body wrongly sent after HEAD would be seen.
    const RawAnswer answer = parseRaw(rawExchange(sandbox.port(), rawRequest(verb, path.toUtf8())));
    QCOMPARE(answer.status, status);
    if (verb == "HEAD")
        QCOMPARE(answer.body, QByteArray());
    if (status != 200)
        return;
    QCOMPARE(answer.headers.value("content-type"), contentType);
    // HEAD declares the full size of the file although it sends none of it, so a client can learn
    // the size before the download.
    QCOMPARE(answer.headers.value("content-length").toLongLong(), contents[file].size());
    if (verb != "HEAD")
        QVERIFY(answer.body == contents[file]);
}

void SandboxTest::updateFilesAreReadOnEveryRequest() {
    QTemporaryDir first, second;
    const QString firstVersion = first.filePath(QStringLiteral("versioninfo.txt"));
    QVERIFY(writeFile(firstVersion, "3.7.2.0"));
    QVERIFY(sandbox.setUpdateFolder(first.path()));
    QCOMPARE(client.get(vendorUrl(VersionPath)).body, QByteArray("3.7.2.0"));
    // The file is rewritten with no word to the sandbox, so the new text can only come from
    // reading the file again.
    QVERIFY(writeFile(firstVersion, "3.7.3.0"));
    QCOMPARE(client.get(vendorUrl(VersionPath)).body, QByteArray("3.7.3.0"));

    // A program of tens of MB arrives whole.
    const QByteArray large = binaryBytes(32 * 1024 * 1024);
    QVERIFY(writeFile(first.filePath(QStringLiteral("Orvello")), large));
    const Answer program = client.get(vendorUrl(ProgramPath));
    QCOMPARE(program.error, QNetworkReply::NoError);
    // 33,554,432 bytes. Checked besides the content, because a client tells a whole download by
    // this header.
    QCOMPARE(program.declaredLength, large.size());
    QVERIFY(program.body == large);

    QVERIFY(writeFile(second.filePath(QStringLiteral("versioninfo.txt")), "4.0.0.0"));
    // Setting the folder answers with the new value, and a GET of the same path reads it back.
    QCOMPARE(control("POST", QStringLiteral("/control/update"),
                     {{QStringLiteral("folder"), second.path()}})[QStringLiteral("folder")]
                 .toString(),
             second.path());
    QCOMPARE(control("GET", QStringLiteral("/control/update"))[QStringLiteral("folder")].toString(),
             second.path());
    QCOMPARE(client.get(vendorUrl(VersionPath)).body, QByteArray("4.0.0.0"));
    // The new folder has no program. The one in the first folder must no longer be served.
    QCOMPARE(client.get(vendorUrl(ProgramPath)).status, 404);
    // A deleted file is noticed on the next request, too.
    QVERIFY(QFile::remove(second.filePath(QStringLiteral("versioninfo.txt"))));
    QCOMPARE(client.get(vendorUrl(VersionPath)).status, 404);
}

void SandboxTest::updateFolderFromTheCommandLine() {
    QTemporaryDir folder;
    QVERIFY(writeFile(folder.filePath(QStringLiteral("versioninfo.txt")), "3.7.2.0"));
    // Started by hand instead of through SandboxProcess, so that the test controls the command
    // line itself.
    QProcess process;
    // Error output goes to the test's own, while standard output stays with the process object,
    // where the line with the port is read.
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // Port 0 lets the system choose a free one, so this process does not collide with the shared
    // sandbox; the first output line tells which it is.
    process.start(QStringLiteral(ORVELLO_SANDBOX_PATH),
                  {QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--catalogue"),
                   SandboxProcess::demoCatalogueFile(), QStringLiteral("--update-folder"), folder.path(),
                   QStringLiteral("--exit-on-stdin-eof")});
    // Closing standard input makes the process end by itself because of its last option; it is
    // killed if that takes more than 3 seconds. As a guard it also runs when a check fails.
    const auto stop = qScopeGuard([&] {
        process.closeWriteChannel();
        if (!process.waitForFinished(3000))
            process.kill();
        process.waitForFinished(3000);
    });
    QVERIFY(process.waitForStarted(10000));
    QTRY_VERIFY_WITH_TIMEOUT(process.canReadLine(), 10000);
    const QByteArray line = process.readLine().trimmed();
    QVERIFY2(line.startsWith("listening on 127.0.0.1:"), line.constData());
    // Cuts off the words before the address, which leaves host and port for the URL.
    const QByteArray root = "http://" + line.mid(int(qstrlen("listening on ")));

    QCOMPARE(client.get(root + VersionPath.toUtf8()).body, QByteArray("3.7.2.0"));
    const QJsonObject folderSetting =
        QJsonDocument::fromJson(client.get(root + "/control/update").body).object();
    QCOMPARE(folderSetting[QStringLiteral("folder")].toString(), folder.path());
}

void SandboxTest::vendorFaults_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<QJsonObject>("fault");
    QTest::addColumn<bool>("transportError");
    QTest::addColumn<int>("status");      // checked without a transport error
    QTest::addColumn<QByteArray>("body"); // likewise
    QTest::addColumn<QByteArray>("contentType");

    const QString kind = QStringLiteral("kind");
    // The faults carry their own body, so the answer can be compared in full instead of by a
    // piece.
    const QByteArray page = QStringLiteral("<html><body>服务器维护中</body></html>").toUtf8();
    const QByteArray scriptError = "Microsoft VBScript runtime error '800a000d'";
    QTest::newRow("drop, program") << ProgramPath << QJsonObject{{kind, QStringLiteral("drop")}} << true << 0
                                   << QByteArray() << QByteArray();
    QTest::newRow("drop, allowance") << AllowancePath << QJsonObject{{kind, QStringLiteral("drop")}} << true
                                     << 0 << QByteArray() << QByteArray();
    QTest::newRow("html, version") << VersionPath
                                   << QJsonObject{{kind, QStringLiteral("html")},
                                                  {QStringLiteral("body"), QString::fromUtf8(page)}}
                                   << false << 200 << page << QByteArray("text/html; charset=utf-8");
    // A status can be given with the page. Without one, as in the row above, it is 200.
    QTest::newRow("html with a status, notice")
        << NoticePath
        << QJsonObject{{kind, QStringLiteral("html")},
                       {QStringLiteral("status"), 404},
                       {QStringLiteral("body"), QString::fromUtf8(page)}}
        << false << 404 << page << QByteArray("text/html; charset=utf-8");
    // For a vendor path a malformed answer is a wrong text under the usual type and status, so
    // nothing but the content gives it away.
    QTest::newRow("malformed, allowance")
        << AllowancePath
        << QJsonObject{{kind, QStringLiteral("malformed")},
                       {QStringLiteral("body"), QString::fromUtf8(scriptError)}}
        << false << 200 << scriptError << QByteArray("text/plain; charset=UTF-8");
}

// The fault meets the next request for its path only: not an API call, not another vendor path.
void SandboxTest::vendorFaults() {
    QFETCH(QString, path);
    QFETCH(QJsonObject, fault);
    QFETCH(bool, transportError);
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(QByteArray, contentType);

    QTemporaryDir folder;
    const QByteArray program = binaryBytes(64 * 1024);
    // The files are there so that the request after the fault succeeds and the fault is the only
    // cause of a failure.
    QVERIFY(writeFile(folder.filePath(QStringLiteral("Orvello")), program));
    QVERIFY(writeFile(folder.filePath(QStringLiteral("versioninfo.txt")), "3.7.2.0"));
    QVERIFY(sandbox.setUpdateFolder(folder.path()));
    // Faults for vendor requests are tied to a path instead of a method.
    fault.insert(QStringLiteral("path"), path);
    QVERIFY(armFault(fault));

    QCOMPARE(errorCode(call(QStringLiteral("taobao.items.list.get"),
                            {{QStringLiteral("num_iids"), SupplierSkuItem},
                             {QStringLiteral("fields"), QStringLiteral("title")}})
                           .body),
             0);
    // Picks a path other than the faulted one, as the notice is itself among the rows.
    const QString otherPath = path == NoticePath ? AllowancePath : NoticePath;
    QCOMPARE(client.get(vendorUrl(otherPath)).error, QNetworkReply::NoError);

    const Answer faulted = client.get(vendorUrl(path));
    // Network-layer errors (a connection closed, a time-out), not an HTTP status.
    QCOMPARE(faulted.error > QNetworkReply::NoError &&
                 faulted.error < QNetworkReply::ProxyConnectionRefusedError,
             transportError);
    if (!transportError) {
        QCOMPARE(faulted.status, status);
        QCOMPARE(faulted.body, body);
        QCOMPARE(faulted.contentType, contentType);
    }

    // For one request only, and the client did not send it twice.
    QCOMPARE(client.get(vendorUrl(path)).error, QNetworkReply::NoError);
    // Counts the requests for this path: the faulted one and the clean one after it. A third would
    // mean that the client had repeated one.
    int requests = 0;
    for (const QJsonValue& request : vendorRequests())
        requests += request[QStringLiteral("path")].toString() == path;
    QCOMPARE(requests, 2);
}

void SandboxTest::faultsOnVendorPathsAreChecked_data() {
    QTest::addColumn<QJsonObject>("fault");
    QTest::addColumn<bool>("accepted");
    auto fault = [](const QString& path, const QString& kind) {
        return QJsonObject{{QStringLiteral("path"), path}, {QStringLiteral("kind"), kind}};
    };
    auto with = [](QJsonObject object, const QString& key, const QJsonValue& value) {
        object.insert(key, value);
        return object;
    };
    QTest::newRow("drop") << fault(ProgramPath, QStringLiteral("drop")) << true;
    // \"*\" as the method is allowed beside a path, while a named API method is not, as a vendor
    // request has none.
    QTest::newRow("any method") << with(fault(NoticePath, QStringLiteral("stall")), QStringLiteral("method"),
                                        QStringLiteral("*"))
                                << true;
    QTest::newRow("an API method") << with(fault(NoticePath, QStringLiteral("drop")),
                                           QStringLiteral("method"), QStringLiteral("taobao.items.list.get"))
                                   << false;
    // An isp error is an XML answer of the gateway and has no meaning for a vendor text; likewise
    // there is no call to run for the kind below.
    QTest::newRow("a platform error") << fault(AllowancePath, QStringLiteral("isp")) << false;
    QTest::newRow("a call to run") << fault(ProgramPath, QStringLiteral("apply-then-drop")) << false;
    // 0 is a valid length: the headers are sent and no body follows. A negative one is refused.
    QTest::newRow("truncate, no bytes")
        << with(fault(SignaturePath, QStringLiteral("truncate")), QStringLiteral("bytes"), 0) << true;
    QTest::newRow("truncate, bytes below 0")
        << with(fault(SignaturePath, QStringLiteral("truncate")), QStringLiteral("bytes"), -1) << false;
}

void SandboxTest::faultsOnVendorPathsAreChecked() {
    QFETCH(QJsonObject, fault);
    QFETCH(bool, accepted);
    QCOMPARE(armFault(fault), accepted);
    // A refused fault must not be left in the list, where it would meet a later request.
    QCOMPARE(control("GET", QStringLiteral("/control/faults"))[QStringLiteral("faults")].toArray().size(),
             accepted ? 1 : 0);
}

void SandboxTest::truncateSendsTheFullLengthAndPartOfTheBody_data() {
    QTest::addColumn<int>("bytes"); // -1: not given
    QTest::addColumn<int>("sent");
    QTest::newRow("1000 bytes") << 1000 << 1000;
    QTest::newRow("by default 1024") << -1 << 1024;
    QTest::newRow("none") << 0 << 0;
}

void SandboxTest::truncateSendsTheFullLengthAndPartOfTheBody() {
    QFETCH(int, bytes);
    QFETCH(int, sent);
    QTemporaryDir folder;
    const QByteArray program = binaryBytes(200 * 1024);
    QVERIFY(writeFile(folder.filePath(QStringLiteral("Orvello")), program));
    QVERIFY(sandbox.setUpdateFolder(folder.path()));
    // The count of -1 keeps the fault armed beyond one request. The test fetches the program
    // twice, and the client may repeat its GET.
    QJsonObject fault{{QStringLiteral("path"), ProgramPath},
                      {QStringLiteral("kind"), QStringLiteral("truncate")},
                      {QStringLiteral("count"), -1}};
    if (bytes >= 0)
        fault.insert(QStringLiteral("bytes"), bytes);
    QVERIFY(armFault(fault));

    const RawAnswer raw = parseRaw(rawExchange(sandbox.port(), rawRequest("GET", ProgramPath.toUtf8())));
    QCOMPARE(raw.status, 200);
    // The header promises all 204,800 bytes while, for example, 1000 arrive.
    QCOMPARE(raw.headers.value("content-length").toLongLong(), program.size());
    QCOMPARE(raw.body.size(), sent);
    // What does arrive is the beginning of the file, unchanged.
    QVERIFY(raw.body == program.left(sent));

    // QNetworkAccessManager (Qt 6.4) reports such a transfer as an error, or, when the close comes
    // with the last bytes, ends it without one (resending a GET first, at times): the received
    // length against Content-Length is what tells it for sure.
    const Answer broken = client.get(vendorUrl(ProgramPath));
    QCOMPARE(broken.declaredLength, program.size());
    // Holds for both ways the client may report the cut, which is why neither the error nor an
    // exact size is checked.
    QVERIFY(broken.body.size() < program.size());
}

// On an API call the call runs; its answer is cut after `bytes`.
void SandboxTest::truncateOnAnApiCallRunsIt() {
    const int before = sandbox.item(SellerPlainItem)[QStringLiteral("num")].toInt();
    QVERIFY(sandbox.injectFault(QStringLiteral("taobao.item.quantity.update"), QStringLiteral("truncate"), 1,
                                {{QStringLiteral("bytes"), 20}}));
    const QByteArray data = signedBody(QStringLiteral("taobao.item.quantity.update"),
                                       {{QStringLiteral("session"), SellerSession},
                                        {QStringLiteral("num_iid"), SellerPlainItem},
                                        {QStringLiteral("quantity"), QStringLiteral("2")},
                                        {QStringLiteral("type"), QStringLiteral("2")}});
    const RawAnswer answer = parseRaw(
        rawExchange(sandbox.port(), "POST /router/rest HTTP/1.1\r\nHost: 127.0.0.1\r\n"
                                    "Content-Type: application/x-www-form-urlencoded\r\nContent-Length: " +
                                        QByteArray::number(data.size()) + "\r\n\r\n" + data));
    QCOMPARE(answer.status, 200);
    // The first 20 bytes of the XML declaration, counting the space at the end.
    QCOMPARE(answer.body, QByteArray("<?xml version=\"1.0\" "));
    // The header still gives the length of the whole answer, so the cut can be recognised.
    QVERIFY(answer.headers.value("content-length").toLongLong() > 20);
    QCOMPARE(sandbox.item(SellerPlainItem)[QStringLiteral("num")].toInt(), before + 2);
    QCOMPARE(sandbox.calls().last()[QStringLiteral("answered")].toString(), QStringLiteral("truncate"));
}

void SandboxTest::apiFaultsLeaveVendorRequestsAlone() {
    // \"*\" covers the API methods only. The vendor requests that follow must neither fail nor use
    // the fault up.
    QVERIFY(sandbox.injectFault(QStringLiteral("*"), QStringLiteral("drop"), 1));
    const Answer notice = client.get(vendorUrl(NoticePath));
    QCOMPARE(notice.error, QNetworkReply::NoError);
    QCOMPARE(notice.body, DemoNotice.toUtf8());
    QCOMPARE(client.get(vendorUrl(AllowancePath) + "?codeid=x").error, QNetworkReply::NoError);
    // Still armed for the next API call.
    QVERIFY(addStock(SellerPlainItem, 1).error != QNetworkReply::NoError);
}

void SandboxTest::vendorStall_data() {
    QTest::addColumn<QString>("end"); // how the hold ends: "drop", "answer", or a reset
    QTest::newRow("then drop") << QStringLiteral("drop");
    QTest::newRow("then answer") << QStringLiteral("answer");
    QTest::newRow("ended by a reset") << QStringLiteral("reset");
}

void SandboxTest::vendorStall() {
    QFETCH(QString, end);
    const bool byReset = end == QStringLiteral("reset");
    // With a reset the hold is far longer than the test may last, so only the reset can end it in
    // time. Otherwise 1.5 seconds are enough to measure.
    const int holdMs = byReset ? 60000 : 1500;
    QTemporaryDir folder;
    const QByteArray program = binaryBytes(256 * 1024);
    QVERIFY(writeFile(folder.filePath(QStringLiteral("Orvello")), program));
    QVERIFY(sandbox.setUpdateFolder(folder.path()));
    // `then` says what follows the hold. In the reset row its value does not matter, as the reset
    // comes long before.
    QVERIFY(armFault({{QStringLiteral("path"), ProgramPath},
                      {QStringLiteral("kind"), QStringLiteral("stall")},
                      {QStringLiteral("ms"), holdMs},
                      {QStringLiteral("then"), byReset ? QStringLiteral("drop") : end}}));

    QElapsedTimer sinceSent;
    // A plain socket keeps the download open while the client makes other requests, and it shows
    // whether any byte came.
    QTcpSocket download;
    download.connectToHost(QHostAddress::LocalHost, sandbox.port());
    QVERIFY(download.waitForConnected(5000));
    // Started before the request is written, so the measured time cannot be shorter than the hold
    // itself.
    sinceSent.start();
    download.write(rawRequest("GET", ProgramPath.toUtf8()));
    QVERIFY(download.waitForBytesWritten(5000));
    // Waits until the sandbox has the request. Only then do the request for the notice and the
    // reset meet a download that is being held.
    QTRY_COMPARE(vendorRequests().size(), 1);

    // Meanwhile other requests are answered.
    QElapsedTimer other;
    other.start();
    QCOMPARE(client.get(vendorUrl(NoticePath)).body, DemoNotice.toUtf8());
    QVERIFY(other.elapsed() < 1000);

    if (byReset)
        QVERIFY(sandbox.reset());
    // Reads until the server closes, with a limit far above the 1.5 seconds of the hold.
    const RawAnswer received = parseRaw(readUntilClosed(download, 20000));
    if (byReset) {
        QCOMPARE(received.status, 0); // closed without a byte
        // Far less than the 60 seconds of the hold, so the reset must have ended it.
        QVERIFY(sinceSent.elapsed() < 10000);
        return;
    }
    // Allows 100 ms for the difference between the two processes' timers.
    QVERIFY(sinceSent.elapsed() >= holdMs - 100);
    QCOMPARE(received.status, 200);
    if (end == QStringLiteral("answer")) {
        QVERIFY(received.body == program);
    } else {
        // After the hold the drop still sends a status line and the full length, and then closes
        // before the body is complete.
        QVERIFY(received.body.size() < received.headers.value("content-length").toLongLong());
    }
}

// An application object without a GUI is enough: the tests need an event loop for the network and
// no window.
QTEST_GUILESS_MAIN(SandboxTest)
#include "tst_sandbox.moc"
