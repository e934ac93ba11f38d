#pragma once
// Request parameters of an API call: the query string and the form body, decoded.
#include <QByteArray>
#include <QMap>
#include <QString>

using Params = QMap<QString, QString>; // sorted by key, which is the order the signature needs

// Adds the pairs of an application/x-www-form-urlencoded text ("k=v&k2=v2"): each pair is split at
// its first "=", "+" stands for a space, "%XX" for a byte, the bytes are UTF-8. A key that is
// already present keeps its first value. Values are not required to be encoded: a raw "=" or a raw
// UTF-8 character arrives unchanged (a raw "&", "+" or "%" does not, as on the real gateway).
void addFormParams(const QByteArray& text, Params& into);
