#pragma once
// A small HTTP/1.1 server on QTcpServer. It exists instead of QHttpServer because the sandbox must
// be able to hold a request without answering (stall), answer it later, and cut a connection in the
// middle of a response (drop, truncate) — things Qt 6.4's QHttpServer does not offer reliably.
//
// Requests on one connection are handled one after another (keep-alive, no pipelining); every
// request becomes an HttpExchange that the handler answers now or later.
#include "HttpTypes.h"

#include <QObject>
#include <QPointer>
#include <functional>

class QTcpServer;
class QTcpSocket;
class HttpConnection;

// One request waiting for its answer. Owned by its connection: it disappears when the client
// goes away, so code that answers later keeps a QPointer to it.
class HttpExchange : public QObject {
    Q_OBJECT
public:
    HttpExchange(HttpConnection* connection, HttpRequest request);

    const HttpRequest& request() const { return req; }
    // Sends the response; the connection then reads the next request.
    void respond(const HttpResponse& response);
    // Sends a status line, headers promising a body, a few bytes of it, then closes the connection:
    // the client sees the transfer broken (QNetworkAccessManager does not silently resend it).
    void cutMidResponse();
    // Closes the connection without any answer.
    void closeWithoutAnswer();
    // Sends the response's status line and headers, its full Content-Length included, then only the
    // first `bytes` bytes of its body, and closes the connection: a download broken off midway.
    void respondTruncated(const HttpResponse& response, qsizetype bytes);

private:
    HttpConnection* connection;
    HttpRequest req;
    bool done = false;
};

class HttpServer : public QObject {
    Q_OBJECT
public:
    using Handler = std::function<void(HttpExchange*)>;

    explicit HttpServer(Handler handler, QObject* parent = nullptr);
    // Listens on 127.0.0.1; port 0 takes any free port. Returns false with `error` set on failure.
    bool listen(quint16 port, QString* error);
    quint16 port() const;

private:
    void accept();

    QTcpServer* server;
    Handler handler;
};
