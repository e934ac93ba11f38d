/*
 * Starts the sandbox as a child process, learns its port from the first line it prints, and then
 * talks to it over HTTP. The requests under /control go through one blocking helper, which turns a
 * failure into an empty document and a text in problem. The setters report whether an answer came
 * back, while the getters pass the parsed content on. start() must have succeeded first, because
 * the addresses are built from the port it stores.
 */
#include "support/SandboxProcess.h"

#include <QDeadlineTimer>
#include <QEventLoop>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QProcess>
#include <QTimer>
#include <QUrl>

namespace {
// start() spends this twice: once on launching the process, then afresh on waiting for its first
// line.
constexpr int StartTimeoutMs = 10000;
constexpr int ControlTimeoutMs = 10000;
const QByteArray FirstLinePrefix = "listening on 127.0.0.1:";
} // namespace

SandboxProcess::SandboxProcess(QString catalogueFile) : catalogueFile(std::move(catalogueFile)) {}

SandboxProcess::~SandboxProcess() {
    // A destroyed QProcess must not still be running, so the kill is followed by a short wait for
    // the process to end. Without a call to start() there is no process and nothing happens.
    if (process && process->state() != QProcess::NotRunning) {
        process->kill();
        process->waitForFinished(3000);
    }
}

bool SandboxProcess::start() {
    process = std::make_unique<QProcess>();
    // Errors of the sandbox show up in the test's own output, while its standard output stays
    // readable here for the port line.
    process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // --exit-on-stdin-eof: the sandbox ends with the test even when the test is killed.
    QStringList arguments{QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--catalogue"),
                          catalogueFile, QStringLiteral("--exit-on-stdin-eof")};
    if (!stateFile.isEmpty())
        arguments << QStringLiteral("--state") << stateFile;
    process->start(QStringLiteral(ORVELLO_SANDBOX_PATH), arguments);
    if (!process->waitForStarted(StartTimeoutMs)) {
        problem = QStringLiteral("orvello-sandbox did not start: ") + process->errorString();
        return false;
    }
    const QDeadlineTimer deadline(StartTimeoutMs);
    // Data can arrive in pieces, so the loop goes on until a whole line is there, the time is up
    // or the process has ended. The wait is at least 1 ms.
    while (!process->canReadLine() && !deadline.hasExpired() && process->state() == QProcess::Running)
        process->waitForReadyRead(int(qMax<qint64>(1, deadline.remainingTime())));
    // After a timeout or an early exit this may be empty or half a line; the prefix check then
    // turns most such cases into the error below.
    const QByteArray line = process->readLine().trimmed();
    bool ok = line.startsWith(FirstLinePrefix);
    // toUShort() overwrites ok, so a right prefix with a bad number fails too: "70000" does not
    // fit 16 bits and gives port 0 and ok false.
    listeningPort = ok ? line.mid(FirstLinePrefix.size()).toUShort(&ok) : 0;
    if (!ok) {
        problem = QStringLiteral("orvello-sandbox did not report its port (first line \"%1\", catalogue %2)")
                      .arg(QString::fromUtf8(line), catalogueFile);
        return false;
    }
    return true;
}

QString SandboxProcess::host() const {
    return QStringLiteral("127.0.0.1:%1").arg(listeningPort);
}
QString SandboxProcess::rootUrl() const {
    return QStringLiteral("http://") + host();
}
QString SandboxProcess::gatewayUrl() const {
    return rootUrl() + QStringLiteral("/router/rest");
}
QString SandboxProcess::relayUrl() const {
    return rootUrl() + QStringLiteral("/openapi/getdata.aspx");
}

// Blocks the caller but keeps events running in a local loop, so timers and slots of the program
// under test can fire during the call. It is const for the getters' sake and still records
// failures, as problem is mutable. A later success does not clear problem, so read errorString()
// only after a failure.
QJsonDocument SandboxProcess::control(const QByteArray& verb, const QString& path,
                                      const QByteArray& body) const {
    QNetworkAccessManager manager;
    // The sandbox listens on this machine only; a proxy from the system settings could not be
    // relied on to reach it.
    manager.setProxy(QNetworkProxy::NoProxy);
    QNetworkRequest request(QUrl(rootUrl() + path));
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    QNetworkReply* reply = manager.sendCustomRequest(request, verb, body);
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // The loop is the timer's context object, so a timeout still pending when this call returns
    // dies with the loop.
    QTimer::singleShot(ControlTimeoutMs, &loop, &QEventLoop::quit);
    loop.exec();
    // Either the reply or the timer may have ended the loop; only an unfinished reply means the
    // time ran out.
    if (!reply->isFinished()) {
        reply->abort();
        problem = QStringLiteral("control %1 %2: no answer").arg(QString::fromLatin1(verb), path);
        delete reply;
        return {};
    }
    const QByteArray answer = reply->readAll();
    const QNetworkReply::NetworkError error = reply->error();
    delete reply;
    const QJsonDocument doc = QJsonDocument::fromJson(answer);
    // An answer without valid JSON counts as a failure even when HTTP succeeded. An empty object
    // "{}" is valid and not null, so it counts as success.
    if (error != QNetworkReply::NoError || doc.isNull()) {
        problem = QStringLiteral("control %1 %2 failed: %3")
                      .arg(QString::fromLatin1(verb), path, QString::fromUtf8(answer));
        return {};
    }
    return doc;
}

bool SandboxProcess::injectFault(const QString& method, const QString& kind, int count,
                                 const QJsonObject& extra) {
    // The named arguments go in after the copy, so they win over keys of the same name in `extra`.
    QJsonObject fault = extra;
    fault.insert(QStringLiteral("method"), method);
    fault.insert(QStringLiteral("kind"), kind);
    fault.insert(QStringLiteral("count"), count);
    return !control("POST", QStringLiteral("/control/fault"), QJsonDocument(fault).toJson()).isNull();
}

bool SandboxProcess::setLimits(const QJsonObject& limits) {
    return !control("POST", QStringLiteral("/control/limits"), QJsonDocument(limits).toJson()).isNull();
}

bool SandboxProcess::setVendor(const QJsonObject& vendor) {
    return !control("POST", QStringLiteral("/control/vendor"), QJsonDocument(vendor).toJson()).isNull();
}

// A failed request also gives an empty object; errorString() then holds the reason.
QJsonObject SandboxProcess::vendor() const {
    return control("GET", QStringLiteral("/control/vendor")).object();
}

bool SandboxProcess::setUpdateFolder(const QString& folder) {
    const QJsonObject body{{QStringLiteral("folder"), folder}};
    return !control("POST", QStringLiteral("/control/update"), QJsonDocument(body).toJson()).isNull();
}

bool SandboxProcess::setRobot(const QJsonObject& robot) {
    return !control("POST", QStringLiteral("/control/robots"), QJsonDocument(robot).toJson()).isNull();
}

QJsonArray SandboxProcess::robotMessages() const {
    return control("GET", QStringLiteral("/control/robots/messages")).array();
}

QJsonArray SandboxProcess::robotMessagesTaken() const {
    QJsonArray taken;
    // A message without "accepted" reads as false and is left out; the others keep their order.
    for (const QJsonValue& message : robotMessages())
        if (message[QStringLiteral("accepted")].toBool())
            taken.append(message);
    return taken;
}

QString SandboxProcess::robotAddress(const QString& kind, const QString& token) const {
    if (kind == QLatin1String("wecom"))
        return rootUrl() + QStringLiteral("/robot/wecom/send?key=") + token;
    if (kind == QLatin1String("dingtalk"))
        return rootUrl() + QStringLiteral("/robot/dingtalk/send?access_token=") + token;
    if (kind == QLatin1String("feishu"))
        return rootUrl() + QStringLiteral("/robot/feishu/hook/") + token;
    // Any other kind ends up here, so a misspelt one gives a generic address and no error.
    return rootUrl() + QStringLiteral("/robot/generic/") + token;
}

bool SandboxProcess::clearFaults() {
    return !control("DELETE", QStringLiteral("/control/faults")).isNull();
}

QJsonArray SandboxProcess::calls() const {
    return control("GET", QStringLiteral("/control/calls")).array();
}

bool SandboxProcess::clearCalls() {
    return !control("DELETE", QStringLiteral("/control/calls")).isNull();
}

QJsonObject SandboxProcess::state() const {
    return control("GET", QStringLiteral("/control/state")).object();
}

QJsonObject SandboxProcess::item(const QString& numIid) const {
    // Encoding keeps characters such as & from ending the parameter: "12&3" is sent as "12%263".
    const QString query = QString::fromLatin1(QUrl::toPercentEncoding(numIid));
    // Each step of the chain yields an empty value when the one before has nothing, so a failed
    // request and an answer without "item" both give an empty object.
    return control("GET", QStringLiteral("/control/item?num_iid=") + query)
        .object()
        .value(QStringLiteral("item"))
        .toObject();
}

bool SandboxProcess::updateItem(const QJsonObject& changes) {
    return !control("POST", QStringLiteral("/control/item"), QJsonDocument(changes).toJson()).isNull();
}

bool SandboxProcess::loadCatalogue(const QJsonObject& catalogue) {
    // Same path that state() reads; the verb tells replacing from reading.
    return !control("PUT", QStringLiteral("/control/state"), QJsonDocument(catalogue).toJson()).isNull();
}

bool SandboxProcess::reset() {
    return !control("POST", QStringLiteral("/control/reset")).isNull();
}
