/*
 * Builds a shop of generated rows and times a complete stock upload against a local sandbox
 * process. open() writes the same items to the database and to a catalogue file, starts the
 * sandbox on that file and points the session at it. reset() and callsOf() then talk to the
 * sandbox over HTTP through control(), so they need the host that open() found. PushEveryRow()
 * ties these together: it resets the shop, builds the comparison list and measures one upload. A
 * failed step ends the process through qFatal, so no figure comes from a half-built shop.
 */
#include "bench/BenchShop.h"

#include "bench/BenchStore.h"
#include "common/Dialogs.h"
#include "common/OperationState.h"
#include "comparison/ComparisonModel.h"
#include "comparison/ComparisonOptions.h"
#include "comparison/ComparisonRefresh.h"
#include "store/Database.h"
#include "store/ParameterStore.h"
#include "store/SqlRun.h"
#include "taobao/Credentials.h"
#include "shopwrites/StockUpload.h"

#include <QElapsedTimer>

#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>

namespace {
const QString kAppKey = QStringLiteral("30475196");
const QString kAppSecret = QStringLiteral("6be4bbb596c0f33500b13adda410e782");
const QString kSession = QStringLiteral("6100bench000000000000000000000000000000000000000000000000000000");

QString itemIdOf(int item) {
    return QString::number(620000000000LL + item);
}
QString skuIdOf(int row) {
    // reset() subtracts this same base in SQL to get the row number back, so the two must change
    // together.
    return QString::number(4800000000LL + row);
}

// Sends one request and blocks in a local event loop until the reply has finished, so callers can
// use the answer directly.
QByteArray control(const QString& host, const QByteArray& verb, const QString& path) {
    QNetworkAccessManager network;
    QNetworkRequest request(QUrl(QStringLiteral("http://") + host + path));
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    QNetworkReply* reply = network.sendCustomRequest(request, verb, verb == "POST" ? QByteArray("{}") : QByteArray());
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    loop.exec();
    // Only queues the deletion, so the reply can still be read below.
    reply->deleteLater();
    if (reply->error() != QNetworkReply::NoError)
        qFatal("the sandbox's control interface failed: %s", qPrintable(reply->errorString()));
    return reply->readAll();
}
} // namespace

BenchShop::BenchShop(const QList<int>& skus) : skusPerItem(skus) {}

BenchShop::~BenchShop() {
    // Kills the sandbox and waits for it to end, so that the process does not outlive the shop.
    sandbox.kill();
    sandbox.waitForFinished();
}

void BenchShop::open() {
    QJsonArray items;
    QSqlDatabase db = appDb();
    // One transaction spans all the inserts; without it SQLite would commit each row by itself,
    // which is far slower for a large shop.
    Transaction tx(db);
    QSqlQuery target(db), source(db);
    target.prepare("insert into TB_Object(UserID,title,outer_id,color,sku,outer_id_sku,num,price,num_iid,sku_id,"
                   "approve_status,sku_properties) values(?,?,?,'黑色',?,?,?,59.9,?,?,'onsale',?)");
    source.prepare("insert into TB_Source(title,outer_id,color,sku,outer_id_sku,num,price,num_iid,sku_id,"
                   "approve_status,nick) values(?,?,'黑色',?,?,?,39.5,?,?,'onsale','供货商')");
    for (int item = 0; item < skusPerItem.size(); ++item) {
        QJsonArray skus;
        const QString title = QStringLiteral("宝贝 %1").arg(item);
        const QString outerId = QStringLiteral("B%1").arg(item, 6, 10, QLatin1Char('0'));
        // k restarts with each item while rows runs on through the shop, which keeps the SKU ids
        // unique. With 2 and 3 SKUs, the second item's first SKU has the code B000001-0 and the id
        // 4800000002.
        for (int k = 0; k < skusPerItem[item]; ++k, ++rows) {
            const QString properties = QStringLiteral("20509:%1").arg(28300 + k);
            const QString size = QStringLiteral("尺码%1").arg(k);
            const QString skuCode = outerId + u'-' + QString::number(k);
            skus.append(QJsonObject{{"sku_id", skuIdOf(rows)},
                                    {"properties", properties},
                                    {"quantity", rows % 50},
                                    {"price", "59.90"}});
            // The values are bound by position, so their order must follow the placeholders in the
            // prepared insert.
            for (const QVariant& v : QVariantList{kBenchAccount, title, outerId, size, skuCode, rows % 50,
                                                  itemIdOf(item), skuIdOf(rows), properties})
                target.addBindValue(v);
            // The source holds one more than the target: row 51 has 1 in the target and 2 in the
            // source. So every pair differs in quantity, which PushEveryRow() relies on.
            for (const QVariant& v : QVariantList{title, outerId, size, skuCode, rows % 50 + 1,
                                                  QString::number(520000000000LL + item), skuIdOf(rows)})
                source.addBindValue(v);
            if (!target.exec() || !source.exec())
                qFatal("the bench shop's rows could not be stored");
        }
        items.append(QJsonObject{{"num_iid", itemIdOf(item)}, {"title", title}, {"price", "59.90"}, {"skus", skus}});
    }
    tx.commit();

    const QJsonObject account{{"name", kBenchAccount}, {"sessionKey", kSession}};
    const QJsonObject shops{
        {"apps", QJsonArray{QJsonObject{{"app_key", kAppKey}, {"app_secret", kAppSecret}}}},
        {"shops", QJsonArray{QJsonObject{{"nick", kBenchAccount}, {"accounts", QJsonArray{account}}, {"items", items}}}}};
    if (!catalogue.open())
        qFatal("no temporary file");
    catalogue.write(QJsonDocument(shops).toJson(QJsonDocument::Compact));
    // The sandbox opens the file by name, so the text must have left this process's buffer before
    // it starts.
    catalogue.flush();
    // The port is passed as 0, and the address actually in use is read from the sandbox's first
    // output line.
    sandbox.start(QStringLiteral(ORVELLO_SANDBOX_PATH),
                  {QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--catalogue"), catalogue.fileName()});
    if (!sandbox.waitForStarted() || !sandbox.waitForReadyRead(20000))
        qFatal("the sandbox did not start");
    const QString line = QString::fromUtf8(sandbox.readLine()).trimmed();
    if (!line.startsWith(QLatin1String("listening on ")))
        qFatal("the sandbox did not start: %s", qPrintable(line));
    // The last word of the line is the address, used below and by control() to form URLs.
    host = line.section(u' ', -1);

    AppCredentials credentials;
    credentials.appKey = kAppKey;
    credentials.appSecret = kAppSecret;
    credentials.directGatewayUrl = QStringLiteral("http://") + host + QStringLiteral("/router/rest");
    credentials.directGatewayRoot = QStringLiteral("http://") + host;
    taobaoSession.setCredentials(withGatewayRoute(std::move(credentials)));
    taobaoSession.setAccount(kBenchAccount, QString(), QString());
    taobaoSession.setSessionKey(kSession);
}

void BenchShop::reset() {
    control(host, "POST", QStringLiteral("/control/reset"));
    // Restores the quantities open() stored, working them out from the id: 4800000051 gives row 51
    // and so 1. Every row also gets bCheck set again.
    runSql(appDb(), QStringLiteral("update TB_Object set num=(cast(sku_id as integer)-4800000000)%50, bCheck=1"));
}

int BenchShop::callsOf(const QString& method) const {
    const QJsonArray calls = QJsonDocument::fromJson(control(host, "GET", QStringLiteral("/control/calls"))).array();
    int found = 0;
    for (const QJsonValue& call : calls)
        found += call[QStringLiteral("method")].toString() == method;
    return found;
}

// Returns the milliseconds one upload of the whole shop takes, by item or not. The shop must be
// open. Resetting first makes repeated runs start from the same quantities.
double PushEveryRow(BenchShop& shop, bool byItem) {
    shop.reset();
    SetParameter(Parameter::StockUploadByItem, byItem ? QStringLiteral("1") : QStringLiteral("0"));
    ComparisonOptions options;
    options.loadStoredStockByItem();
    ComparisonSettings settings;
    settings.mode = 0;
    settings.view = ViewMode::QuantityDiffers;
    settings.accounts = kBenchAccount;
    ComparisonModel list;
    list.setRows(ComparisonRefresh::run(appDb(), settings).rows);
    // Every pair differs, so a shorter list would mean timing less work than the shop's size
    // claims.
    if (list.rowCount() != shop.rowCount())
        qFatal("the list holds %d rows, not %d", list.rowCount(), shop.rowCount());
    OperationState operations;
    StockUpload upload(shop.session(), operations, Dialogs::instance(), appDb(), list, options);
    QEventLoop loop;
    bool completed = false;
    QObject::connect(&upload, &StockUpload::finished, &loop, [&](bool done) {
        completed = done;
        loop.quit();
    });
    // Started only now, so the reset and the building of the list stay out of the figure.
    QElapsedTimer timer;
    timer.start();
    if (!upload.start(true))
        qFatal("the upload did not start");
    loop.exec();
    if (!completed)
        qFatal("the upload did not complete");
    // Dividing nanoseconds by 1e6 keeps the fraction: 1,500,000 ns gives 1.5 ms.
    return timer.nsecsElapsed() / 1e6;
}
