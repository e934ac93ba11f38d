/*
 * Reads two kinds of refusal out of the platform's error text by looking for its tags rather than
 * parsing the XML. Each test accepts the numeric code or a telling sub-code, so either one is
 * enough. A code that is no number converts to 0, which matches none of the codes tested, and the
 * sub-code then decides.
 */
#include "taobao/PlatformRefusal.h"

#include "common/TextHelpers.h"

#include <QRegularExpression>

namespace {
int errorCode(const QString& errorResponse) {
    return ExtractBetween(errorResponse, QStringLiteral("<code>"), QStringLiteral("</code>")).trimmed().toInt();
}
} // namespace

std::optional<int> CallLimitBanSeconds(const QString& errorResponse) {
    const QString subCode = ExtractBetween(errorResponse, QStringLiteral("<sub_code>"), QStringLiteral("</sub_code>"));
    if (errorCode(errorResponse) != 7 && !subCode.startsWith(QLatin1String("accesscontrol.limited")))
        return std::nullopt;
    static const QRegularExpression ban(QStringLiteral("ban will last (\\d+) more second"),
                                        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = ban.match(errorResponse);
    // "ban will last 5 more seconds" gives 5; without that phrase the wait is 1. Digits too large
    // for an int convert to 0, which the bound below lifts to 1, and 100000 is cut to 86400, one
    // day.
    const int seconds = m.hasMatch() ? m.captured(1).toInt() : 1;
    return qBound(1, seconds, 24 * 3600);
}

bool IsSessionRefusal(const QString& errorResponse) {
    const int code = errorCode(errorResponse);
    if (code == 26 || code == 27 || code == 53)
        return true;
    const QString subCode =
        ExtractBetween(errorResponse, QStringLiteral("<sub_code>"), QStringLiteral("</sub_code>")).toLower();
    return subCode.contains(QLatin1String("session-expired")) || subCode.contains(QLatin1String("invalid-sessionkey")) ||
           subCode.contains(QLatin1String("missing-session")) || subCode.contains(QLatin1String("session-not-exist"));
}

QString CallLimitCaption(int secondsLeft) {
    return QStringLiteral("接口调用频率受限,%1 秒后继续").arg(secondsLeft);
}
