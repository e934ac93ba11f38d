#pragma once
// Runs orvello-sandbox for a test: starts it on a free port of 127.0.0.1 with a catalogue, and
// drives its control interface (faults, calls received, catalogue state, reset) with blocking
// helpers that spin a local event loop, so they can be used from a test on the GUI thread.
//
//     SandboxProcess sandbox;            // the demo catalogue
//     QVERIFY2(sandbox.start(), qPrintable(sandbox.errorString()));
//     settings.relayAddress = sandbox.host();
//     QVERIFY(sandbox.injectFault("taobao.items.list.get", "isp", 2));
//     ... run the flow ...
//     QCOMPARE(sandbox.calls().size(), 3);
#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <memory>

class QProcess;

class SandboxProcess {
public:
    explicit SandboxProcess(QString catalogueFile = QStringLiteral(ORVELLO_SANDBOX_DEMO_CATALOGUE));
    ~SandboxProcess(); // kills the process
    SandboxProcess(const SandboxProcess&) = delete;
    SandboxProcess& operator=(const SandboxProcess&) = delete;

    // Before start(): the shops' state is kept in `file` between runs (read at start when it exists).
    void keepStateIn(const QString& file) { stateFile = file; }
    // Starts on port 0 and waits (at most 10 s) for the line that names the port.
    bool start();
    QString errorString() const { return problem; }

    quint16 port() const { return listeningPort; }
    QString host() const;       // "127.0.0.1:PORT": what the relay address setting takes
    QString gatewayUrl() const; // "http://127.0.0.1:PORT/router/rest"
    QString relayUrl() const;   // "http://127.0.0.1:PORT/openapi/getdata.aspx"
    QString rootUrl() const;    // "http://127.0.0.1:PORT"

    // Arms a fault for the next `count` calls of `method` ("*" for any). `extra` adds fields such
    // as "code", "msg", "sub_code", "sub_msg", "ms", "body" (sandbox/README.md).
    bool injectFault(const QString& method, const QString& kind, int count, const QJsonObject& extra = {});
    bool clearFaults();
    // The platform's limits until the next reset: {"callsPerSecond", "banSeconds",
    // "expireSessionsAfterCalls", "expireSessionsAt"} (sandbox/README.md).
    bool setLimits(const QJsonObject& limits);
    // The API calls received, oldest first, with their decoded parameters and how they were answered.
    QJsonArray calls() const;
    bool clearCalls();
    // The catalogue as it stands now (stock, price and listing changes applied).
    QJsonObject state() const;
    // One item of the current state, with "nick"; empty when unknown.
    QJsonObject item(const QString& numIid) const;
    // Changes fields of an item, e.g. {"num_iid": "...", "skus": [{"sku_id": "...", "quantity": 3}]}.
    bool updateItem(const QJsonObject& changes);
    // Replaces the catalogue (and what a reset returns to) with another one.
    bool loadCatalogue(const QJsonObject& catalogue);
    // The vendor's services: {"allowance": {name: text}, "defaultAllowance", "notice"} merged in;
    // vendor() also lists "requests" received on the vendor's and the update server's paths.
    bool setVendor(const QJsonObject& vendor);
    QJsonObject vendor() const;
    // The folder the update server serves versioninfo.txt, Orvello and Orvello.sig from.
    bool setUpdateFolder(const QString& folder);
    // A chat robot's settings: {"kind", "token", "secret", "floodLimit", "mode"} (sandbox/README.md).
    bool setRobot(const QJsonObject& robot);
    // What the chat robots received, oldest first, and how they answered.
    QJsonArray robotMessages() const;
    // The messages the robots took (answered as delivered), oldest first.
    QJsonArray robotMessagesTaken() const;
    // The webhook address a seller would paste for the robot of `kind` ("wecom", "dingtalk",
    // "feishu", "generic") with `token`.
    QString robotAddress(const QString& kind, const QString& token) const;
    // Back to the catalogue as loaded; calls, faults and held stalls cleared.
    bool reset();

    static QString demoCatalogueFile() { return QStringLiteral(ORVELLO_SANDBOX_DEMO_CATALOGUE); }

private:
    // One control request; returns the parsed JSON answer, or an empty document on failure.
    QJsonDocument control(const QByteArray& verb, const QString& path, const QByteArray& body = {}) const;

    QString catalogueFile;
    QString stateFile;
    std::unique_ptr<QProcess> process;
    quint16 listeningPort = 0;
    mutable QString problem;
};
