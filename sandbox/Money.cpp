/*
 * Converts prices between decimal text and whole fen, using integers alone.
 */
#include "Money.h"

#include <QRegularExpression>

std::optional<qint64> parsePrice(const QString& text) {
    static const QRegularExpression form(QStringLiteral("^(\\d{1,10})(?:\\.(\\d{0,2}))?$"));
    const QRegularExpressionMatch match = form.match(text.trimmed());
    if (!match.hasMatch())
        return std::nullopt;
    // Padding before the cut makes a single decimal count as tens: "59.5" gives 59 * 100 + 50 =
    // 5950.
    const QString decimals = (match.captured(2) + QStringLiteral("00")).left(2);
    return match.captured(1).toLongLong() * 100 + decimals.toLongLong();
}

QString formatPrice(qint64 fen) {
    return QStringLiteral("%1.%2").arg(fen / 100).arg(fen % 100, 2, 10, QLatin1Char('0'));
}
