// The stock upload by item against row by row: 1,000 changed SKUs over 150 items (100 of 7 SKUs, 50
// of 6) pushed to the sandbox platform with the real pacing between calls. Goal: by item at most 160
// calls and at most a fifth of the time; the ratio is the time by item over a fifth of the time by row.
#include "bench/BenchScale.h"
#include "bench/BenchShop.h"
#include "bench/BenchStore.h"
#include "common/AppSettings.h"
#include "shopwrites/StockCalls.h"
#include "shopwrites/StockUpload.h"

void benchUpload() {
    BenchFolder folder;
    QList<int> skus(scaled(100), 7);
    skus += QList<int>(scaled(50), 6);
    const int callGoal = scaled(160);
    BenchShop shop(skus);
    shop.open();
    AppSettings::override(Setting::GuardZeroPercent, QStringLiteral("100"));
    AppSettings::override(Setting::GuardChangePercent, QStringLiteral("100"));

    const double byItem = PushEveryRow(shop, true);
    const int itemCalls = shop.callsOf(kSkusQuantityUpdateMethod) + shop.callsOf(kQuantityUpdateMethod);
    const double byRow = PushEveryRow(shop, false);
    const int rowCalls = shop.callsOf(kSkusQuantityUpdateMethod) + shop.callsOf(kQuantityUpdateMethod);
    printRatio(QStringLiteral("upload: %1 SKUs of %2 items pushed with the real pacing: by item %3 calls in %4, "
                              "row by row %5 calls in %6; goal at most %7 calls and a fifth of the time; "
                              "ratio to the goal")
                   .arg(shop.rowCount())
                   .arg(skus.size())
                   .arg(itemCalls)
                   .arg(ms(byItem))
                   .arg(rowCalls)
                   .arg(ms(byRow))
                   .arg(callGoal),
               byItem / (byRow / 5));
}
