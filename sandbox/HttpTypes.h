#pragma once
// The plain HTTP request and response that the sandbox's own server passes around.
#include <QByteArray>
#include <QJsonDocument>
#include <QMap>
#include <QString>

struct HttpRequest {
    QByteArray method;                    // "GET", "POST", ...
    QString path;                         // decoded path, without the query
    QByteArray query;                     // raw query text after "?", not decoded
    QMap<QByteArray, QByteArray> headers; // names in lower case
    QByteArray body;

    QByteArray header(const QByteArray& lowerCaseName) const { return headers.value(lowerCaseName); }
};

struct HttpResponse {
    int status = 200;
    QByteArray contentType = "text/plain; charset=UTF-8";
    QByteArray body;
    QByteArray headers = {}; // further header lines, each "Name: value\r\n" (a redirect, a cookie)

    static HttpResponse xml(const QByteArray& body) { return {200, "text/xml;charset=UTF-8", body}; }
    static HttpResponse json(const QJsonDocument& doc, int status = 200) {
        return {status, "application/json; charset=UTF-8", doc.toJson(QJsonDocument::Compact)};
    }
    static HttpResponse text(int status, const QByteArray& body) {
        return {status, "text/plain; charset=UTF-8", body};
    }
};
