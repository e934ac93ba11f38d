/*
 * Serves HTTP on the loopback address, one request at a time per connection, and can also end an
 * exchange in deliberately broken ways. Each accepted socket gets a connection object that buffers
 * bytes until a whole request has arrived, wraps it in an exchange and passes that to the handler.
 * The handler may end the exchange at once or later; a done flag lets only the first ending take
 * effect. Until then the pending pointer holds back parsing, so requests sent ahead wait in the
 * buffer and answers keep their order.
 */
#include "HttpServer.h"

#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QUrl>
#include <utility>

namespace {

constexpr qsizetype MaxHeaderBytes = 64 * 1024;
constexpr qsizetype MaxBodyBytes = 64 * 1024 * 1024;

QByteArray reasonPhrase(int status) {
    switch (status) {
    case 200:
        return "OK";
    case 400:
        return "Bad Request";
    case 404:
        return "Not Found";
    case 405:
        return "Method Not Allowed";
    case 413:
        return "Payload Too Large";
    case 431:
        return "Request Header Fields Too Large";
    case 500:
        return "Internal Server Error";
    case 501:
        return "Not Implemented";
    case 502:
        return "Bad Gateway";
    case 503:
        return "Service Unavailable";
    case 504:
        return "Gateway Timeout";
    default:
        return "Status";
    }
}

} // namespace

// One client connection: reads requests, hands each to the handler, writes the answers in order.
class HttpConnection : public QObject {
public:
    HttpConnection(QTcpSocket* socket, HttpServer::Handler handler, QObject* parent)
        : QObject(parent), socket(socket), handler(std::move(handler)) {
        // From here the connection owns the socket, so its deletion on disconnect frees the socket
        // and any open exchange with it.
        socket->setParent(this);
        connect(socket, &QTcpSocket::readyRead, this, &HttpConnection::readMore);
        connect(socket, &QTcpSocket::disconnected, this, &QObject::deleteLater);
        // Bytes that came in before readyRead was connected may raise no further signal, so they
        // are read now.
        readMore();
    }

    void finish(HttpExchange* exchange, const HttpResponse& response) {
        if (socket->state() != QAbstractSocket::ConnectedState) { // the client left meanwhile
            release(exchange);
            return;
        }
        socket->write(head(response));
        // A HEAD answer carries the headers of the answer only, never its body.
        if (exchange->request().method != "HEAD")
            socket->write(response.body);
        // Has to precede the next parse, which returns at once while an exchange is pending. That
        // parse is queued rather than called, so a handler that answers immediately does not nest
        // one call per buffered request.
        release(exchange);
        if (!keepAlive) {
            socket->disconnectFromHost();
            return;
        }
        // The next request may already be buffered.
        QTimer::singleShot(0, this, &HttpConnection::parseBuffered);
    }

    // Announces 4096 bytes but sends 39, so the client sees the connection end inside the body.
    void cut(HttpExchange* exchange) {
        if (socket->state() != QAbstractSocket::ConnectedState) {
            release(exchange);
            return;
        }
        socket->write("HTTP/1.1 200 OK\r\nContent-Type: text/xml;charset=UTF-8\r\n"
                      "Content-Length: 4096\r\nConnection: keep-alive\r\n\r\n"
                      "<?xml version=\"1.0\" encoding=\"utf-8\"?><");
        release(exchange);
        socket->disconnectFromHost(); // writes what is pending, then closes
    }

    void close(HttpExchange* exchange) {
        release(exchange);
        socket->disconnectFromHost();
    }

    // The head states the full body size: with a body of 5000 and a limit of 1024 the client is
    // left 3976 bytes short. A limit at or above the size sends the whole body and then closes.
    void truncate(HttpExchange* exchange, const HttpResponse& response, qsizetype bytes) {
        if (socket->state() != QAbstractSocket::ConnectedState) {
            release(exchange);
            return;
        }
        socket->write(head(response));
        if (exchange->request().method != "HEAD")
            socket->write(response.body.left(bytes));
        release(exchange);
        socket->disconnectFromHost(); // writes what is pending, then closes
    }

private:
    QByteArray head(const HttpResponse& response) const {
        QByteArray head =
            "HTTP/1.1 " + QByteArray::number(response.status) + ' ' + reasonPhrase(response.status) + "\r\n";
        head += "Content-Type: " + response.contentType + "\r\n";
        head += "Content-Length: " + QByteArray::number(response.body.size()) + "\r\n";
        // Inserted as it stands, so it must be empty or consist of complete lines, each ending in
        // CRLF.
        head += response.headers;
        head += keepAlive ? "Connection: keep-alive\r\n" : "Connection: close\r\n";
        head += "Server: orvello-sandbox\r\n\r\n";
        return head;
    }

    void release(HttpExchange* exchange) {
        if (pending == exchange)
            pending = nullptr;
        // Deletion is deferred because this runs inside a call made by the exchange itself.
        exchange->deleteLater();
    }

    void readMore() {
        buffer += socket->readAll();
        parseBuffered();
    }

    // Answers without involving the handler. With keepAlive off, finish closes the connection, so
    // the unusable bytes left in the buffer are not parsed again.
    void refuse(int status, const QByteArray& text) {
        keepAlive = false;
        auto* exchange = new HttpExchange(this, HttpRequest{});
        pending = exchange;
        finish(exchange, HttpResponse::text(status, text));
    }

    // Nothing is removed from the buffer until the request is complete, so each new arrival parses
    // the head again from its start.
    void parseBuffered() {
        if (pending || socket->state() != QAbstractSocket::ConnectedState)
            return;
        const qsizetype headerEnd = buffer.indexOf("\r\n\r\n");
        if (headerEnd < 0) {
            // Bounds the buffer for a client that does not send the blank line ending the head.
            if (buffer.size() > MaxHeaderBytes)
                refuse(431, "request head too large\n");
            return;
        }
        const QList<QByteArray> lines = buffer.left(headerEnd).split('\n');
        const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
        if (requestLine.size() != 3 || !requestLine[2].startsWith("HTTP/1.")) {
            refuse(400, "malformed request line\n");
            return;
        }
        HttpRequest request;
        request.method = requestLine[0];
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const QByteArray line = lines[i].trimmed();
            const qsizetype colon = line.indexOf(':');
            if (colon > 0)
                request.headers.insert(line.left(colon).trimmed().toLower(), line.mid(colon + 1).trimmed());
        }
        // Bodies are measured by Content-Length alone; chunks let through would be read as the
        // next request.
        if (!request.header("transfer-encoding").isEmpty()) {
            refuse(501, "chunked request bodies are not supported\n");
            return;
        }
        bool ok = true;
        const QByteArray lengthText = request.header("content-length");
        const qsizetype length = lengthText.isEmpty() ? 0 : lengthText.toLongLong(&ok);
        if (!ok || length < 0 || length > MaxBodyBytes) {
            refuse(413, "bad or too large content length\n");
            return;
        }
        // The 4 is the blank line: with the head ending at 100 and a length of 20, 124 bytes are
        // needed. The flag keeps the interim reply from being repeated for each piece of body that
        // arrives.
        if (buffer.size() < headerEnd + 4 + length) {
            if (!continueSent && request.header("expect").toLower() == "100-continue") {
                socket->write("HTTP/1.1 100 Continue\r\n\r\n");
                continueSent = true;
            }
            return;
        }
        continueSent = false;
        request.body = buffer.mid(headerEnd + 4, length);
        buffer.remove(0, headerEnd + 4 + length);

        QByteArray target = requestLine[1];
        // A request through a proxy names the whole address: the path is what follows the host.
        if (target.startsWith("http://")) {
            const qsizetype slash = target.indexOf('/', 7);
            target = slash < 0 ? QByteArray("/") : target.mid(slash);
        }
        const qsizetype question = target.indexOf('?');
        // Split before decoding, so an encoded "%3F" in the path does not start the query. The
        // query itself stays encoded.
        request.path = QUrl::fromPercentEncoding(question < 0 ? target : target.left(question));
        request.query = question < 0 ? QByteArray() : target.mid(question + 1);
        const QByteArray connectionHeader = request.header("connection").toLower();
        // HTTP/1.1 stays open unless told to close; older versions close unless asked to stay
        // open.
        keepAlive =
            requestLine[2] == "HTTP/1.1" ? connectionHeader != "close" : connectionHeader == "keep-alive";

        // Set before the handler runs, because the handler may answer inside the call and release
        // then clears it.
        pending = new HttpExchange(this, std::move(request));
        handler(pending);
    }

    QTcpSocket* socket;
    HttpServer::Handler handler;
    QByteArray buffer;
    HttpExchange* pending = nullptr;
    bool keepAlive = true;
    bool continueSent = false;
};

// The connection is the parent, so a disconnect also deletes an exchange held for a later answer;
// whoever keeps a pointer must allow for that.
HttpExchange::HttpExchange(HttpConnection* connection, HttpRequest request)
    : QObject(connection), connection(connection), req(std::move(request)) {}

void HttpExchange::respond(const HttpResponse& response) {
    if (std::exchange(done, true))
        return;
    connection->finish(this, response);
}

void HttpExchange::cutMidResponse() {
    if (std::exchange(done, true))
        return;
    connection->cut(this);
}

void HttpExchange::closeWithoutAnswer() {
    if (std::exchange(done, true))
        return;
    connection->close(this);
}

void HttpExchange::respondTruncated(const HttpResponse& response, qsizetype bytes) {
    if (std::exchange(done, true))
        return;
    connection->truncate(this, response, bytes);
}

HttpServer::HttpServer(Handler handler, QObject* parent)
    : QObject(parent), server(new QTcpServer(this)), handler(std::move(handler)) {
    connect(server, &QTcpServer::newConnection, this, &HttpServer::accept);
}

bool HttpServer::listen(quint16 port, QString* error) {
    if (server->listen(QHostAddress::LocalHost, port))
        return true;
    if (error)
        *error = server->errorString();
    return false;
}

quint16 HttpServer::port() const {
    return server->serverPort();
}

void HttpServer::accept() {
    // One signal may stand for several waiting connections, so the queue is emptied each time.
    while (QTcpSocket* socket = server->nextPendingConnection())
        new HttpConnection(socket, handler, this);
}
