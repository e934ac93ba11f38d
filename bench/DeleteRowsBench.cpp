// Deleting scattered rows from a big comparison list: 40,000 of 100,000 rows (every other row of
// the first 80,000, so 40,000 separate runs) removed from the store and from the list's model while
// a list view shows it.
#include "bench/BenchStore.h"
#include "comparison/ComparisonModel.h"
#include "comparison/ComparisonRefresh.h"
#include "comparison/TargetRowEdits.h"
#include "store/Database.h"
#include "store/SqlRun.h"

#include <QElapsedTimer>
#include <QTreeView>

namespace {
constexpr int kRows = 100000;
constexpr int kDeleted = 40000;
constexpr double kGoalMs = 100;

ComparisonSettings listSettings() {
    ComparisonSettings s;
    s.mode = 0;
    s.view = ViewMode::All;
    s.accounts = kBenchAccount;
    return s;
}
} // namespace

void benchDeleteRows() {
    BenchFolder folder;
    double best = 1e12, storeMs = 0, listMs = 0;
    int left = 0;
    for (int run = 0; run < 5; ++run) {
        runSql(appDb(), QStringLiteral("delete from TB_Object"));
        runSql(appDb(), QStringLiteral("delete from TB_Source"));
        fillPairs(kRows);
        ComparisonModel model;
        model.setRows(ComparisonRefresh::run(appDb(), listSettings()).rows);
        QTreeView view;
        view.setModel(&model);
        view.resize(1200, 600);
        view.show();
        QList<int> rows;
        QList<qint64> ids;
        for (int r = 0; r < 2 * kDeleted; r += 2) {
            rows << r;
            ids << model.row(r).uniqid();
        }
        QElapsedTimer timer;
        timer.start();
        DeleteTargetRows(appDb(), ids);
        const double store = timer.nsecsElapsed() / 1e6;
        model.removeRowsAt(rows);
        const double total = timer.nsecsElapsed() / 1e6;
        if (total < best) {
            best = total;
            storeMs = store;
            listMs = total - store;
            left = model.rowCount();
        }
    }
    printRatio(QStringLiteral("deleterows: %1 scattered rows of %2 deleted %3 (store %4, list %5; %6 rows left), "
                              "best of 5, goal under %7 ms; ratio to the goal")
                   .arg(kDeleted)
                   .arg(kRows)
                   .arg(ms(best))
                   .arg(ms(storeMs))
                   .arg(ms(listMs))
                   .arg(left)
                   .arg(kGoalMs),
               best / kGoalMs);
}
