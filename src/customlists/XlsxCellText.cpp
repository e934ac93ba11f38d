#include "customlists/XlsxCellText.h"

#include <QDate>
#include <algorithm>
#include <cmath>

namespace {
// The last day Excel shows, 9999-12-31, as a 1900-system day count.
constexpr double kLastExcelDay = 2958465;

QString trimmedFraction(QString text) {
    if (!text.contains(u'.'))
        return text;
    while (text.endsWith(u'0'))
        text.chop(1);
    if (text.endsWith(u'.'))
        text.chop(1);
    return text;
}
} // namespace

QString XlsxNumberText(QStringView stored) {
    bool ok = false;
    const double value = stored.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return stored.toString();
    // Whole numbers below 10^15 are exact in a double: digits, however many, never an exponent.
    if (value == std::trunc(value) && std::abs(value) < 1e15)
        return QString::number(qint64(value));
    const QString general = QString::number(value, 'g', 15);
    if (!general.contains(u'e'))
        return general;
    // Very large or very small: fixed digits, still 15 significant ones.
    const int exponent = int(std::floor(std::log10(std::abs(value))));
    return trimmedFraction(QString::number(value, 'f', std::clamp(14 - exponent, 0, 340)));
}

std::optional<QString> XlsxDateText(QStringView stored, bool date1904) {
    bool ok = false;
    const double serial = stored.trimmed().toDouble(&ok);
    if (!ok || !(serial >= 1) || serial > kLastExcelDay)
        return std::nullopt;
    const qint64 days = qint64(std::floor(serial));
    if (date1904)
        return QDate(1904, 1, 1).addDays(days).toString(QStringLiteral("yyyy-MM-dd"));
    // Excel counts 1900 as a leap year (as Lotus 1-2-3 did): day 60 is a February 29 that never
    // was, and the days before it are one off from the days after.
    if (days == 60)
        return QStringLiteral("1900-02-29");
    const QDate dayZero = days < 60 ? QDate(1899, 12, 31) : QDate(1899, 12, 30);
    return dayZero.addDays(days).toString(QStringLiteral("yyyy-MM-dd"));
}

std::optional<XlsxCellPosition> ParseXlsxCellReference(QStringView reference, int maxRow, int maxColumn) {
    XlsxCellPosition at;
    qsizetype i = 0;
    for (; i < reference.size(); ++i) {
        const char16_t c = reference[i].unicode();
        if (c < u'A' || c > u'Z')
            break;
        at.column = std::min(at.column * 26 + (c - u'A' + 1), maxColumn + 1);
    }
    if (at.column == 0)
        return std::nullopt;
    for (; i < reference.size(); ++i) {
        const char16_t c = reference[i].unicode();
        if (c < u'0' || c > u'9')
            return std::nullopt;
        at.row = std::min(at.row * 10 + (c - u'0'), maxRow + 1);
    }
    return at;
}
