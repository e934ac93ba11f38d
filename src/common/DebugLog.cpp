#include "common/DebugLog.h"

DebugLog& DebugLog::instance() {
    static DebugLog log;
    return log;
}

void DebugLog::append(const QString& text) {
    lines.append(text);
    if (lines.size() > kMaxEntries)
        lines.remove(0, lines.size() - kMaxEntries);
    emit appended(text);
}

QString maskSessionKey(const QString& text, const QString& sessionKey) {
    if (sessionKey.isEmpty())
        return text;
    QString masked = sessionKey.size() > 12
                         ? sessionKey.left(4) + QString(sessionKey.size() - 8, u'*') + sessionKey.right(4)
                         : QString(sessionKey.size(), u'*');
    QString out = text;
    out.replace(sessionKey, masked);
    return out;
}
