/*
 * Takes a setting's trimmed text as a number only when it is 1 to 18 ASCII digits and lies in the
 * range; otherwise the result carries a message with the setting's name, its text as stored, the
 * accepted range and the settings file.
 */
#include "common/WholeNumberSetting.h"

#include "common/AppSettings.h"
#include "common/ProgramFolder.h"

#include <QDir>
#include <limits>

namespace {
// More digits than this could overflow; no setting here needs them.
constexpr int kMaxDigits = 18;

std::optional<qint64> wholeNumber(const QString& text) {
    if (text.isEmpty() || text.size() > kMaxDigits)
        return std::nullopt;
    for (QChar c : text) {
        if (c < u'0' || c > u'9')
            return std::nullopt;
    }
    return text.toLongLong();
}
} // namespace

WholeNumberSetting ReadWholeNumberSetting(const char* key, qint64 minimum, qint64 maximum) {
    const QString text = AppSettings::value(key);
    const std::optional<qint64> number = wholeNumber(text.trimmed());
    if (number && *number >= minimum && *number <= maximum)
        return {number, {}};
    const QString wanted = maximum == std::numeric_limits<qint64>::max()
                               ? QStringLiteral("%1 或更大的整数").arg(minimum)
                               : QStringLiteral("%1 到 %2 之间的整数").arg(minimum).arg(maximum);
    // The four values go into one arg call, so a "%3" typed in the setting's text is shown as it
    // is and not replaced.
    return {std::nullopt, QStringLiteral("设置 %1 的值\"%2\"无法识别,应为%3(只用半角数字,不带单位).请改正设置文件: %4")
                              .arg(QLatin1String(key), text, wanted,
                                   QDir::toNativeSeparators(ProgramFolder::settingsFile()))};
}
