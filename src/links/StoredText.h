#pragma once
// Text columns of the store never hold null, and a null QString is bound as NULL: every text
// value that may be null (an element the platform left out, an empty cut) passes through here.
#include <QString>

inline QString storedText(const QString& text) {
    return text.isNull() ? QStringLiteral("") : text;
}
