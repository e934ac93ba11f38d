/*
 * Signs a call's parameters and checks the signature a call brought. Checking means signing again
 * with the method the call names and comparing the two texts, so both directions share
 * topSignature and cannot drift apart.
 */
#include "Signature.h"

#include <QCryptographicHash>
#include <QMessageAuthenticationCode>
#include <algorithm>

bool knownSignMethod(const QString& signMethod) {
    return signMethod == QLatin1String("md5") || signMethod == QLatin1String("hmac") ||
           signMethod == QLatin1String("hmac-sha256");
}

QString topSignature(const Params& params, const QString& secret, const QSet<QString>& unsignedKeys,
                     const QString& signMethod) {
    // "sign" cannot cover itself and is left out with the unsigned keys; sign_method is covered
    // unless the caller lists it there.
    QList<QByteArray> keys;
    for (auto it = params.cbegin(); it != params.cend(); ++it) {
        if (it.key() != QLatin1String("sign") && !unsignedKeys.contains(it.key()))
            keys.append(it.key().toUtf8());
    }
    std::sort(keys.begin(), keys.end()); // byte order: a key that is a prefix of another comes first
    QByteArray pairs;
    // Names and values are joined without separators: b=2 and a=1 give "a1b2", and with secret "s"
    // the md5 method hashes "sa1b2s".
    for (const QByteArray& key : keys)
        pairs += key + params.value(QString::fromUtf8(key)).toUtf8();
    QByteArray digest;
    // The HMAC methods use the secret as key, so it is not part of the text. Any other name falls
    // through to md5, which is why signatureMatches checks the name first.
    if (signMethod == QLatin1String("hmac"))
        digest = QMessageAuthenticationCode::hash(pairs, secret.toUtf8(), QCryptographicHash::Md5);
    else if (signMethod == QLatin1String("hmac-sha256"))
        digest = QMessageAuthenticationCode::hash(pairs, secret.toUtf8(), QCryptographicHash::Sha256);
    else
        digest = QCryptographicHash::hash(secret.toUtf8() + pairs + secret.toUtf8(), QCryptographicHash::Md5);
    return QString::fromLatin1(digest.toHex().toUpper());
}

// A missing sign_method counts as md5, but one that is present and empty is refused. The
// comparison is case-sensitive, so the sign must be in upper-case hex.
bool signatureMatches(const Params& params, const QString& secret, const QSet<QString>& unsignedKeys) {
    const QString sign = params.value(QStringLiteral("sign"));
    const QString method = params.value(QStringLiteral("sign_method"), QStringLiteral("md5"));
    return !sign.isEmpty() && knownSignMethod(method) &&
           sign == topSignature(params, secret, unsignedKeys, method);
}
