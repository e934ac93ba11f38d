// What the push journal costs a stock upload: 10,000 changed SKUs (1,000 items of 10) pushed row by
// row to the sandbox platform with no pacing, once with the journal and once without it,
// alternating five times; the best run of each. Goal: the journal adds at most 10%.
#include "bench/BenchScale.h"
#include "bench/BenchShop.h"
#include "bench/BenchStore.h"
#include "common/AppSettings.h"
#include "common/Timings.h"
#include "journal/PushJournal.h"
#include "store/Database.h"
#include "store/SqlRun.h"

namespace {
constexpr int kFullItems = 1000;
constexpr int kSkusPerItem = 10;
constexpr int kRuns = 5;
} // namespace

void benchJournal() {
    BenchFolder folder;
    BenchShop shop(QList<int>(scaled(kFullItems), kSkusPerItem));
    shop.open();
    AppSettings::override(Setting::GuardZeroPercent, QStringLiteral("100"));
    AppSettings::override(Setting::GuardChangePercent, QStringLiteral("100"));
    Timings::current().sourcePacingMs = 0;

    double withJournal = 1e12, without = 1e12;
    for (int run = 0; run < kRuns; ++run) {
        for (bool journal : {true, false}) {
            PushJournal::setRecording(journal);
            const double ms = PushEveryRow(shop, false);
            PushJournal::setRecording(true);
            double& best = journal ? withJournal : without;
            best = std::min(best, ms);
        }
    }
    const qint64 entries = scalarSql(appDb(), QStringLiteral("select count(*) from TB_PushEntry")).toLongLong();
    if (entries != qint64(kRuns) * shop.rowCount())
        qFatal("the journal holds %lld entries, not %d", entries, kRuns * shop.rowCount());
    printRatio(QStringLiteral("journal: %1 SKUs pushed row by row to the sandbox without pacing in %2 with the "
                              "journal, %3 without it, best of %4 each; goal at most 10% over; ratio with/without")
                   .arg(shop.rowCount())
                   .arg(ms(withJournal))
                   .arg(ms(without))
                   .arg(kRuns),
               withJournal / without);
}
