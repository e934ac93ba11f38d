// Deleting scattered rows from a big comparison list: 40,000 of 100,000 rows (every other row of
// the first 80,000, so 40,000 separate runs) removed from the list's model while a list view shows
// it, and from the store on a worker as the window does it. The figure is the window's wait (the
// worker started and the list updated); the store's own time until its commit is printed beside it.
#include "bench/BenchScale.h"
#include "bench/BenchStore.h"
#include "comparison/BackgroundRowDelete.h"
#include "comparison/ComparisonModel.h"
#include "comparison/ComparisonRefresh.h"
#include "store/Database.h"
#include "store/SqlRun.h"

#include <QElapsedTimer>
#include <QTreeView>
#include <algorithm>

namespace {
constexpr int kFullRows = 100000;
constexpr int kFullDeleted = 40000;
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
    const int listRows = scaled(kFullRows);
    // Every other row of the first ones, so the list can hold them.
    const int deleted = std::min(scaled(kFullDeleted), listRows / 2);
    double best = 1e12, storeMs = 0;
    int left = 0;
    for (int run = 0; run < 5; ++run) {
        runSql(appDb(), QStringLiteral("delete from TB_Object"));
        runSql(appDb(), QStringLiteral("delete from TB_Source"));
        fillPairs(listRows);
        ComparisonModel model;
        model.setRows(ComparisonRefresh::run(appDb(), listSettings()).rows);
        QTreeView view;
        view.setModel(&model);
        view.resize(1200, 600);
        view.show();
        QList<int> rows;
        QList<qint64> ids;
        for (int r = 0; r < 2 * deleted; r += 2) {
            rows << r;
            ids << model.row(r).uniqid();
        }
        BackgroundRowDelete storeDelete;
        QElapsedTimer timer;
        timer.start();
        storeDelete.start(appDb().databaseName(), ids);
        model.removeRowsAt(rows);
        const double window = timer.nsecsElapsed() / 1e6;
        storeDelete.wait();
        const double store = timer.nsecsElapsed() / 1e6;
        storeDelete.finishPending();
        if (!storeDelete.error().isEmpty())
            qFatal("store delete failed: %s", qPrintable(storeDelete.error()));
        if (scalarSql(appDb(), QStringLiteral("select count(*) from TB_Object")).toInt() != listRows - deleted)
            qFatal("the store kept rows it should have deleted");
        if (window < best) {
            best = window;
            storeMs = store;
            left = model.rowCount();
        }
    }
    printRatio(QStringLiteral("deleterows: %1 scattered rows of %2 leave the list in %3, the window free again "
                              "(the store's delete commits on its worker after %4; %5 rows left), best of 5, "
                              "goal under %6 ms; ratio to the goal")
                   .arg(deleted)
                   .arg(listRows)
                   .arg(ms(best))
                   .arg(ms(storeMs))
                   .arg(left)
                   .arg(kGoalMs),
               best / kGoalMs);
}
