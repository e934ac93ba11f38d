// The request chain against a running orvello-sandbox: routes, encoding, error policies, retry
// limits, the shared retry counter, cancelling and unreadable answers.
#include "common/AppInfo.h"
#include "common/DebugLog.h"
#include "common/Timings.h"
#include "support/SandboxProcess.h"
#include "support/ScriptedDialogs.h"
#include "taobao/ApiRequestChain.h"
#include "taobao/ApiTexts.h"
#include "taobao/Credentials.h"
#include "taobao/ResponseParsing.h"

#include <QNetworkAccessManager>
#include <QTcpServer>
#include <QPointer>
#include <QScopeGuard>
#include <QTest>
#include <ctime>
#include <memory>
#include <optional>

namespace {
// Faults are injected for this method name and the runs request it, so an injected fault meets the
// next list request.
const QString kListMethod = QStringLiteral("taobao.items.list.get");
// Two ids here and one in the second batch, so the number of item separators in an answer tells
// which batch it belongs to.
const QString kBatch1 = QStringLiteral("520314786001,520314786004");
const QString kBatch2 = QStringLiteral("520314786007");
// The chain's error text is msg, sub_code and sub_msg joined by commas. This text and the fields
// below have to be changed together.
const QString kIspText =
    QStringLiteral("Remote service error,isp.top-remote-connection-timeout,远程服务超时");
const QJsonObject kIspFields{{"msg", "Remote service error"},
                             {"sub_code", "isp.top-remote-connection-timeout"},
                             {"sub_msg", QStringLiteral("远程服务超时")}};
// The sub_code starts with "isv." and not "isp.", which makes this an error that is not retried
// even under the Retry policy.
const QJsonObject kInvalidFields{{"msg", "Invalid arguments"},
                                 {"sub_code", "isv.invalid-parameter:num_iids"},
                                 {"sub_msg", QStringLiteral("商品ID不正确")}};
const QString kInvalidText = QStringLiteral("Invalid arguments,isv.invalid-parameter:num_iids,商品ID不正确");

// A download the way the batch flows run one on the chain: a queue of item-id batches, the head
// requested, stored, removed, then the pacing timer and the next head.
struct DownloadRun {
    // The session and the operation state are declared before the chain and so are destroyed after
    // it. Tests change the session after construction and the chain's next request follows it.
    TaobaoSession session;
    OperationState operations;
    std::unique_ptr<ApiRequestChain> chain;
    QStringList queue;
    QStringList answered; // batches whose answer arrived, as tagged when sent
    QStringList skipped;
    std::optional<ChainEnd> endReason;
    bool completed = false;
    bool skipBox = false;
    int trayStops = 0;
    QStringList retryLabels; // "panel:text" of every visible retry label
    QStringList lastLines;   // the last answer handed to the flow, flattened

    // The callbacks below hold this, so the run has to stay at one address. Its QObject and
    // unique_ptr members already rule out copying.
    DownloadRun(const SandboxProcess& sandbox, ApiFlowSettings settings) {
        AppCredentials credentials;
        credentials.appKey = QStringLiteral("30475196");
        credentials.appSecret = QStringLiteral("6be4bbb596c0f33500b13adda410e782");
        credentials.directGatewayUrl = sandbox.gatewayUrl();
        credentials.directGatewayRoot = sandbox.rootUrl();
        credentials.relayAddress = sandbox.host();
        credentials.retryOnIspError = true;
        // withGatewayRoute() derives the active gateway from the relay flag and the addresses. A
        // test that changes one of those has to call it again; changing only the retry option does
        // not need it.
        session.setCredentials(withGatewayRoute(std::move(credentials)));
        QObject::connect(&operations, &OperationState::stopTrayAnimation, [this] { ++trayStops; });
        // The signal also reports labels being switched off; only the visible ones are recorded,
        // so the list reads as the countdown the user saw.
        QObject::connect(&operations, &OperationState::retryLabelChanged,
                         [this](int panel, const QString& text, bool on) {
                             if (on)
                                 retryLabels << QString::number(panel) + u':' + text;
                         });
        chain =
            std::make_unique<ApiRequestChain>(session, operations, Dialogs::instance(), std::move(settings));
        ApiFlowHandlers on;
        // The batch name comes from the context given to send(), not from the queue, so a mix-up
        // between answer and request would show. The answer is recorded before advance() changes
        // the queue.
        on.response = [this](const QString& text, const QVariant& context) {
            answered << context.toString();
            lastLines = FlattenXml(text);
            advance();
        };
        on.skipped = [this](const QVariant& context) {
            skipped << context.toString();
            advance();
        };
        on.skipErrors = [this] { return skipBox; };
        // Sends whatever heads the queue. A failed batch stays there until advance() removes it,
        // so a step taken before that repeats the same batch.
        on.step = [this] { sendHead(); };
        on.ended = [this](ChainEnd reason) { endReason = reason; };
        chain->setHandlers(on);
    }

    // The panel is shown before the first request, so an outcome that hides it has something to
    // hide.
    void start(const QStringList& batches) {
        queue = batches;
        operations.beginOperation(chain->settings().panel, QStringLiteral("正在下载...(0%)"));
        sendHead();
    }
    // The batch is passed twice: inside num_iids for the server, and as the context that the
    // handlers get back. The queue must not be empty here.
    void sendHead() {
        chain->send(kListMethod,
                    {QStringLiteral("num_iids=") + queue.first(), QStringLiteral("fields=num_iid,title,num")},
                    queue.first());
    }
    // Called once for each answered or skipped batch. With two batches the first call leaves one
    // and schedules the next step; the second leaves none, so the run is complete. The panel is
    // hidden here because only the flow knows that its queue has run out.
    void advance() {
        queue.removeFirst();
        if (queue.isEmpty()) {
            completed = true;
            operations.hidePanel(chain->settings().panel);
        } else {
            chain->scheduleNextStep();
        }
    }
    // A completed run sets no end reason, and an ended one is not completed, so waiting has to
    // watch for both.
    bool done() const { return completed || endReason.has_value(); }
};

// How the run ended, -1 while it has not.
int endOf(const DownloadRun& run) {
    return run.endReason ? int(*run.endReason) : -1;
}

// Retries platform and transport errors alike. The isp. retries also depend on the retryOnIspError
// credential, which DownloadRun switches on.
ApiFlowSettings retryingDownload() {
    ApiFlowSettings s;
    s.panel = OperationState::TargetPanel;
    s.retryFlow = OperationState::TargetDownloadFlow;
    s.failureText = kDownloadFailureText;
    s.platformErrors = PlatformErrorPolicy::Retry;
    s.transportErrors = TransportErrorPolicy::Retry;
    s.session = SessionRule::Never;
    s.pacing = Pacing::Target;
    return s;
}

// Platform errors may be skipped, depending on the flow's skip box, and transport errors end the
// run with a message. No retry flow is named, since neither policy retries.
ApiFlowSettings rowByRowPush() {
    ApiFlowSettings s;
    s.panel = OperationState::TargetPanel;
    s.failureText = kDelistingFailureText;
    s.platformErrors = PlatformErrorPolicy::Skip;
    s.transportErrors = TransportErrorPolicy::Report;
    s.session = SessionRule::Never;
    return s;
}

// Reduces the sandbox's record to the kind of answer each request got, in order, for example
// "isp", "isp", "drop".
QStringList answeredKinds(const QJsonArray& calls) {
    QStringList kinds;
    for (const QJsonValue& call : calls)
        kinds << call[QLatin1String("answered")].toString();
    return kinds;
}

// Takes the key of the shop's first account. An unknown nick gives an empty string, and so does a
// shop without accounts, because indexing past a JSON array yields an undefined value.
QString sessionKeyOf(const QJsonObject& state, const QString& nick) {
    for (const QJsonValue& shop : state[QLatin1String("shops")].toArray()) {
        if (shop[QLatin1String("nick")].toString() == nick)
            return shop[QLatin1String("accounts")][0][QLatin1String("sessionKey")].toString();
    }
    return {};
}
} // namespace

// One sandbox process serves all the tests and is reset before each of them. A test injects its
// faults, builds a DownloadRun, starts it and waits for done(), then compares the run's own record
// with the calls the sandbox saw.
class TopChainTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void routes_data();
    void routes();
    void acceptedWhateverTheMachineZone_data();
    void acceptedWhateverTheMachineZone();
    void formCharactersInValuesArriveIntact();
    void debugPaneGetsMaskedBodyAndResponse();
    void ispErrorRetriedUntilThe31stAttempt();
    void platformErrorReportedAtOnce_data();
    void platformErrorReportedAtOnce();
    void transportFailuresRetried_data();
    void transportFailuresRetried();
    void retryCounterSharedByBothKinds();
    void transportFailureReported_data();
    void transportFailureReported();
    void refusedConnectionNamesTheAddress();
    void skipPolicy_data();
    void skipPolicy();
    void cancelDuringCountdownEndsWithoutNewRequest();
    void answerAfterCancelRecordedForItsBatch();
    void unreadableBodyReadsAsEmptyResult_data();
    void unreadableBodyReadsAsEmptyResult();
    void transportHandlerSeesFailuresFirst_data();
    void transportHandlerSeesFailuresFirst();

private:
    SandboxProcess sandbox;
};

void TopChainTest::initTestCase() {
    QVERIFY2(sandbox.start(), qPrintable(sandbox.errorString()));
}

void TopChainTest::init() {
    // The tests compare exact call counts, so calls and faults of an earlier test must not carry
    // over.
    QVERIFY(sandbox.reset());
    // Shortens the waits between steps and retries. One test goes through 30 countdowns and still
    // has to end within its 60-second limit.
    Timings::shrink(1000);
}

void TopChainTest::cleanup() {
    // Runs after a failed test too. The timings and the debug log are shared by the whole process,
    // so a changed time-out or an enabled log would otherwise reach the next test.
    Timings::reset();
    DebugLog::instance().setEnabled(false);
    DebugLog::instance().clear();
}

void TopChainTest::routes_data() {
    QTest::addColumn<bool>("relay");
    QTest::newRow("direct gateway") << false;
    QTest::newRow("relay with account suffix") << true;
}

void TopChainTest::routes() {
    QFETCH(bool, relay);
    ScriptedDialogs dialogs;
    DownloadRun run(sandbox, retryingDownload());
    // The credentials are copied, changed and set again, so the new route is in place before the
    // first request.
    AppCredentials credentials = run.session.credentials();
    credentials.useRelay = relay;
    run.session.setCredentials(withGatewayRoute(std::move(credentials)));
    // The suffix is set in both rows, although only the relay is to receive it. The direct row
    // therefore also proves that it is left out there.
    run.session.setAccount(QString(), QString(),
                           QStringLiteral("&codeid=") + UrlEncodeParam(QStringLiteral("小鹿家的衣橱")) +
                               QStringLiteral("&vxversion=3.7.1.7"));
    run.start({kBatch1, kBatch2});
    // The wait runs the event loop, and without it neither network replies nor timers would be
    // delivered.
    QTRY_VERIFY(run.done());

    QVERIFY(run.completed);
    QCOMPARE(run.answered, (QStringList{kBatch1, kBatch2}));
    const QJsonArray calls = sandbox.calls();
    QCOMPARE(calls.size(), 2);
    for (const QJsonValue& call : calls) {
        QCOMPARE(call["path"].toString(),
                 relay ? QStringLiteral("/openapi/getdata.aspx") : QStringLiteral("/router/rest"));
        QCOMPARE(call["relay"].toBool(), relay);
        QVERIFY(call["signatureOk"].toBool());
        QCOMPARE(call["answered"].toString(), QStringLiteral("ok"));
        QCOMPARE(call["params"]["codeid"].toString(), relay ? QStringLiteral("小鹿家的衣橱") : QString());
        // The account suffix follows the signature in the relay body, so it is not among the
        // signed parameters.
        const QString body = call["body"].toString();
        if (relay)
            QVERIFY(body.indexOf(QLatin1String("&sign=")) < body.indexOf(QLatin1String("&codeid=")));
    }
    // The last batch's answer, flattened: one item with its id.
    QCOMPARE(run.lastLines.count(ItemSeparatorLine()), 1);
    QVERIFY(run.lastLines.contains(QStringLiteral("<num_iid>=520314786007")));
    // The chain keeps that answer as it handed it over.
    QCOMPARE(FlattenXml(run.chain->lastResponse()), run.lastLines);
    QVERIFY2(dialogs.problems().isEmpty(), qPrintable(dialogs.problems()));
}

void TopChainTest::acceptedWhateverTheMachineZone_data() {
    QTest::addColumn<QByteArray>("zone"); // POSIX TZ: "XYZ3" is three hours behind UTC
    // Local time would pass only in the Beijing row: XYZ3 is 11 hours behind Beijing, UTC 8 hours
    // behind and XYZ-11 3 hours ahead, all far beyond the ten minutes allowed.
    QTest::newRow("UTC") << QByteArray("UTC0");
    QTest::newRow("three hours behind UTC") << QByteArray("XYZ3");
    QTest::newRow("eleven hours ahead of UTC") << QByteArray("XYZ-11");
    QTest::newRow("Beijing") << QByteArray("CST-8");
}

// The gateway takes timestamps as Beijing time and refuses one more than ten minutes off.
void TopChainTest::acceptedWhateverTheMachineZone() {
    QFETCH(QByteArray, zone);
    const QByteArray savedZone = qgetenv("TZ");
    // An unset variable and an empty one both read as an empty byte array, so whether it existed
    // has to be remembered separately.
    const bool hadZone = qEnvironmentVariableIsSet("TZ");
    qputenv("TZ", zone);
    // The C library keeps its own copy of the zone. Changing the environment is not enough until
    // tzset() reads it again.
    tzset();
    // A failed check returns from the test early. The guard restores the zone on that path as
    // well, so later tests run in the machine's own zone.
    const auto restoreZone = qScopeGuard([&] {
        if (hadZone)
            qputenv("TZ", savedZone);
        else
            qunsetenv("TZ");
        tzset();
    });

    ScriptedDialogs dialogs;
    DownloadRun run(sandbox, retryingDownload());
    run.start({kBatch1});
    QTRY_VERIFY(run.done());
    QVERIFY2(dialogs.problems().isEmpty(), qPrintable(dialogs.problems()));
    QVERIFY(run.completed);
    QCOMPARE(answeredKinds(sandbox.calls()), QStringList{QStringLiteral("ok")});
}

void TopChainTest::formCharactersInValuesArriveIntact() {
    ScriptedDialogs dialogs;
    ApiFlowSettings settings = rowByRowPush();
    // WhenKnown sends the session key as soon as the session has one, so the key is set before the
    // request.
    settings.session = SessionRule::WhenKnown;
    DownloadRun run(sandbox, settings);
    run.session.setSessionKey(sessionKeyOf(sandbox.state(), QStringLiteral("小鹿家的衣橱")));
    QVERIFY(!run.session.sessionKey().isEmpty());
    // Unencoded, "&" would start a new parameter, "+" would arrive as a space and "%D" would look
    // like an escape. The second "=" shows that only the first one separates name from value.
    const QString keyword = QStringLiteral("A&B+C%D=E 连衣裙");
    bool answered = false;
    // This request does not come from the queue. The run's own response handler would call
    // advance(), which removes the head of a queue that is empty here.
    ApiFlowHandlers on;
    on.response = [&](const QString&, const QVariant&) { answered = true; };
    run.chain->setHandlers(on);
    run.chain->send(QStringLiteral("taobao.items.onsale.get"),
                    {QStringLiteral("fields=num_iid,title"), QStringLiteral("q=") + keyword,
                     QStringLiteral("page_no=1"), QStringLiteral("page_size=200")});
    QTRY_VERIFY(answered);
    const QJsonArray calls = sandbox.calls();
    QCOMPARE(calls.size(), 1);
    QCOMPARE(calls[0]["params"]["q"].toString(), keyword);
    // The signature is checked against the decoded parameters, so it has to be computed from the
    // plain value and not from its encoded form.
    QVERIFY(calls[0]["signatureOk"].toBool());
    QCOMPARE(calls[0]["answered"].toString(), QStringLiteral("ok"));
    QVERIFY2(dialogs.problems().isEmpty(), qPrintable(dialogs.problems()));
}

void TopChainTest::debugPaneGetsMaskedBodyAndResponse() {
    // Switched on before the run starts, since the first entry expected below is the request body.
    DebugLog::instance().setEnabled(true);
    ApiFlowSettings settings = rowByRowPush();
    settings.session = SessionRule::WhenKnown;
    DownloadRun run(sandbox, settings);
    run.session.setSessionKey(sessionKeyOf(sandbox.state(), QStringLiteral("织语服饰批发")));
    run.start({kBatch2});
    QTRY_VERIFY(run.done());
    QVERIFY(run.completed);
    const QStringList history = DebugLog::instance().history();
    QCOMPARE(history.size(), 2); // the body, then the response
    QVERIFY(history[0].contains(QLatin1String("method=taobao.items.list.get")));
    // The mask is as long as the key, so a key of five characters would show as "session=*****&".
    // The closing "&" makes sure that nothing of the key follows the stars.
    QVERIFY(history[0].contains(QStringLiteral("session=") + QString(run.session.sessionKey().size(), u'*') +
                                u'&'));
    QVERIFY(history[1].contains(QLatin1String("<num_iid>520314786007</num_iid>")));
    for (const QString& entry : history) {
        QVERIFY(!entry.contains(run.session.sessionKey()));
        QVERIFY(!entry.contains(run.session.credentials().appSecret));
    }
    // Masking touches only the logged copy; the request itself went out with the real key, or its
    // signature would not match.
    QVERIFY(sandbox.calls().at(0)["signatureOk"].toBool());
}

void TopChainTest::ispErrorRetriedUntilThe31stAttempt() {
    ScriptedDialogs dialogs;
    dialogs.expect(kHintCaption, DialogIcon::Error, kIspText);
    // 40 faults are more than the 31 requests the limit allows, so the run ends because of the
    // limit and not because the faults ran out.
    QVERIFY(sandbox.injectFault(kListMethod, QStringLiteral("isp"), 40, kIspFields));
    DownloadRun run(sandbox, retryingDownload());
    run.start({kBatch1});
    QTRY_VERIFY_WITH_TIMEOUT(run.done(), 60000);

    QCOMPARE(endOf(run), int(ChainEnd::RetryLimit));
    QCOMPARE(sandbox.calls().size(), 31);
    // The first request is not a retry: 1 + 30 makes the 31 calls above.
    QCOMPARE(run.operations.retryCount(), 30);
    QCOMPARE(run.chain->lastApiError(), kIspText);
    QCOMPARE(run.retryLabels.first(), QStringLiteral("2:淘宝错误重试 = 10"));
    // Each countdown shows "= 10" once, so counting that label counts the countdowns. The leading
    // 2 is the panel number.
    QCOMPARE(run.retryLabels.count(QStringLiteral("2:淘宝错误重试 = 10")), 30);
    QVERIFY(!run.operations.isBusy());
    QVERIFY(run.answered.isEmpty());
    QVERIFY2(dialogs.problems().isEmpty(), qPrintable(dialogs.problems()));
}

// A retry needs both an isp. error and the option switched on. Each row takes away one of the two.
void TopChainTest::platformErrorReportedAtOnce_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("retryOption");
    QTest::addColumn<QString>("errorText");
    QTest::newRow("error without isp., retry option on") << "error" << true << kInvalidText;
    QTest::newRow("isp. error, retry option off") << "isp" << false << kIspText;
}

void TopChainTest::platformErrorReportedAtOnce() {
    QFETCH(QString, kind);
    QFETCH(bool, retryOption);
    QFETCH(QString, errorText);
    ScriptedDialogs dialogs;
    // An error reported at once carries the flow's failure text in front. The one shown at the
    // retry limit is the bare error text.
    dialogs.expect(kHintCaption, DialogIcon::Error, kDownloadFailureText + errorText);
    QVERIFY(sandbox.injectFault(kListMethod, kind, 1, kind == u"isp" ? kIspFields : kInvalidFields));
    DownloadRun run(sandbox, retryingDownload());
    AppCredentials credentials = run.session.credentials();
    credentials.retryOnIspError = retryOption;
    run.session.setCredentials(credentials);
    // With a second batch waiting, a run that wrongly went on would show up as a second call.
    run.start({kBatch1, kBatch2});
    QTRY_VERIFY(run.done());

    QCOMPARE(endOf(run), int(ChainEnd::PlatformError));
    QCOMPARE(sandbox.calls().size(), 1);
    QCOMPARE(run.chain->lastApiError(), errorText);
    QVERIFY(run.retryLabels.isEmpty());
    QVERIFY(!run.operations.isPanelVisible(OperationState::TargetPanel));
    QVERIFY2(dialogs.problems().isEmpty(), qPrintable(dialogs.problems()));
}

// Transport failures allow five retries. Two drops give three calls and an answer; with six drops
// the sixth call finds the five retries used up.
void TopChainTest::transportFailuresRetried_data() {
    QTest::addColumn<int>("drops");
    QTest::addColumn<bool>("completes");
    QTest::newRow("two failures, then the answer") << 2 << true;
    QTest::newRow("sixth failure ends the download") << 6 << false;
}

void TopChainTest::transportFailuresRetried() {
    QFETCH(int, drops);
    QFETCH(bool, completes);
    ScriptedDialogs dialogs;
    if (!completes)
        dialogs.expect(kHintCaption, DialogIcon::Error, kServerFailureText);
    QVERIFY(sandbox.injectFault(kListMethod, QStringLiteral("drop"), drops));
    DownloadRun run(sandbox, retryingDownload());
    // The guarded pointer turns null when the manager is destroyed. It is taken before the start,
    // because the chain has another manager after the first failure.
    const QPointer<QNetworkAccessManager> firstNetwork = run.chain->network();
    run.start({kBatch1});
    QTRY_VERIFY_WITH_TIMEOUT(run.done(), 30000);

    QCOMPARE(run.completed, completes);
    const QJsonArray calls = sandbox.calls();
    QCOMPARE(calls.size(), completes ? drops + 1 : 6);
    QCOMPARE(answeredKinds(calls).count(QStringLiteral("drop")), completes ? drops : 6);
    QCOMPARE(run.operations.retryCount(), completes ? drops : 5);
    // The tray animation stops at every transport failure, the last one included, so six failures
    // give six stops but only five retries.
    QCOMPARE(run.trayStops, completes ? drops : 6);
    QCOMPARE(run.retryLabels.first(), QStringLiteral("2:重试 = 10"));
    if (!completes)
        QCOMPARE(endOf(run), int(ChainEnd::RetryLimit));
    QVERIFY(!run.operations.isBusy());
    // The network manager of a failed exchange is replaced.
    QTRY_VERIFY(firstNetwork.isNull());
    QVERIFY2(dialogs.problems().isEmpty(), qPrintable(dialogs.problems()));
}

void TopChainTest::retryCounterSharedByBothKinds() {
    ScriptedDialogs dialogs;
    dialogs.expect(kHintCaption, DialogIcon::Error, kServerFailureText);
    // The faults are used in the order they are injected. Five isp. errors bring the shared
    // counter to 5, so the first dropped connection already meets the transport limit. With
    // separate counters it would have been retried.
    QVERIFY(sandbox.injectFault(kListMethod, QStringLiteral("isp"), 5, kIspFields));
    QVERIFY(sandbox.injectFault(kListMethod, QStringLiteral("drop"), 1));
    DownloadRun run(sandbox, retryingDownload());
    run.start({kBatch1});
    QTRY_VERIFY_WITH_TIMEOUT(run.done(), 30000);

    QCOMPARE(answeredKinds(sandbox.calls()), (QStringList{"isp", "isp", "isp", "isp", "isp", "drop"}));
    QCOMPARE(endOf(run), int(ChainEnd::RetryLimit));
    QCOMPARE(run.operations.retryCount(), 5);
    QVERIFY2(dialogs.problems().isEmpty(), qPrintable(dialogs.problems()));
}

// The three ways to fail must look the same to the flow: a broken connection, an error status
// despite a readable page, and silence until the time-out.
void TopChainTest::transportFailureReported_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QJsonObject>("fields");
    QTest::newRow("cut connection") << "drop" << QJsonObject{};
    QTest::newRow("HTTP error status with a page") << "html" << QJsonObject{{"status", 502}};
    QTest::newRow("no answer within the time-out") << "stall" << QJsonObject{};
}

void TopChainTest::transportFailureReported() {
    QFETCH(QString, kind);
    QFETCH(QJsonObject, fields);
    ScriptedDialogs dialogs;
    dialogs.expect(kHintCaption, DialogIcon::Error, kServerFailureText);
    QVERIFY(sandbox.injectFault(kListMethod, kind, 1, fields));
    // Replaces the shortened value from init(), so it has to come after it. The stalled request
    // ends only through this time-out.
    Timings::current().requestTimeoutMs = 300;
    DownloadRun run(sandbox, rowByRowPush());
    // A panel of another operation is shown as well, so that the busy check below proves more than
    // the hiding of the run's own panel.
    run.operations.showPanel(OperationState::SourcePanel, QStringLiteral("other"));
    run.start({kBatch1, kBatch2});
    QTRY_VERIFY_WITH_TIMEOUT(run.done(), 10000);

    QCOMPARE(endOf(run), int(ChainEnd::TransportError));
    QVERIFY(run.answered.isEmpty());
    QCOMPARE(sandbox.calls().size(), 1);
    QVERIFY(!run.operations.isBusy()); // both panels hidden
    QVERIFY(run.retryLabels.isEmpty());
    QVERIFY2(dialogs.problems().isEmpty(), qPrintable(dialogs.problems()));
}

// Nothing listens where the requests go: no fault of Taobao's servers, so the message names the
// address and the reason instead.
void TopChainTest::refusedConnectionNamesTheAddress() {
    // Listening without a port number lets the system pick a free one. Closing the server again
    // leaves an address that refuses connections.
    QTcpServer probe;
    QVERIFY(probe.listen(QHostAddress::LocalHost));
    // The port has to be read before close(), as a server that is not listening reports 0.
    const QString address = QStringLiteral("127.0.0.1:%1").arg(probe.serverPort());
    probe.close();
    ScriptedDialogs dialogs;
    dialogs.expect(kHintCaption, DialogIcon::Error, kNoConnectionText.arg(address, QStringLiteral("Connection refused")));
    DownloadRun run(sandbox, rowByRowPush());
    AppCredentials nowhere = run.session.credentials();
    nowhere.useRelay = false;
    nowhere.directGatewayUrl = QStringLiteral("http://%1/router/rest").arg(address);
    nowhere.directGatewayRoot = QStringLiteral("http://%1").arg(address);
    // The route is derived again, since the run would otherwise keep the sandbox's address from
    // its constructor.
    run.session.setCredentials(withGatewayRoute(std::move(nowhere)));
    run.start({kBatch1});
    QTRY_VERIFY_WITH_TIMEOUT(run.done(), 10000);
    QCOMPARE(endOf(run), int(ChainEnd::TransportError));
    QVERIFY2(dialogs.problems().isEmpty(), qPrintable(dialogs.problems()));
}

// The skip box covers ordinary errors only: an isp. error ends the run with a message even when
// the box is ticked.
void TopChainTest::skipPolicy_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("skipBox");
    QTest::addColumn<QString>("message"); // empty: the row is skipped silently
    QTest::newRow("skip box on, ordinary error") << "error" << true << "";
    QTest::newRow("skip box off") << "error" << false << kDelistingFailureText + kInvalidText;
    QTest::newRow("skip box on, isp. error") << "isp" << true << kDelistingFailureText + kIspText;
}

void TopChainTest::skipPolicy() {
    QFETCH(QString, kind);
    QFETCH(bool, skipBox);
    QFETCH(QString, message);
    ScriptedDialogs dialogs;
    if (!message.isEmpty())
        dialogs.expect(kHintCaption, DialogIcon::Error, message);
    QVERIFY(sandbox.injectFault(kListMethod, kind, 1, kind == u"isp" ? kIspFields : kInvalidFields));
    DownloadRun run(sandbox, rowByRowPush());
    // The handler reads the flag when an error arrives, so setting it after construction is early
    // enough.
    run.skipBox = skipBox;
    run.start({kBatch1, kBatch2});
    QTRY_VERIFY(run.done());

    if (message.isEmpty()) {
        QVERIFY(run.completed);
        // The skipped batch leaves the queue without counting as answered, and the run goes on to
        // the second one.
        QCOMPARE(run.skipped, QStringList{kBatch1});
        QCOMPARE(run.answered, QStringList{kBatch2});
    } else {
        QCOMPARE(endOf(run), int(ChainEnd::PlatformError));
        QVERIFY(run.skipped.isEmpty());
        QCOMPARE(sandbox.calls().size(), 1);
        QVERIFY(!run.operations.isPanelVisible(OperationState::TargetPanel));
    }
    QVERIFY2(dialogs.problems().isEmpty(), qPrintable(dialogs.problems()));
}

void TopChainTest::cancelDuringCountdownEndsWithoutNewRequest() {
    ScriptedDialogs dialogs;
    QVERIFY(sandbox.injectFault(kListMethod, QStringLiteral("isp"), 1, kIspFields));
    DownloadRun run(sandbox, retryingDownload());
    // Asks to cancel at the first visible label. The check for an earlier request keeps the
    // following labels of the same countdown from asking again.
    QObject::connect(&run.operations, &OperationState::retryLabelChanged,
                     [&run](int panel, const QString&, bool on) {
                         if (on && !run.operations.cancelRequested() && run.operations.isPanelVisible(panel))
                             run.operations.requestCancel(panel); // pressed while the countdown shows
                     });
    run.start({kBatch1, kBatch2});
    bool panelCameBack = false;
    // Connected only after start(), which shows the panel itself; from here on, a shown panel
    // means that the countdown brought it back.
    QObject::connect(&run.operations, &OperationState::panelShown, [&] { panelCameBack = true; });
    QTRY_VERIFY(run.done());

    QCOMPARE(endOf(run), int(ChainEnd::Cancelled));
    QCOMPARE(run.retryLabels.last(), QStringLiteral("2:淘宝错误重试 = 1")); // ran to its end
    QVERIFY(!panelCameBack);
    QVERIFY(!run.operations.cancelRequested());
    QVERIFY(!run.operations.isBusy());
    // Leaves time for a request that was wrongly scheduled to reach the sandbox before the calls
    // are counted.
    QTest::qWait(50);
    QCOMPARE(sandbox.calls().size(), 1);
    QVERIFY2(dialogs.problems().isEmpty(), qPrintable(dialogs.problems()));
}

void TopChainTest::answerAfterCancelRecordedForItsBatch() {
    ScriptedDialogs dialogs;
    DownloadRun run(sandbox, retryingDownload());
    run.start({kBatch1, kBatch2});
    // The request is under way as soon as start() returns, so the cancel below meets a request in
    // flight and not a pause between two.
    QVERIFY(run.chain->requestInFlight());
    run.operations.requestCancel(OperationState::TargetPanel);
    QTRY_VERIFY(run.done());

    QCOMPARE(endOf(run), int(ChainEnd::Cancelled));
    // The answer that was already on its way is still handed to the flow, under the first batch's
    // name. Only then does the run end, and the second batch is not sent.
    QCOMPARE(run.answered, QStringList{kBatch1});
    QCOMPARE(run.lastLines.count(ItemSeparatorLine()), 2);
    QCOMPARE(sandbox.calls().size(), 1);
    QVERIFY(!run.operations.cancelRequested());
    QVERIFY2(dialogs.problems().isEmpty(), qPrintable(dialogs.problems()));
}

void TopChainTest::unreadableBodyReadsAsEmptyResult_data() {
    QTest::addColumn<QString>("kind");
    QTest::newRow("malformed body") << "malformed";
    QTest::newRow("html page") << "html";
}

void TopChainTest::unreadableBodyReadsAsEmptyResult() {
    QFETCH(QString, kind);
    ScriptedDialogs dialogs;
    // No status field is given, unlike the HTML case among the transport failures. The page
    // therefore counts as an answer, not as a failed exchange.
    QVERIFY(sandbox.injectFault(kListMethod, kind, 1));
    DownloadRun run(sandbox, retryingDownload());
    run.start({kBatch1});
    QTRY_VERIFY(run.done());

    QVERIFY(run.completed);
    QCOMPARE(run.answered, QStringList{kBatch1});
    // The raw body is kept although nothing in it could be read: there are no items and also no
    // error text.
    QVERIFY(!run.chain->lastResponse().isEmpty());
    QCOMPARE(run.lastLines.count(ItemSeparatorLine()), 0);
    QVERIFY(run.chain->lastApiError().isEmpty());
    QVERIFY2(dialogs.problems().isEmpty(), qPrintable(dialogs.problems()));
}

// The rows cross two sources of failure, the network and the flow's refusal of an answer, with
// both results of the handler. A refused answer is reported as UnknownContentError.
void TopChainTest::transportHandlerSeesFailuresFirst_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QJsonObject>("fields");
    QTest::addColumn<bool>("refuseAnswers"); // the flow accepts only its method's answer
    QTest::addColumn<bool>("handled");       // what the flow's handler answers
    QTest::addColumn<int>("expectedError");  // -1: any failure
    QTest::newRow("cut connection, dealt with") << "drop" << QJsonObject{} << false << true << -1;
    QTest::newRow("HTTP error page, dealt with")
        << "html" << QJsonObject{{"status", 502}} << false << true << -1;
    QTest::newRow("refused answer, dealt with")
        << "malformed" << QJsonObject{} << true << true << int(QNetworkReply::UnknownContentError);
    QTest::newRow("cut connection, left to the policy") << "drop" << QJsonObject{} << false << false << -1;
    QTest::newRow("refused answer, left to the policy")
        << "malformed" << QJsonObject{} << true << false << int(QNetworkReply::UnknownContentError);
}

// A handler that deals with a failure itself stops the policy (no message, no countdown, no end),
// and learns which request failed; one that declines leaves the retry to the policy. Either way
// the network manager of the failed exchange is replaced.
void TopChainTest::transportHandlerSeesFailuresFirst() {
    QFETCH(QString, kind);
    QFETCH(QJsonObject, fields);
    QFETCH(bool, refuseAnswers);
    QFETCH(bool, handled);
    QFETCH(int, expectedError);
    ScriptedDialogs dialogs;
    QVERIFY(sandbox.injectFault(kListMethod, kind, 1, fields));
    DownloadRun run(sandbox, retryingDownload());
    QStringList failedFor;
    QList<QNetworkReply::NetworkError> errors;
    // setHandlers() puts this set in place of the run's own, so the response, step and end
    // handlers are written out again for the queue to move on.
    ApiFlowHandlers on;
    on.response = [&](const QString&, const QVariant& context) {
        run.answered << context.toString();
        run.advance();
    };
    on.step = [&] { run.sendHead(); };
    on.ended = [&](ChainEnd reason) { run.endReason = reason; };
    on.transportError = [&](QNetworkReply::NetworkError error, const QVariant& context) {
        errors << error;
        failedFor << context.toString();
        // The returned value decides what follows: true keeps the failure with the flow, false
        // hands it to the retry policy.
        return handled;
    };
    // A malformed body flattens to nothing and is refused, while the real answers flatten to some
    // lines and pass, including the one that follows the retry.
    if (refuseAnswers)
        on.acceptsAnswer = [](const QString& text) { return !FlattenXml(text).isEmpty(); };
    run.chain->setHandlers(on);
    const QPointer<QNetworkAccessManager> firstNetwork = run.chain->network();
    run.start({kBatch1, kBatch2});

    QTRY_VERIFY_WITH_TIMEOUT(!failedFor.isEmpty(), 10000);
    // One fault is injected, so the handler hears of one failure in either case, under the name of
    // the batch that was sent.
    QCOMPARE(failedFor, QStringList{kBatch1});
    QVERIFY(errors.first() != QNetworkReply::NoError);
    if (expectedError >= 0)
        QCOMPARE(int(errors.first()), expectedError);
    QTRY_VERIFY(firstNetwork.isNull());
    if (handled) {
        // Nothing is expected to happen, so there is no condition to wait for. The pause gives a
        // wrong countdown or second request time to show.
        QTest::qWait(100);
        QVERIFY(!run.endReason.has_value());
        QVERIFY(run.answered.isEmpty());
        QVERIFY(run.retryLabels.isEmpty());
        QVERIFY(!run.operations.isCountingDown());
        // Even the tray signal stays out, because it belongs to the policy that the handler has
        // replaced.
        QCOMPARE(run.trayStops, 0);
        QCOMPARE(sandbox.calls().size(), 1);
    } else {
        QTRY_VERIFY_WITH_TIMEOUT(run.done(), 10000);
        QVERIFY(run.completed);
        QCOMPARE(run.answered, (QStringList{kBatch1, kBatch2}));
        QCOMPARE(run.retryLabels.first(), QStringLiteral("2:重试 = 10"));
        // The single failure costs one retry; the batch is then answered and the second one
        // follows as usual.
        QCOMPARE(run.operations.retryCount(), 1);
    }
    QVERIFY2(dialogs.problems().isEmpty(), qPrintable(dialogs.problems()));
}

// Creates only a QCoreApplication, so code reached from these tests must not build widgets. The
// messages go through the scripted dialogs.
QTEST_GUILESS_MAIN(TopChainTest)
#include "tst_taobao_chain.moc"
