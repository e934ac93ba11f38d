// What the push journal costs a stock upload: 10,000 changed SKUs (1,000 items of 10) pushed to the
// sandbox platform with no pacing, once with the journal and once without it, alternating three
// times; the best run of each. Between runs the shop and the store go back to their first
// quantities. Goal: the journal adds at most 10%.
#include "bench/BenchStore.h"
#include "common/AppSettings.h"
#include "common/Timings.h"
#include "comparison/ComparisonModel.h"
#include "comparison/ComparisonOptions.h"
#include "comparison/ComparisonRefresh.h"
#include "journal/PushJournal.h"
#include "store/Database.h"
#include "store/SqlRun.h"
#include "taobao/Credentials.h"
#include "taobao/OperationState.h"
#include "taobao/TaobaoSession.h"
#include "upload/StockUpload.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QTemporaryFile>

namespace {
constexpr int kRows = 10000;
const QString kAppKey = QStringLiteral("30475196");
const QString kAppSecret = QStringLiteral("6be93c07a1d54f28e6b0c7a3914d8f52");
const QString kSession = QStringLiteral("6100bench000000000000000000000000000000000000000000000000000000");

// The shop of the bench account with the SKUs of fillPairs(): item 620000000000 + i/10, SKU
// 4800000000 + i, quantity i % 50.
QJsonObject shopCatalogue() {
    QJsonArray items;
    for (int item = 0; item < kRows / 10; ++item) {
        QJsonArray skus;
        for (int k = 0; k < 10; ++k) {
            const int i = item * 10 + k;
            skus.append(QJsonObject{{"sku_id", QString::number(4800000000LL + i)},
                                    {"properties", QStringLiteral("1627207:%1;20509:28315").arg(28320 + k)},
                                    {"quantity", i % 50},
                                    {"price", "59.90"}});
        }
        items.append(QJsonObject{{"num_iid", QString::number(620000000000LL + item)},
                                 {"title", QStringLiteral("宝贝 %1").arg(item)},
                                 {"price", "59.90"},
                                 {"skus", skus}});
    }
    const QJsonObject account{{"name", kBenchAccount}, {"sessionKey", kSession}};
    return {{"apps", QJsonArray{QJsonObject{{"app_key", kAppKey}, {"app_secret", kAppSecret}}}},
            {"shops", QJsonArray{QJsonObject{{"nick", kBenchAccount}, {"accounts", QJsonArray{account}}, {"items", items}}}}};
}

// The sandbox platform as a child process on a free port.
class Sandbox {
public:
    bool start(const QString& catalogueFile) {
        process.start(QStringLiteral(ORVELLO_SANDBOX_PATH),
                      {QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--catalogue"), catalogueFile});
        if (!process.waitForStarted() || !process.waitForReadyRead(20000))
            return false;
        const QString line = QString::fromUtf8(process.readLine()).trimmed();
        host = line.section(u' ', -1);
        return line.startsWith(QLatin1String("listening on "));
    }
    ~Sandbox() {
        process.kill();
        process.waitForFinished();
    }
    bool reset() {
        QNetworkAccessManager network;
        QNetworkRequest request(QUrl(QStringLiteral("http://") + host + QStringLiteral("/control/reset")));
        request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
        QNetworkReply* reply = network.post(request, QByteArray("{}"));
        QEventLoop loop;
        QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        loop.exec();
        reply->deleteLater();
        return reply->error() == QNetworkReply::NoError;
    }
    QString host;

private:
    QProcess process;
};

// One upload of every changed row; milliseconds from start to finished(true).
double pushAll(TaobaoSession& session, bool journal) {
    runSql(appDb(), QStringLiteral("update TB_Object set num=(cast(sku_id as integer)-4800000000)%50, bCheck=1"));
    ComparisonSettings settings;
    settings.mode = 0;
    settings.view = ViewMode::QuantityDiffers;
    settings.accounts = kBenchAccount;
    ComparisonModel list;
    list.setRows(ComparisonRefresh::run(appDb(), settings).rows);
    if (list.rowCount() != kRows)
        qFatal("the list holds %d rows, not %d", list.rowCount(), kRows);
    OperationState ops;
    ComparisonOptions options;
    StockUpload upload(session, ops, appDb(), list, options);
    PushJournal::setRecording(journal);
    QEventLoop loop;
    bool completed = false;
    QObject::connect(&upload, &StockUpload::finished, &loop, [&](bool done) {
        completed = done;
        loop.quit();
    });
    QElapsedTimer timer;
    timer.start();
    if (!upload.start(true))
        qFatal("the upload did not start");
    loop.exec();
    const double elapsed = timer.nsecsElapsed() / 1e6;
    PushJournal::setRecording(true);
    if (!completed)
        qFatal("the upload did not complete");
    return elapsed;
}
} // namespace

void benchJournal() {
    QTemporaryFile catalogue;
    if (!catalogue.open())
        qFatal("no temporary file");
    catalogue.write(QJsonDocument(shopCatalogue()).toJson(QJsonDocument::Compact));
    catalogue.flush();
    Sandbox sandbox;
    if (!sandbox.start(catalogue.fileName()))
        qFatal("the sandbox did not start");

    BenchFolder folder;
    fillPairs(kRows);
    // Every source quantity one more than before: all 10,000 rows differ.
    runSql(appDb(), QStringLiteral("update TB_Source set num=num+1"));
    AppSettings::override(Setting::GuardZeroPercent, QStringLiteral("100"));
    AppSettings::override(Setting::GuardChangePercent, QStringLiteral("100"));
    Timings::current().sourcePacingMs = 0;

    TaobaoSession session;
    session.appKey = kAppKey;
    session.appSecret = kAppSecret;
    session.sessionKey = kSession;
    session.currentUserName = kBenchAccount;
    session.directGatewayUrl = QStringLiteral("http://") + sandbox.host + QStringLiteral("/router/rest");
    session.directGatewayRoot = QStringLiteral("http://") + sandbox.host;
    applyGatewayRoute(session);

    double withJournal = 1e12, without = 1e12;
    for (int run = 0; run < 3; ++run) {
        for (bool journal : {true, false}) {
            if (!sandbox.reset())
                qFatal("the sandbox did not reset");
            const double ms = pushAll(session, journal);
            (journal ? withJournal : without) = std::min(journal ? withJournal : without, ms);
        }
    }
    const qint64 entries = scalarSql(appDb(), QStringLiteral("select count(*) from TB_PushEntry")).toLongLong();
    if (entries != 3LL * kRows)
        qFatal("the journal holds %lld entries, not %d", entries, 3 * kRows);
    printRatio(QStringLiteral("journal: %1 SKUs pushed to the sandbox without pacing in %2 with the journal, %3 "
                              "without it, best of 3 each; goal at most %4 over; ratio with/without")
                   .arg(kRows)
                   .arg(ms(withJournal))
                   .arg(ms(without))
                   .arg(QStringLiteral("10%")),
               withJournal / without);
}
