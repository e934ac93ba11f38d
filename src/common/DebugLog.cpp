/*
 * Keeps the latest debug texts under a mutex and signals each new one.
 */
#include "common/DebugLog.h"

DebugLog& DebugLog::instance() {
    static DebugLog log;
    return log;
}

void DebugLog::append(const QString& text) {
    {
        QMutexLocker lock(&mutex);
        lines.append(text);
        if (lines.size() > kMaxEntries)
            lines.remove(0, lines.size() - kMaxEntries);
    }
    // Emitted after the lock is released, so a directly connected slot can call history() without
    // waiting on its own thread's lock.
    emit appended(text);
}

QStringList DebugLog::history() const {
    QMutexLocker lock(&mutex);
    return lines;
}

void DebugLog::clear() {
    QMutexLocker lock(&mutex);
    lines.clear();
}

QString maskSessionKey(const QString& text, const QString& sessionKey) {
    if (sessionKey.isEmpty())
        return text;
    QString out = text;
    out.replace(sessionKey, QString(sessionKey.size(), u'*'));
    return out;
}
