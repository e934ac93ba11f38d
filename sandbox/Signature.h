#pragma once
// The platform's signatures, by sign_method: "md5" is md5 over secret + key1value1key2value2... +
// secret; "hmac" and "hmac-sha256" are HMAC-MD5 / HMAC-SHA256 keyed with the secret over
// key1value1key2value2... . The pairs are sorted by key in byte order, "sign" itself left out, the
// text in UTF-8; the result is written as uppercase hexadecimal digits.
#include "FormData.h"

#include <QSet>

// Whether the gateway knows this sign_method.
bool knownSignMethod(const QString& signMethod);
QString topSignature(const Params& params, const QString& secret, const QSet<QString>& unsignedKeys = {},
                     const QString& signMethod = QStringLiteral("md5"));
// True when params["sign"] is exactly the signature of the other pairs under `secret`, by the
// params' own sign_method (md5 when absent).
bool signatureMatches(const Params& params, const QString& secret, const QSet<QString>& unsignedKeys = {});
