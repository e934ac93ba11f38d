#pragma once
// The platform's limits, off until the control interface sets them:
//   - a call limit per app key: more than `callsPerSecond` calls within one second bans the key for
//     `banSeconds`; every call of the key meanwhile is refused with code 7 "App Call Limited" and
//     "This ban will last N more seconds" (N counting down);
//   - session expiry: after `expireSessionsAfterCalls` more calls that carry a session, or from the
//     time `expireSessionsAt` on, every account's sessions are refused as expired (27).
#include "ApiTypes.h"

#include <QDateTime>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <optional>

class Catalogue;

class PlatformLimits {
public:
    // Reads {"callsPerSecond", "banSeconds", "expireSessionsAfterCalls", "expireSessionsAt",
// "shopPageDelayMs"}; a field
    // left out keeps its value, 0 / "" switches it off. False with `error` for a bad field.
    bool set(const QJsonObject& limits, QString* error);
    QJsonObject toJson() const;
    void clear();
    int shopPageDelayMs() const { return pageDelayMs; }

    // Counts the call and answers the refusal it meets, if any. May expire the sessions of `catalogue`.
    std::optional<ApiError> admit(const Params& params, Catalogue& catalogue, const QDateTime& now);

private:
    int callsPerSecond = 0;
    int banSeconds = 0;
    int sessionCallsLeft = -1; // calls with a session still taken before the sessions expire; -1: no limit
    QDateTime expireAt;
    int pageDelayMs = 0; // before each shop page is answered
    QHash<QString, QList<QDateTime>> recentCalls; // per app key, the last second's calls
    QHash<QString, QDateTime> bannedUntil;
};

ApiError callLimited(int seconds);
