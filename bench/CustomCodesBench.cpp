// The custom merchant codes a target download applies at its end: 1,000 linked items with a code of
// their own, over 200,000 downloaded target rows of the account.
#include "bench/BenchScale.h"
#include "bench/BenchStore.h"
#include "downloads/DownloadLinks.h"
#include "store/Database.h"
#include "store/SqlRun.h"

#include <QElapsedTimer>
#include <algorithm>

namespace {
constexpr int kFullRows = 200000;
constexpr int kFullCodes = 1000;
constexpr double kGoalMs = 200;

// Every 20th item of the paired rows (10 SKUs each) gets a code.
void addCodedLinks(int codes) {
    QSqlDatabase db = appDb();
    Transaction tx(db);
    for (int i = 0; i < codes; ++i) {
        runSql(db, QStringLiteral("insert into TB_URL(Tag,num_iid,outer_id2) values(1,?,?)"),
               {QString::number(620000000000LL + i * 20), QStringLiteral("自编%1").arg(i)});
    }
    tx.commit();
}
} // namespace

void benchCustomCodes() {
    BenchFolder folder;
    const int rows = scaled(kFullRows);
    const int codes = std::min(scaled(kFullCodes), std::max(1, rows / 200));
    fillPairs(rows);
    addCodedLinks(codes);
    double best = 1e12;
    for (int run = 0; run < 5; ++run) {
        QElapsedTimer timer;
        timer.start();
        ApplyCustomCodes(appDb(), kTargetLinkTag, kBenchAccount);
        best = std::min(best, timer.nsecsElapsed() / 1e6);
    }
    const int coded = scalarSql(appDb(), QStringLiteral("select count(*) from TB_Object where outer_id like '自编%'"))
                          .toInt();
    printRatio(QStringLiteral("customcodes: %1 custom codes applied to %2 target rows (%3 rows coded) %4, best of "
                              "5, goal under %5 ms; ratio to the goal")
                   .arg(codes)
                   .arg(rows)
                   .arg(coded)
                   .arg(ms(best))
                   .arg(kGoalMs),
               best / kGoalMs);
}
