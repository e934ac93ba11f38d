#pragma once
// The check before a stock push that would change much of the shop at once: the share of the
// paired SKUs that would go to 0, the share that would change at all, and a source download that
// did not complete. Over a limit a manual upload asks first, naming the figures; the sync plan
// halts with the reason.
#include <QString>

struct MassChangeLimits {
    int zeroPercent = 30;    // of the paired SKUs going to 0
    int changePercent = 80;  // of the paired SKUs changing
    // From orvello.ini (guard/zeroPercent, guard/changePercent); only after ReadGuardSettings()
    // found them readable, an unreadable one reads as its default here.
    static MassChangeLimits fromSettings();
};

// The guard's settings as a push needs them, or in `error` the message naming the first one that
// is present but not a whole number in its range: the push must not start then, since a reserve
// or a limit taken as its default would send what the seller did not ask for.
struct GuardSettings {
    MassChangeLimits limits;
    qint64 reserve = 0;
    QString error;
};
GuardSettings ReadGuardSettings();

struct MassChangeFigures {
    qint64 paired = 0;       // target SKUs paired with a source, whatever the view shows
    qint64 changing = 0;     // SKUs the push would send
    qint64 goingToZero = 0;  // of them, left at 0
    bool sourceIncomplete = false;
};

// A push the seller approved with `approved` shown may go ahead unasked while it changes no more:
// no more SKUs changing or going to 0, and an incomplete source only when that was shown too.
bool MassChangeWithin(const MassChangeFigures& now, const MassChangeFigures& approved);

// Why the push must not go ahead unasked, one reason per line; empty when nothing is over a limit.
QString MassChangeReasons(const MassChangeFigures& figures, const MassChangeLimits& limits);
