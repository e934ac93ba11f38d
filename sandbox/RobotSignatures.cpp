/*
 * Each check tests the timestamp's age first, then signs the same timestamp text again and
 * compares the result with the sign that came. The text is signed as it arrived, not as the parsed
 * number, so both sides must use identical characters.
 */
#include "RobotSignatures.h"

#include <QCryptographicHash>
#include <QMessageAuthenticationCode>

namespace {

constexpr qint64 ToleranceMs = 3600 * 1000;

QString hmacSha256Base64(const QByteArray& key, const QByteArray& message) {
    return QString::fromLatin1(
        QMessageAuthenticationCode::hash(message, key, QCryptographicHash::Sha256).toBase64());
}

// The distance counts into the past and the future alike, and exactly one hour still passes. Text
// that is not a whole number fails. With unitMs 1000, "1700000000" becomes 1700000000000.
bool withinAnHour(const QString& timestamp, qint64 unitMs, qint64 nowMs) {
    bool number = false;
    const qint64 sent = timestamp.toLongLong(&number);
    return number && qAbs(sent * unitMs - nowMs) <= ToleranceMs;
}

} // namespace

QString dingTalkSign(const QString& timestampMs, const QString& secret) {
    return hmacSha256Base64(secret.toUtf8(), (timestampMs + u'\n' + secret).toUtf8());
}

QString feishuSign(const QString& timestampSecs, const QString& secret) {
    return hmacSha256Base64((timestampSecs + u'\n' + secret).toUtf8(), QByteArray());
}

bool dingTalkSignatureOk(const QString& timestampMs, const QString& sign, const QString& secret,
                         qint64 nowMs) {
    return withinAnHour(timestampMs, 1, nowMs) && sign == dingTalkSign(timestampMs, secret);
}

bool feishuSignatureOk(const QString& timestampSecs, const QString& sign, const QString& secret,
                       qint64 nowMs) {
    return withinAnHour(timestampSecs, 1000, nowMs) && sign == feishuSign(timestampSecs, secret);
}
