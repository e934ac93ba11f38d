#pragma once
// Two platform errors that no retry of the same request mends:
//   - the call limit (code 7 "App Call Limited"): the application key is banned for a few seconds,
//     given as "This ban will last N more seconds"; the same request goes again after the ban;
//   - a session the platform no longer takes (code 26 missing, 27 invalid or expired, 53 expired,
//     or their sub-codes): every further request of the account would be refused too, so the run
//     ends and the seller logs in again. "Insufficient session permissions" (12) is not one of them:
//     the session is valid, it lacks the short authorization.
#include <QString>
#include <optional>

// The seconds of a call-limit ban (at least 1), or nothing when the error is something else.
std::optional<int> CallLimitBanSeconds(const QString& errorResponse);
bool IsSessionRefusal(const QString& errorResponse);

inline const QString kSessionRefusedText = QStringLiteral("登录已失效,请重新登录.");
// The busy panel while the ban runs out.
QString CallLimitCaption(int secondsLeft);
