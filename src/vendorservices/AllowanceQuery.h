#pragma once
// How much of this month's API allowance an account has left, asked of the vendor's relay server.
// Never blocks: a request runs at most three seconds, a newer one replaces the one in flight, and
// an answer that arrives for an account no longer chosen is dropped.
#include <QNetworkAccessManager>
#include <QObject>
#include <QPointer>

class QNetworkReply;

class AllowanceQuery : public QObject {
    Q_OBJECT
public:
    explicit AllowanceQuery(QObject* parent = nullptr);

    static constexpr int kTimeoutMs = 3000;
    // The request's address for `account` on the relay `relayAddress` ("host[:port]").
    static QString addressFor(const QString& relayAddress, const QString& account);

    // Asks for `account` (trimmed); an empty account asks nothing and hides the display.
    void refresh(const QString& relayAddress, const QString& account);

signals:
    void hideRequested();
    // A request is on its way: the display shows "Loading...".
    void loading();
    void answered(const QString& text);
    // The request failed: the display shows the blank allowance and hides.
    void failed(const QString& text);

private:
    void finished(QNetworkReply* reply);

    QNetworkAccessManager network;
    QPointer<QNetworkReply> inFlight;
};
