/*
 * Parses dotted versions into four comparable numbers and formats a byte count for display.
 */
#include "UpdateVersion.h"

#include <QStringList>

#include <algorithm>

std::optional<ProgramVersionNumber> ProgramVersionNumber::parse(const QString& text) {
    const QStringList numbers = text.trimmed().split(u'.');
    if (numbers.size() > 4)
        return std::nullopt;
    ProgramVersionNumber version;
    for (qsizetype i = 0; i < numbers.size(); ++i) {
        const QString& number = numbers.at(i);
        // Digits only: toUInt would also take "+3" or " 3".
        if (number.isEmpty() || number.size() > 9 ||
            !std::all_of(number.begin(), number.end(), [](QChar c) { return c >= u'0' && c <= u'9'; }))
            return std::nullopt;
        // Nine digits reach at most 999999999, below the 32-bit limit of 4294967295, so toUInt
        // cannot overflow.
        version.parts[size_t(i)] = number.toUInt();
    }
    return version;
}

// 1536 bytes give (1.50KB) and 1572864 give (1.50MB); 1048575, just under the limit, rounds to
// (1024.00KB).
QString DownloadSizeText(qint64 bytes) {
    const bool megabytes = bytes >= 1048576;
    const double amount = megabytes ? double(bytes) / 1048576.0 : double(bytes) / 1024.0;
    return QStringLiteral("(") + QString::number(amount, 'f', 2) + (megabytes ? QStringLiteral("MB)") : QStringLiteral("KB)"));
}
