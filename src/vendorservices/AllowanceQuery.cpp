/*
 * Asks a relay for an account's remaining allowance and turns the outcome into captioned text,
 * sent out by signals. inFlight names the one request whose answer still counts: refresh()
 * replaces it, and finished() ignores a reply that is no longer the current one. An empty account
 * only drops the older request and asks for the display to be hidden.
 */
#include "vendorservices/AllowanceQuery.h"

#include "common/DebugLog.h"

#include <QNetworkReply>
#include <QStringDecoder>
#include <QUrl>

namespace {
const QString kCaption = QStringLiteral("当月淘宝API剩余流量:");

// The answer in the character set its header names (UTF-8 when it names none).
QString answerText(QNetworkReply* reply) {
    const QByteArray body = reply->readAll();
    const QString type = reply->header(QNetworkRequest::ContentTypeHeader).toString();
    const qsizetype at = type.indexOf(QStringLiteral("charset="), 0, Qt::CaseInsensitive);
    if (at >= 0) {
        // From `text/html; charset="utf-8"; x=1` this skips the 8 characters of "charset=", keeps
        // the text up to the next semicolon and removes the quotes, leaving utf-8. A name the
        // decoder does not know falls through to UTF-8 below.
        QStringDecoder decoder(type.mid(at + 8).section(u';', 0, 0).trimmed().remove(u'"').toLatin1().constData());
        if (decoder.isValid())
            return decoder.decode(body);
    }
    return QString::fromUtf8(body);
}
} // namespace

AllowanceQuery::AllowanceQuery(QObject* parent) : QObject(parent) {}

QString AllowanceQuery::addressFor(const QString& relayAddress, const QString& account) {
    // Every reserved character encoded too: a "&" or "#" in a name must not end the parameter.
    return QStringLiteral("http://") + relayAddress + QStringLiteral("/OrvelloPDR/getflow.asp?codeid=") +
           QString::fromLatin1(QUrl::toPercentEncoding(account.trimmed()));
}

void AllowanceQuery::refresh(const QString& relayAddress, const QString& account) {
    if (inFlight) {
        // Dropped, not failed: its answer would belong to an older question.
        QNetworkReply* older = inFlight;
        // Cleared before abort(), which emits finished at once: finished() then finds the reply is
        // not current, schedules its deletion and emits nothing.
        inFlight = nullptr;
        older->abort();
    }
    if (account.trimmed().isEmpty()) {
        emit hideRequested();
        return;
    }
    emit loading();
    const QString address = addressFor(relayAddress, account);
    if (DebugLog::instance().enabled())
        DebugLog::instance().append(address);
    QNetworkRequest request{QUrl(address)};
    // Running out of time ends the reply with an error, so a silent relay leads to failed().
    request.setTransferTimeout(kTimeoutMs);
    QNetworkReply* reply = network.get(request);
    inFlight = reply;
    connect(reply, &QNetworkReply::finished, this, [this, reply] { finished(reply); });
}

void AllowanceQuery::finished(QNetworkReply* reply) {
    reply->deleteLater();
    if (reply != inFlight)
        return;
    inFlight = nullptr;
    if (reply->error() != QNetworkReply::NoError) {
        emit failed(kCaption + QStringLiteral(" - "));
        return;
    }
    const QString answer = answerText(reply).trimmed();
    emit answered(answer.isEmpty() ? kCaption + QStringLiteral(" - ") : kCaption + answer);
}
