#include "Signature.h"

#include <QCryptographicHash>
#include <algorithm>

QString topSignature(const Params& params, const QString& secret, const QSet<QString>& unsignedKeys) {
    QList<QByteArray> keys;
    for (auto it = params.cbegin(); it != params.cend(); ++it) {
        if (it.key() != QLatin1String("sign") && !unsignedKeys.contains(it.key()))
            keys.append(it.key().toUtf8());
    }
    std::sort(keys.begin(), keys.end()); // byte order: a key that is a prefix of another comes first
    QByteArray text = secret.toUtf8();
    for (const QByteArray& key : keys)
        text += key + params.value(QString::fromUtf8(key)).toUtf8();
    text += secret.toUtf8();
    return QString::fromLatin1(QCryptographicHash::hash(text, QCryptographicHash::Md5).toHex().toUpper());
}

bool signatureMatches(const Params& params, const QString& secret, const QSet<QString>& unsignedKeys) {
    const QString sign = params.value(QStringLiteral("sign"));
    return !sign.isEmpty() && sign == topSignature(params, secret, unsignedKeys);
}
