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
    QString out = text;
    out.replace(sessionKey, QString(sessionKey.size(), u'*'));
    return out;
}
