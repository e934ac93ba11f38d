#pragma once
// The platform's md5 signature: md5 over secret + key1value1key2value2... + secret, the pairs
// sorted by key in byte order, "sign" itself left out, the text in UTF-8, written as 32
// uppercase hexadecimal digits.
#include "FormData.h"

#include <QSet>

QString topSignature(const Params& params, const QString& secret, const QSet<QString>& unsignedKeys = {});
// True when params["sign"] is exactly the signature of the other pairs under `secret`.
bool signatureMatches(const Params& params, const QString& secret, const QSet<QString>& unsignedKeys = {});
