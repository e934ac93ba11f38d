/*
 * Small text functions for cutting, counting, locating and checking, without shared state. Both
 * public splitters use one loop and differ in whether it lets the event loop run.
 */
#include "common/TextHelpers.h"

#include <QCoreApplication>

// An empty `start` means from the beginning and an empty `end` means to the end of the text; a
// marker that is not found gives an empty result. `end` is searched only after `start`: "a;b=c;"
// between "=" and ";" gives "c".
QString ExtractBetween(const QString& text, const QString& start, const QString& end) {
    qsizetype from = 0;
    if (!start.isEmpty()) {
        const qsizetype at = text.indexOf(start);
        if (at < 0)
            return {};
        from = at + start.size();
    }
    if (end.isEmpty())
        return text.mid(from);
    const qsizetype to = text.indexOf(end, from);
    if (to < 0)
        return {};
    return text.mid(from, to - from);
}

namespace {
QStringList split(const QString& text, const QString& separator, int maximum, bool letEventsRun) {
    QStringList parts;
    if (separator.isEmpty())
        return {text};
    qsizetype from = 0;
    int cuts = 0;
    // `maximum` limits cuts, not parts: "a,b,c" with 1 gives "a" and "b,c". Zero or less means no
    // limit.
    while (maximum <= 0 || cuts < maximum) {
        const qsizetype at = text.indexOf(separator, from);
        if (at < 0)
            break;
        parts.append(text.mid(from, at - from));
        from = at + separator.size();
        ++cuts;
        // Keeps the window responsive on long texts, but other handlers may run in the middle of
        // the split, so callers of SplitText() must allow for that.
        if (letEventsRun && (cuts % 256) == 0 && QCoreApplication::instance())
            QCoreApplication::processEvents();
    }
    // Appended even when empty: "a," gives "a" and "".
    parts.append(text.mid(from));
    return parts;
}
} // namespace

QStringList SplitText(const QString& text, const QString& separator, int maximum) {
    return split(text, separator, maximum, true);
}

QStringList SplitSimple(const QString& text, QChar separator) {
    return split(text, QString(separator), 0, false);
}

int CountOccurrences(const QString& sub, const QString& text) {
    if (sub.isEmpty())
        return 0;
    int count = 0;
    // Advances by one character, so overlapping matches count: "aa" occurs twice in "aaa".
    for (qsizetype at = text.indexOf(sub); at >= 0; at = text.indexOf(sub, at + 1))
        ++count;
    return count;
}

int NthCharPosition(int n, QChar ch, const QString& text) {
    if (n <= 0)
        return 0;
    int seen = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        // Positions count from 1, leaving 0 for not found: the second comma of "a,b,c" is at 4.
        if (text.at(i) == ch && ++seen == n)
            return int(i + 1);
    }
    return 0;
}

QString QuoteSql(const QString& text) {
    QString quoted = text;
    // Doubles the quotes inside only, so O'Neil becomes O''Neil; the enclosing quotes are left to
    // the caller.
    quoted.replace(QLatin1Char('\''), QLatin1String("''"));
    return quoted;
}

bool IsDecimalText(const QString& text) {
    // A dot needs a digit on both sides, so "5." and ".5" are refused; signs and spaces fail in
    // the loop.
    if (text.isEmpty() || text.front() == u'.' || text.back() == u'.')
        return false;
    int dots = 0;
    for (QChar c : text) {
        if (c == u'.') {
            if (++dots > 1)
                return false;
        } else if (c < u'0' || c > u'9') {
            return false;
        }
    }
    return true;
}

QChar EnterAsTab(QChar key) {
    return key == QChar(u'\r') ? QChar(u'\t') : key;
}
