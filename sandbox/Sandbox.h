#pragma once
// The sandbox: takes each HTTP request to the control interface, the gateway, the login and shop
// pages, the vendor's services and update files, or the chat robots, with the armed faults applied to
// API calls and vendor requests on the way.
#include "ControlApi.h"
#include "HttpServer.h"
#include "LoginPages.h"
#include "SandboxState.h"
#include "StateFile.h"

#include <QObject>
#include <QPointer>
#include <functional>
#include <optional>

class QTimer;

class Sandbox : public QObject {
    Q_OBJECT
public:
    Sandbox(Catalogue catalogue, bool verbose, QObject* parent = nullptr);
    // Keeps the working catalogue in `file` from now on: taken from it when it exists (a reset
    // still returns to the catalogue given above), written after every change. False with
    // `error` set when the file exists but cannot be read.
    bool keepStateIn(const QString& file, QString* error);
    // The folder the update files are served from (VendorServices.h); empty: none.
    void setUpdateFolder(const QString& folder) { state.updateFolder = folder; }
    bool listen(quint16 port, QString* error);
    quint16 port() const { return server.port(); }

private:
    void handle(HttpExchange* exchange);
    void handleApi(HttpExchange* exchange);
    void applyFault(HttpExchange* exchange, qint64 seq, const Params& params, const Fault& fault);
    QByteArray bentCallAnswer(const QString& path, qint64 seq, const Params& params, const Fault& fault);
    // Runs the call through the gateway; returns the response body and records the outcome (as
    // `answeredAs` with `afterwards` when a fault let the call run).
    QByteArray run(const QString& path, qint64 seq, const Params& params, const QString& answeredAs = {},
                   const QString& afterwards = {});
    void stall(HttpExchange* exchange, qint64 seq, const Params& params, const Fault& fault);
    void handleVendor(HttpExchange* exchange);
    void applyVendorFault(HttpExchange* exchange, const Fault& fault);
    void handleRobot(HttpExchange* exchange);
    // Holds the request for `ms`, then calls `release` with it (null when the client went away).
    void hold(HttpExchange* exchange, int ms, std::function<void(HttpExchange*)> release);
    void endStalls();
    void record(qint64 seq, const QString& answered, const QString& detail);
    void saveState();

    SandboxState state;
    ControlApi control;
    LoginPages loginPages;
    HttpServer server;
    struct Held {
        QPointer<QTimer> timer;
        QPointer<HttpExchange> exchange;
    };
    QList<Held> held; // requests a stall is holding
    bool verbose;
    std::optional<StateFile> stateFile;
};
