/*
 * Holds the adjustable limits and applies them to a call. set replaces the settings as one unit;
 * admit checks the rate limit of the app key first and the session limits after it, so a call
 * refused for its rate does not use up a session call. Expiry is no refusal here: admit marks the
 * accounts in the catalogue and still lets the call through.
 */
#include "PlatformLimits.h"

#include "Catalogue.h"

#include <algorithm>
#include <cmath>

ApiError callLimited(int seconds) {
    return {7, QStringLiteral("App Call Limited"), QStringLiteral("accesscontrol.limited-by-app-access-count"),
            QStringLiteral("This ban will last %1 more seconds").arg(seconds)};
}

bool PlatformLimits::set(const QJsonObject& limits, QString* error) {
    const auto whole = [&](const char* name, int& into) {
        const QJsonValue value = limits.value(QLatin1String(name));
        if (value.isUndefined())
            return true;
        if (!value.isDouble() || value.toDouble() < 0 || value.toDouble() != std::floor(value.toDouble())) {
            *error = QLatin1String(name) + QStringLiteral(" must be a whole number of at least 0");
            return false;
        }
        into = value.toInt();
        return true;
    };
    // Fields are read into copies first, so that a bad one leaves all the settings as they were.
    int perSecond = callsPerSecond, ban = banSeconds, afterCalls = std::max(sessionCallsLeft, 0);
    int delay = pageDelayMs;
    if (!whole("callsPerSecond", perSecond) || !whole("banSeconds", ban) ||
        !whole("expireSessionsAfterCalls", afterCalls) || !whole("shopPageDelayMs", delay))
        return false;
    QDateTime at = expireAt;
    if (limits.contains(QLatin1String("expireSessionsAt"))) {
        const QString text = limits.value(QLatin1String("expireSessionsAt")).toString();
        at = text.isEmpty() ? QDateTime() : QDateTime::fromString(text, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        if (!text.isEmpty() && !at.isValid()) {
            *error = QStringLiteral("expireSessionsAt must read yyyy-MM-dd HH:mm:ss");
            return false;
        }
    }
    callsPerSecond = perSecond;
    pageDelayMs = delay;
    banSeconds = ban;
    // Written only when sent: the copy cannot tell 0 (used up) from -1 (no limit), and writing it
    // back would lift an expiry already reached.
    if (limits.contains(QLatin1String("expireSessionsAfterCalls")))
        sessionCallsLeft = afterCalls > 0 ? afterCalls : -1;
    expireAt = at;
    // New settings start afresh: running bans end and past calls no longer count.
    recentCalls.clear();
    bannedUntil.clear();
    return true;
}

QJsonObject PlatformLimits::toJson() const {
    return {{QStringLiteral("callsPerSecond"), callsPerSecond},
            {QStringLiteral("banSeconds"), banSeconds},
            {QStringLiteral("expireSessionsAfterCalls"), std::max(sessionCallsLeft, 0)},
            {QStringLiteral("shopPageDelayMs"), pageDelayMs},
            {QStringLiteral("expireSessionsAt"),
             expireAt.isValid() ? expireAt.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) : QString()}};
}

void PlatformLimits::clear() {
    *this = PlatformLimits();
}

std::optional<ApiError> PlatformLimits::admit(const Params& params, Catalogue& catalogue, const QDateTime& now) {
    const QString appKey = params.value(QStringLiteral("app_key"));
    if (callsPerSecond > 0 && !appKey.isEmpty()) {
        const QDateTime until = bannedUntil.value(appKey);
        // Rounded up, so 1200 ms left reads as 2 seconds and a running ban does not report 0.
        if (until.isValid() && now < until)
            return callLimited(int(std::ceil(now.msecsTo(until) / 1000.0)));
        QList<QDateTime>& calls = recentCalls[appKey];
        // A call exactly 1000 ms old no longer counts. With callsPerSecond 2, a third call 900 ms
        // after the first bans the key.
        calls.removeIf([&](const QDateTime& t) { return t.msecsTo(now) >= 1000; });
        calls.append(now);
        if (calls.size() > callsPerSecond) {
            calls.clear();
            bannedUntil[appKey] = now.addSecs(banSeconds);
            return callLimited(banSeconds);
        }
    }
    const bool withSession = !params.value(QStringLiteral("session")).isEmpty();
    bool expire = expireAt.isValid() && now >= expireAt;
    if (withSession && sessionCallsLeft >= 0) {
        // With 1 left, the next session call is counted down to 0 and passes; the one after it
        // expires the sessions.
        if (sessionCallsLeft == 0)
            expire = true;
        else
            --sessionCallsLeft;
    }
    if (expire) {
        for (Shop& shop : catalogue.shops) {
            for (Account& account : shop.accounts)
                account.sessionExpired = true;
        }
    }
    return std::nullopt;
}
