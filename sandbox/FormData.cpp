/*
 * Decodes form-encoded pairs into a parameter map; because existing keys win, the text added first
 * takes precedence.
 */
#include "FormData.h"

namespace {

QString decode(QByteArray text) {
    // Must come before percent-decoding, or a plus sign sent as "%2B" would become a space too.
    text.replace('+', ' ');
    return QString::fromUtf8(QByteArray::fromPercentEncoding(text));
}

} // namespace

void addFormParams(const QByteArray& text, Params& into) {
    for (const QByteArray& pair : text.split('&')) {
        if (pair.isEmpty())
            continue;
        const qsizetype equals = pair.indexOf('=');
        const QString key = decode(equals < 0 ? pair : pair.left(equals));
        const QString value = equals < 0 ? QString() : decode(pair.mid(equals + 1));
        if (!key.isEmpty() && !into.contains(key))
            into.insert(key, value);
    }
}
