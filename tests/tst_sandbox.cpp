// orvello-sandbox's own contract, seen from a plain HTTP client: signatures, the relay suffix,
// field selection, stock and price rules, faults and reset. The signature is built here by hand,
// independently of the sandbox's code.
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
#include <QScopeGuard>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QXmlStreamReader>
#include <algorithm>

namespace {

using Pairs = QList<QPair<QString, QString>>;

const QString AppKey = QStringLiteral("30475196");
const QString Secret = QStringLiteral("6be93c07a1d54f28e6b0c7a3914d8f52");
const QString SellerSession =
    QStringLiteral("6100e5b9a3c1d7f2048b6e9d3a5c7f1e2b8d4a6c0e9f3b5d7a1c2e4f6b8d0a9c7");
const QString SellerPriceSession =
    QStringLiteral("6201c4e8a2f6b0d3957e1c5a9d3f7b2e6c0a4d8f1b5e9c3a7d2f6b0e4c8a1d5f9");
const QString SupplierSkuItem = QStringLiteral("520314786004");   // title with quotes and a comma, 9 SKUs
const QString SupplierPlainItem = QStringLiteral("520314786121"); // no SKUs
const QString SellerSkuItem = QStringLiteral("630871245002");     // 12 SKUs at 129.90
const QString SellerPlainItem = QStringLiteral("630871245170");   // no SKUs

// The signature as the platform defines it: md5 of secret + sorted key/value pairs + secret.
QString handSignature(Pairs pairs, const QString& secret) {
    std::sort(pairs.begin(), pairs.end(),
              [](const auto& a, const auto& b) { return a.first.toUtf8() < b.first.toUtf8(); });
    QString text = secret;
    for (const auto& [key, value] : pairs)
        text += key + value;
    text += secret;
    return QString::fromLatin1(
        QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Md5).toHex().toUpper());
}

// The gateway's time: Beijing time, `offsetSecs` from now.
QString beijingTime(qint64 offsetSecs = 0) {
    return QDateTime::currentDateTimeUtc()
        .addSecs(offsetSecs)
        .toOffsetFromUtc(8 * 3600)
        .toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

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
    pairs.removeIf([&](const auto& pair) { return pair.first == key; });
    if (!value.isNull())
        pairs.append({key, value});
    return pairs;
}

// The HMAC signatures ("hmac", "hmac-sha256"): keyed with the secret over the sorted pairs alone.
QString handHmac(Pairs pairs, const QString& secret, QCryptographicHash::Algorithm algorithm) {
    std::sort(pairs.begin(), pairs.end(),
              [](const auto& a, const auto& b) { return a.first.toUtf8() < b.first.toUtf8(); });
    QString text;
    for (const auto& [key, value] : pairs)
        text += key + value;
    return QString::fromLatin1(
        QMessageAuthenticationCode::hash(text.toUtf8(), secret.toUtf8(), algorithm).toHex().toUpper());
}

// The body the program posts: sorted pairs joined raw (not percent-encoded), then the signature.
QByteArray body(Pairs pairs, const QString& sign) {
    std::sort(pairs.begin(), pairs.end(),
              [](const auto& a, const auto& b) { return a.first.toUtf8() < b.first.toUtf8(); });
    QStringList lines;
    for (const auto& [key, value] : pairs)
        lines.append(key + u'=' + value);
    return (lines.join(u'&') + QStringLiteral("&sign=") + sign).toUtf8();
}

QByteArray signedBody(const QString& method, const Pairs& own, const QString& secret = Secret) {
    const Pairs pairs = callPairs(method, own);
    return body(pairs, handSignature(pairs, secret));
}

struct Answer {
    QNetworkReply::NetworkError error = QNetworkReply::NoError;
    QByteArray body;
};

class Client {
public:
    Client() { manager.setProxy(QNetworkProxy::NoProxy); }

    QNetworkReply* start(const QString& url, const QByteArray& data, int timeoutMs = 10000) {
        QNetworkRequest request{QUrl(url)};
        request.setHeader(QNetworkRequest::ContentTypeHeader,
                          QStringLiteral("application/x-www-form-urlencoded"));
        request.setTransferTimeout(timeoutMs);
        return manager.post(request, data);
    }

    static Answer wait(QNetworkReply* reply) {
        if (!reply->isFinished()) {
            QEventLoop loop;
            QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
            QTimer::singleShot(20000, &loop, &QEventLoop::quit);
            loop.exec();
        }
        Answer answer{reply->error(), reply->isOpen() ? reply->readAll() : QByteArray()};
        reply->deleteLater();
        return answer;
    }

    Answer post(const QString& url, const QByteArray& data, int timeoutMs = 10000) {
        return wait(start(url, data, timeoutMs));
    }

private:
    QNetworkAccessManager manager;
};

QString firstText(const QByteArray& xml, const QString& element) {
    QXmlStreamReader reader(xml);
    while (!reader.atEnd()) {
        if (reader.readNext() == QXmlStreamReader::StartElement && reader.name() == element)
            return reader.readElementText();
    }
    return {};
}

int errorCode(const QByteArray& xml) {
    return xml.contains("<error_response>") ? firstText(xml, QStringLiteral("code")).toInt() : 0;
}

// The names of the child elements of every <tag> element, in document order.
QList<QStringList> childrenOf(const QByteArray& xml, const QString& tag) {
    QList<QStringList> result;
    QXmlStreamReader reader(xml);
    int depth = 0, tagDepth = -1;
    while (!reader.atEnd()) {
        reader.readNext();
        if (reader.isStartElement()) {
            ++depth;
            if (depth == tagDepth + 1 && tagDepth >= 0)
                result.last().append(reader.name().toString());
            if (reader.name() == tag) {
                result.append(QStringList());
                tagDepth = depth;
            }
        } else if (reader.isEndElement()) {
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
    for (const auto& [key, value] : pairs)
        parts.append(key.toUtf8() + '=' + value.toUtf8().toPercentEncoding());
    return parts.join('&');
}

// One request over a connection of its own, written as given; everything the server sent until
// it closed the connection.
QByteArray rawExchange(quint16 port, const QByteArray& request) {
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, port);
    if (!socket.waitForConnected(5000))
        return "not connected";
    socket.write(request);
    socket.waitForBytesWritten(5000);
    QByteArray received;
    QElapsedTimer timer;
    timer.start();
    while (socket.state() == QAbstractSocket::ConnectedState && timer.elapsed() < 10000) {
        socket.waitForReadyRead(200);
        received += socket.readAll();
    }
    return received + socket.readAll();
}

// The gateway's envelope of an answer: the root element's children in order, and the comment
// written after the root.
struct Envelope {
    QString root;
    QStringList children;
    QString commentAfterRoot;
};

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
            ++depth;
        } else if (reader.isEndElement()) {
            if (--depth == 0)
                rootClosed = true;
        } else if (reader.isComment() && rootClosed) {
            envelope.commentAfterRoot = reader.text().toString();
        }
    }
    return envelope;
}

int skuQuantity(const QJsonObject& item, const QString& skuId) {
    for (const QJsonValue& sku : item.value(QStringLiteral("skus")).toArray()) {
        if (sku[QStringLiteral("sku_id")].toString() == skuId)
            return sku[QStringLiteral("quantity")].toInt();
    }
    return -1;
}

int skuSum(const QJsonObject& item) {
    int sum = 0;
    for (const QJsonValue& sku : item.value(QStringLiteral("skus")).toArray())
        sum += sku[QStringLiteral("quantity")].toInt();
    return sum;
}

} // namespace

class SandboxTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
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

private:
    Answer call(const QString& method, const Pairs& own, const SandboxProcess* on = nullptr) {
        return client.post((on ? on : &sandbox)->gatewayUrl(), signedBody(method, own));
    }
    Answer addStock(const QString& numIid, int amount, const SandboxProcess* on = nullptr) {
        return call(QStringLiteral("taobao.item.quantity.update"),
                    {{QStringLiteral("session"), SellerSession},
                     {QStringLiteral("num_iid"), numIid},
                     {QStringLiteral("quantity"), QString::number(amount)},
                     {QStringLiteral("type"), QStringLiteral("2")}},
                    on);
    }

    SandboxProcess sandbox;
    Client client;
};

void SandboxTest::initTestCase() {
    QVERIFY2(sandbox.start(), qPrintable(sandbox.errorString()));
}

void SandboxTest::init() {
    QVERIFY2(sandbox.reset(), qPrintable(sandbox.errorString()));
}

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
    auto search = [](const QString& q) {
        return Pairs{{QStringLiteral("session"), SellerSession},
                     {QStringLiteral("fields"), QStringLiteral("num_iid,title")},
                     {QStringLiteral("q"), q}};
    };
    QTest::newRow("accepted") << list << ids << AppKey << Secret << false << 0;
    QTest::newRow("second built-in pair") << list << ids << QStringLiteral("47390624")
                                          << QStringLiteral("c83e1f9a04b76d25e9a1c0f47b3d2e68") << false << 0;
    QTest::newRow("chinese value, raw UTF-8")
        << onsale << search(QStringLiteral("碎花")) << AppKey << Secret << false << 0;
    QTest::newRow("value containing =")
        << onsale << search(QStringLiteral("A=B")) << AppKey << Secret << false << 0;
    QTest::newRow("other secret") << list << ids << AppKey
                                  << QStringLiteral("c83e1f9a04b76d25e9a1c0f47b3d2e68") << false << 25;
    QTest::newRow("value changed after signing") << list << ids << AppKey << Secret << true << 25;
    QTest::newRow("unknown app key") << list << ids << QStringLiteral("11112222") << Secret << false << 29;
}

void SandboxTest::signature() {
    QFETCH(QString, method);
    QFETCH(Pairs, own);
    QFETCH(QString, appKey);
    QFETCH(QString, signWith);
    QFETCH(bool, changeAfterSigning);
    QFETCH(int, code);

    Pairs pairs = callPairs(method, own, appKey);
    const QString sign = handSignature(pairs, signWith);
    if (changeAfterSigning)
        pairs.append({QStringLiteral("page_no"), QStringLiteral("2")});
    const Answer answer = client.post(sandbox.gatewayUrl(), body(pairs, sign));
    QCOMPARE(answer.error, QNetworkReply::NoError);
    QCOMPARE(errorCode(answer.body), code);
    if (code == 25)
        QCOMPARE(firstText(answer.body, QStringLiteral("msg")), QStringLiteral("Invalid signature"));
    if (code == 29) {
        QCOMPARE(firstText(answer.body, QStringLiteral("msg")), QStringLiteral("Invalid app Key"));
        QCOMPARE(firstText(answer.body, QStringLiteral("sub_code")), QStringLiteral("isv.appkey-not-exists"));
    }
    QCOMPARE(sandbox.calls().last()[QStringLiteral("signatureOk")].toBool(), code == 0);
}

// The digest below was taken with `printf '%s' <text> | md5sum` over the same text.
void SandboxTest::signatureAgreesWithMd5sum() {
    const Pairs pairs = callPairs(QStringLiteral("taobao.items.onsale.get"),
                                  {{QStringLiteral("fields"), QStringLiteral("num_iid,title")},
                                   {QStringLiteral("q"), QStringLiteral("碎花")},
                                   {QStringLiteral("page_no"), QStringLiteral("1")},
                                   {QStringLiteral("page_size"), QStringLiteral("200")},
                                   {QStringLiteral("session"), SellerSession}});
    const Pairs recorded =
        withPair(pairs, QStringLiteral("timestamp"), QStringLiteral("2024-09-17 10:00:00"));
    QCOMPARE(handSignature(recorded, Secret), QStringLiteral("534585B6A1A5E6DC90C8BECA80F7ED9A"));

    // The same call now: the gateway refuses a timestamp that is not current.
    const QString sign = handSignature(pairs, Secret);
    const Answer answer = client.post(sandbox.gatewayUrl(), body(pairs, sign));
    QCOMPARE(errorCode(answer.body), 0);
    QCOMPARE(firstText(answer.body, QStringLiteral("total_results")), QStringLiteral("1"));
    QCOMPARE(firstText(answer.body, QStringLiteral("title")), QStringLiteral("法式碎花长袖连衣裙女收腰"));
}

void SandboxTest::relayNeedsItsSuffixOutsideTheSignature() {
    const QByteArray signedPart = signedBody(
        QStringLiteral("taobao.items.list.get"),
        {{QStringLiteral("num_iids"), SupplierSkuItem}, {QStringLiteral("fields"), QStringLiteral("title")}});
    // "小鹿家的衣橱" encoded byte by byte, as the program encodes the member name.
    const QByteArray suffix =
        "&codeid=%E5%B0%8F%E9%B9%BF%E5%AE%B6%E7%9A%84%E8%A1%A3%E6%A9%B1&vxversion=3.7.1.7";

    const Answer bare = client.post(sandbox.relayUrl(), signedPart);
    QCOMPARE(errorCode(bare.body), 40);
    QVERIFY(firstText(bare.body, QStringLiteral("msg")).contains(QStringLiteral("codeid")));

    const Answer relayed = client.post(sandbox.relayUrl(), signedPart + suffix);
    QCOMPARE(errorCode(relayed.body), 0);
    QCOMPARE(firstText(relayed.body, QStringLiteral("title")),
             QStringLiteral("【\"暖冬\"特惠】加绒加厚打底衫,女士高领修身上衣"));
    const QJsonObject logged = sandbox.calls().last().toObject();
    QVERIFY(logged[QStringLiteral("relay")].toBool());
    QVERIFY(logged[QStringLiteral("signatureOk")].toBool());
    QCOMPARE(logged[QStringLiteral("params")][QStringLiteral("codeid")].toString(),
             QStringLiteral("小鹿家的衣橱"));

    // The gateway itself knows no suffix: there the two extra pairs break the signature.
    QCOMPARE(errorCode(client.post(sandbox.gatewayUrl(), signedPart + suffix).body), 25);
}

void SandboxTest::listGetAnswersOnlyTheRequestedFields() {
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
    QCOMPARE(items[1], (QStringList{QStringLiteral("num_iid"), QStringLiteral("title")}));
    const QList<QStringList> skus = childrenOf(answer.body, QStringLiteral("sku"));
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
    QTest::newRow("20") << 20 << 0;
    QTest::newRow("21") << 21 << 41;
}

void SandboxTest::listGetTakesAtMostTwentyIds() {
    QFETCH(int, ids);
    QFETCH(int, code);
    QStringList list{SupplierSkuItem};
    for (int i = 1; i < ids; ++i)
        list.append(QString::number(1000 + i));
    const Answer answer = call(QStringLiteral("taobao.items.list.get"),
                               {{QStringLiteral("num_iids"), list.join(u',')},
                                {QStringLiteral("fields"), QStringLiteral("num_iid")}});
    QCOMPARE(errorCode(answer.body), code);
}

void SandboxTest::onsaleAndInventoryPages() {
    int onsale = 0, instock = 0;
    for (const QJsonValue& shop : sandbox.state()[QStringLiteral("shops")].toArray()) {
        if (shop[QStringLiteral("nick")].toString() != QStringLiteral("小鹿家的衣橱"))
            continue;
        for (const QJsonValue& item : shop[QStringLiteral("items")].toArray())
            ++(item[QStringLiteral("approve_status")].toString() == QStringLiteral("onsale") ? onsale
                                                                                             : instock);
    }
    QVERIFY(onsale > 20 && instock > 0);
    auto page = [&](const QString& method, int no, int size) {
        return call(method, {{QStringLiteral("session"), SellerSession},
                             {QStringLiteral("fields"), QStringLiteral("num_iid,approve_status")},
                             {QStringLiteral("page_no"), QString::number(no)},
                             {QStringLiteral("page_size"), QString::number(size)}})
            .body;
    };
    const QByteArray last = page(QStringLiteral("taobao.items.onsale.get"), 3, 10);
    QCOMPARE(firstText(last, QStringLiteral("total_results")).toInt(), onsale);
    QCOMPARE(childrenOf(last, QStringLiteral("item")).size(), onsale - 20);
    const QByteArray warehouse = page(QStringLiteral("taobao.items.inventory.get"), 1, 200);
    QCOMPARE(childrenOf(warehouse, QStringLiteral("item")).size(), instock);
    QVERIFY(!warehouse.contains("<approve_status>onsale"));
    QCOMPARE(errorCode(page(QStringLiteral("taobao.items.onsale.get"), 1, 201)), 41);
}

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
    QVERIFY(current > 0);
    const int sent = belowZero && type == 2 ? -(current + quantity) : quantity;

    Pairs own{{QStringLiteral("session"), SellerSession},
              {QStringLiteral("num_iid"), numIid},
              {QStringLiteral("quantity"), QString::number(sent)},
              {QStringLiteral("type"), QString::number(type)}};
    if (onSku)
        own.append({QStringLiteral("sku_id"), skuId});
    const Answer answer = call(QStringLiteral("taobao.item.quantity.update"), own);
    const QJsonObject after = sandbox.item(numIid);

    if (belowZero) {
        QVERIFY(errorCode(answer.body) != 0);
        QVERIFY(!answer.body.contains("isp."));
        QCOMPARE(after, before);
        return;
    }
    QCOMPARE(errorCode(answer.body), 0);
    const int expected = type == 1 ? sent : current + sent;
    QCOMPARE(onSku ? skuQuantity(after, skuId) : after[QStringLiteral("num")].toInt(), expected);
    if (onSku)
        QCOMPARE(after[QStringLiteral("num")].toInt(), skuSum(after));
    QCOMPARE(firstText(answer.body, QStringLiteral("num_iid")), numIid);
    QCOMPARE(firstText(answer.body, QStringLiteral("num")).toInt(), after[QStringLiteral("num")].toInt());
}

void SandboxTest::skusQuantityUpdate_data() {
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("list"); // "#N" stands for the item's N-th SKU id
    QTest::addColumn<QString>("refusal"); // empty: the call runs
    // The first three SKUs afterwards: "=N" set to N, "+N" N added, "" as before.
    QTest::addColumn<QStringList>("after");
    QTest::newRow("full, two SKUs") << 1 << "#0:4;#1:0" << "" << QStringList{"=4", "=0", ""};
    QTest::newRow("incremental, floor at 0") << 2 << "#0:2;#2:-100000" << "" << QStringList{"+2", "", "=0"};
    QTest::newRow("unknown SKU refuses the whole call") << 1 << "#0:4;999:1" << "isv.sku-not-exist:999" << QStringList{};
    QTest::newRow("negative full quantity") << 1 << "#0:4;#1:-1" << "isv.item-quantity-invalid" << QStringList{};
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
        QCOMPARE(now, before);
        return;
    }
    QCOMPARE(errorCode(answer.body), 0);
    for (int n = 0; n < 3; ++n) {
        const QString id = skus[n][QStringLiteral("sku_id")].toString();
        const int was = skuQuantity(before, id);
        const QString change = after[n];
        const int expected = change.isEmpty()           ? was
                             : change.startsWith(u'+') ? was + change.mid(1).toInt()
                                                       : change.mid(1).toInt();
        QCOMPARE(skuQuantity(now, id), expected);
        QVERIFY(answer.body.contains(QStringLiteral("<sku><sku_id>%1</sku_id><quantity>%2</quantity></sku>")
                                         .arg(id)
                                         .arg(skuQuantity(now, id))
                                         .toUtf8()));
    }
    QCOMPARE(now[QStringLiteral("num")].toInt(), skuSum(now));
}

// Two calls a second at most: the third is refused with code 7 and the seconds of the ban, which
// count down; after the ban calls run again. A reset lifts the limit.
void SandboxTest::callLimitBansTheAppKey() {
    QVERIFY(sandbox.setLimits({{"callsPerSecond", 2}, {"banSeconds", 2}}));
    const QList<int> codes{errorCode(addStock(SellerPlainItem, 1).body), errorCode(addStock(SellerPlainItem, 1).body)};
    QCOMPARE(codes, (QList<int>{0, 0}));
    const Answer limited = addStock(SellerPlainItem, 1);
    QCOMPARE(errorCode(limited.body), 7);
    QVERIFY2(limited.body.contains("This ban will last 2 more seconds"), limited.body.constData());
    QTest::qWait(1100);
    QVERIFY2(addStock(SellerPlainItem, 1).body.contains("This ban will last 1 more seconds"), "");
    QTest::qWait(1000);
    QCOMPARE(errorCode(addStock(SellerPlainItem, 1).body), 0);
    QVERIFY(sandbox.reset());
    for (int i = 0; i < 4; ++i)
        QCOMPARE(errorCode(addStock(SellerPlainItem, 1).body), 0);
}

// After two more calls with a session, every session is refused as expired; calls without a
// session still run.
void SandboxTest::sessionsExpireAfterCalls() {
    QVERIFY(sandbox.setLimits({{"expireSessionsAfterCalls", 2}}));
    QCOMPARE(errorCode(addStock(SellerPlainItem, 1).body), 0);
    QCOMPARE(errorCode(addStock(SellerPlainItem, 1).body), 0);
    const Answer expired = addStock(SellerPlainItem, 1);
    QCOMPARE(errorCode(expired.body), 27);
    QVERIFY(expired.body.contains("session-expired"));
    const Answer open = call(QStringLiteral("taobao.items.list.get"),
                             {{QStringLiteral("num_iids"), SupplierSkuItem}, {QStringLiteral("fields"), QStringLiteral("title")}});
    QCOMPARE(errorCode(open.body), 0);
}

void SandboxTest::refusals_data() {
    QTest::addColumn<QString>("method");
    QTest::addColumn<Pairs>("own");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("text");

    const Pairs listing{{QStringLiteral("fields"), QStringLiteral("num_iid")}};
    QTest::newRow("onsale without session") << QStringLiteral("taobao.items.onsale.get") << listing << 26
                                            << QStringLiteral("<msg>Missing session</msg>");
    QTest::newRow("unknown session")
        << QStringLiteral("taobao.items.list.get")
        << Pairs{{QStringLiteral("num_iids"), SupplierSkuItem},
                 {QStringLiteral("fields"), QStringLiteral("title")},
                 {QStringLiteral("session"), QStringLiteral("6100nobody")}}
        << 27 << QStringLiteral("<msg>Invalid session</msg><sub_code>invalid-sessionkey</sub_code>");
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
    const QJsonObject before = sandbox.state();
    const Answer answer = call(method, own);
    QCOMPARE(errorCode(answer.body), code);
    QVERIFY2(QString::fromUtf8(answer.body).contains(text), answer.body.constData());
    QCOMPARE(sandbox.state(), before);
}

void SandboxTest::itemPriceStaysWithinSkuPrices() {
    const QString properties =
        sandbox.item(SellerSkuItem)[QStringLiteral("skus")][0][QStringLiteral("properties")].toString();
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
    QCOMPARE(sandbox.item(SellerSkuItem)[QStringLiteral("skus")][0][QStringLiteral("price")].toString(),
             QStringLiteral("129.90"));
    QCOMPARE(skuPrice(QStringLiteral("140"), QString()), 0);
    QCOMPARE(skuPrice(QStringLiteral("145.5"), QStringLiteral("135")), 0);
    // More than a tenth away from the item's price (135 ± 13.50).
    QCOMPARE(skuPrice(QStringLiteral("148.51"), QString()), 15);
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
    QCOMPARE(itemPrice(QStringLiteral("100")), 15);
    QCOMPARE(itemPrice(QStringLiteral("130")), 0);
    QCOMPARE(sandbox.item(SellerSkuItem)[QStringLiteral("price")].toString(), QStringLiteral("130.00"));
}

void SandboxTest::listingAndDelisting() {
    auto status = [&] { return sandbox.item(SellerPlainItem)[QStringLiteral("approve_status")].toString(); };
    const Pairs item{{QStringLiteral("session"), SellerSession},
                     {QStringLiteral("num_iid"), SellerPlainItem}};
    QCOMPARE(status(), QStringLiteral("onsale"));
    QCOMPARE(errorCode(call(QStringLiteral("taobao.item.update.delisting"), item).body), 0);
    QCOMPARE(status(), QStringLiteral("instock"));
    QCOMPARE(errorCode(call(QStringLiteral("taobao.item.update.listing"),
                            item + Pairs{{QStringLiteral("num"), QStringLiteral("0")}})
                           .body),
             41);
    QCOMPARE(status(), QStringLiteral("instock"));
    const Answer listed = call(QStringLiteral("taobao.item.update.listing"),
                               item + Pairs{{QStringLiteral("num"), QStringLiteral("5")}});
    QVERIFY(listed.body.contains("<item_update_listing_response>"));
    QCOMPARE(status(), QStringLiteral("onsale"));
    QCOMPARE(sandbox.item(SellerPlainItem)[QStringLiteral("num")].toInt(), 5);
}

void SandboxTest::protocolChecks_data() {
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value"); // null: the pair is left out
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("msg");
    const QString timestamp = QStringLiteral("timestamp");
    const QString none;
    QTest::newRow("timestamp now") << timestamp << beijingTime() << 0 << QString();
    QTest::newRow("timestamp 9 minutes behind") << timestamp << beijingTime(-540) << 0 << QString();
    QTest::newRow("timestamp 9 minutes ahead") << timestamp << beijingTime(540) << 0 << QString();
    QTest::newRow("timestamp 11 minutes behind")
        << timestamp << beijingTime(-660) << 31 << "Invalid timestamp";
    QTest::newRow("timestamp 11 minutes ahead") << timestamp << beijingTime(660) << 31 << "Invalid timestamp";
    QTest::newRow("timestamp in UTC")
        << timestamp << QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) << 31
        << "Invalid timestamp";
    QTest::newRow("timestamp in milliseconds")
        << timestamp << QString::number(QDateTime::currentMSecsSinceEpoch()) << 0 << QString();
    QTest::newRow("timestamp not a time")
        << timestamp << QStringLiteral("yesterday") << 31 << "Invalid timestamp";
    QTest::newRow("no timestamp") << timestamp << none << 30 << "Missing timestamp";
    QTest::newRow("no v") << QStringLiteral("v") << none << 32 << "Missing version";
    QTest::newRow("v 1.0") << QStringLiteral("v") << QStringLiteral("1.0") << 34 << "Unsupported version";
    QTest::newRow("no sign_method") << QStringLiteral("sign_method") << none << 40
                                    << "Missing required arguments:sign_method";
    QTest::newRow("sign_method sha1")
        << QStringLiteral("sign_method") << QStringLiteral("sha1") << 41 << "Invalid arguments:sign_method";
    QTest::newRow("sign_method hmac")
        << QStringLiteral("sign_method") << QStringLiteral("hmac") << 0 << QString();
    QTest::newRow("sign_method hmac-sha256")
        << QStringLiteral("sign_method") << QStringLiteral("hmac-sha256") << 0 << QString();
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
    const Pairs pairs = key == QLatin1String("sign")
                            ? callPairs(QStringLiteral("taobao.items.list.get"), own)
                            : withPair(callPairs(QStringLiteral("taobao.items.list.get"), own), key, value);
    QString sign = handSignature(pairs, Secret);
    if (value == QLatin1String("hmac"))
        sign = handHmac(pairs, Secret, QCryptographicHash::Md5);
    if (value == QLatin1String("hmac-sha256"))
        sign = handHmac(pairs, Secret, QCryptographicHash::Sha256);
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
    const QByteArray query = encodedForm(pairs) + "&sign=" + handSignature(pairs, Secret).toLatin1();
    const QByteArray received = rawExchange(
        sandbox.port(), verb + " /router/rest?" + query +
                            " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\nContent-Length: 0\r\n\r\n");
    QVERIFY2(received.startsWith("HTTP/1.1 " + QByteArray::number(status) + ' '), received.constData());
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
    QVERIFY2(answer.body.startsWith("<?xml version=\"1.0\" encoding=\"utf-8\"?>"), answer.body.constData());
    const Envelope envelope = envelopeOf(answer.body);
    QCOMPARE(envelope.root, root);
    QVERIFY2(envelope.children.size() >= 2, answer.body.constData());
    QCOMPARE(envelope.children.last(), QStringLiteral("request_id"));
    QCOMPARE(envelope.children.count(QStringLiteral("request_id")), 1);
    QVERIFY(!firstText(answer.body, QStringLiteral("request_id")).isEmpty());
    QVERIFY2(envelope.commentAfterRoot.startsWith(QLatin1String("top")), answer.body.constData());
    QVERIFY(answer.body.endsWith("-->"));
}

void SandboxTest::expiredSessionIsRefused() {
    const QJsonObject loaded = sandbox.state();
    const auto restore = qScopeGuard([&] { QVERIFY(sandbox.loadCatalogue(loaded)); });
    QJsonObject expired = loaded;
    QJsonArray shops = expired[QStringLiteral("shops")].toArray();
    for (qsizetype s = 0; s < shops.size(); ++s) {
        QJsonObject shop = shops[s].toObject();
        QJsonArray accounts = shop[QStringLiteral("accounts")].toArray();
        for (qsizetype a = 0; a < accounts.size(); ++a) {
            QJsonObject account = accounts[a].toObject();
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
    QCOMPARE(sandbox.item(SellerPlainItem)[QStringLiteral("num")].toInt(), before);
    // The state keeps the mark, so a saved catalogue loads the same way.
    QVERIFY(QJsonDocument(sandbox.state()).toJson().contains("\"sessionExpired\": true"));
}

void SandboxTest::faults_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QJsonObject>("extra");
    QTest::addColumn<bool>("transportError");
    QTest::addColumn<QByteArray>("bodyHas");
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
    QTest::newRow("apply-then-drop") << QStringLiteral("apply-then-drop") << QJsonObject{} << true
                                     << QByteArray() << true;
}

void SandboxTest::faults() {
    QFETCH(QString, kind);
    QFETCH(QJsonObject, extra);
    QFETCH(bool, transportError);
    QFETCH(QByteArray, bodyHas);
    QFETCH(bool, applied);

    const int before = sandbox.item(SellerPlainItem)[QStringLiteral("num")].toInt();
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
    if (kind == QStringLiteral("malformed")) {
        QXmlStreamReader reader(faulted.body);
        while (!reader.atEnd())
            reader.readNext();
        QVERIFY(reader.hasError());
    }
    QCOMPARE(sandbox.item(SellerPlainItem)[QStringLiteral("num")].toInt(), before + (applied ? 1 : 0));
    // One call reached the sandbox for the faulted request: the client did not resend it behind our back.
    const QJsonArray calls = sandbox.calls();
    QCOMPARE(calls.size(), 2);
    QCOMPARE(calls.last()[QStringLiteral("answered")].toString(), kind);

    // The fault was for one call only.
    const Answer next = addStock(SellerPlainItem, 1);
    QCOMPARE(next.error, QNetworkReply::NoError);
    QCOMPARE(errorCode(next.body), 0);
    QCOMPARE(sandbox.calls().last()[QStringLiteral("answered")].toString(), QStringLiteral("ok"));
}

// The call runs, then the connection closes before a byte of the answer: a client cannot tell this
// from a connection the server closed before reading the request.
void SandboxTest::applyThenCloseRunsTheCallAndSendsNothing() {
    const int before = sandbox.item(SellerPlainItem)[QStringLiteral("num")].toInt();
    QVERIFY(sandbox.injectFault(QStringLiteral("taobao.item.quantity.update"),
                                QStringLiteral("apply-then-close"), 1));
    const QByteArray data = signedBody(QStringLiteral("taobao.item.quantity.update"),
                                       {{QStringLiteral("session"), SellerSession},
                                        {QStringLiteral("num_iid"), SellerPlainItem},
                                        {QStringLiteral("quantity"), QStringLiteral("3")},
                                        {QStringLiteral("type"), QStringLiteral("2")}});
    const QByteArray received =
        rawExchange(sandbox.port(), "POST /router/rest HTTP/1.1\r\nHost: 127.0.0.1\r\n"
                                    "Content-Type: application/x-www-form-urlencoded\r\nContent-Length: " +
                                        QByteArray::number(data.size()) + "\r\n\r\n" + data);
    QCOMPARE(received, QByteArray());
    QCOMPARE(sandbox.item(SellerPlainItem)[QStringLiteral("num")].toInt(), before + 3);
    const QJsonArray calls = sandbox.calls();
    QCOMPARE(calls.size(), 1);
    QCOMPARE(calls[0][QStringLiteral("answered")].toString(), QStringLiteral("apply-then-close"));
}

void SandboxTest::stallHoldsOneCallWithoutBlockingOthers() {
    const int before = sandbox.item(SellerPlainItem)[QStringLiteral("num")].toInt();
    QVERIFY(sandbox.injectFault(QStringLiteral("taobao.item.quantity.update"), QStringLiteral("stall"), 1));
    Client stalled;
    QNetworkReply* held = stalled.start(sandbox.gatewayUrl(),
                                        signedBody(QStringLiteral("taobao.item.quantity.update"),
                                                   {{QStringLiteral("session"), SellerSession},
                                                    {QStringLiteral("num_iid"), SellerPlainItem},
                                                    {QStringLiteral("quantity"), QStringLiteral("1")},
                                                    {QStringLiteral("type"), QStringLiteral("2")}}),
                                        1500);
    QTRY_COMPARE(sandbox.calls().size(), 1);

    QElapsedTimer timer;
    timer.start();
    const Answer other =
        call(QStringLiteral("taobao.items.list.get"), {{QStringLiteral("num_iids"), SupplierSkuItem},
                                                       {QStringLiteral("fields"), QStringLiteral("title")}});
    QCOMPARE(errorCode(other.body), 0);
    QVERIFY(timer.elapsed() < 1000);
    QVERIFY(!held->isFinished());

    const Answer timedOut = Client::wait(held); // the client's time-out ends it
    QVERIFY(timedOut.error != QNetworkReply::NoError);
    QVERIFY(timedOut.body.isEmpty());
    QCOMPARE(sandbox.item(SellerPlainItem)[QStringLiteral("num")].toInt(), before);
}

void SandboxTest::resetRestoresTheCatalogue() {
    const QJsonObject loaded = sandbox.state();
    QCOMPARE(errorCode(addStock(SellerPlainItem, 4).body), 0);
    QVERIFY(sandbox.injectFault(QStringLiteral("*"), QStringLiteral("isp"), 1));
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
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("state.json"));
    const int catalogued = sandbox.item(SellerPlainItem).value(QStringLiteral("num")).toInt();
    auto quantityIn = [&](const SandboxProcess& run) {
        return run.item(SellerPlainItem).value(QStringLiteral("num")).toInt();
    };
    {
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
        QCOMPARE(quantityIn(second), catalogued + 4);
        QVERIFY(second.reset());
        QCOMPARE(quantityIn(second), catalogued);
    }
    {
        SandboxProcess third;
        third.keepStateIn(file);
        QVERIFY2(third.start(), qPrintable(third.errorString()));
        QCOMPARE(quantityIn(third), catalogued);
    }

    QFile damaged(file);
    QVERIFY(damaged.open(QIODevice::WriteOnly | QIODevice::Truncate));
    damaged.write("{\"shops\": [");
    damaged.close();
    SandboxProcess refused;
    refused.keepStateIn(file);
    QVERIFY(!refused.start());
    QVERIFY(damaged.open(QIODevice::ReadOnly));
    QCOMPARE(damaged.readAll(), QByteArray("{\"shops\": ["));
}

QTEST_GUILESS_MAIN(SandboxTest)
#include "tst_sandbox.moc"
