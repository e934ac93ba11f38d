// The comparison refresh on a big shop: 500,000 target SKU rows of one account paired one to one
// with 500,000 source rows (mode 0, half of them with differing quantities), view "显示所有",
// quantity formula on. Measured from the start of the refresh until the list's model holds every
// row (no painting), against the floor: SQLite's C API stepping the same join and reading the 19
// columns the list needs, as the store holds them.
#include "bench/BenchScale.h"
#include "bench/BenchStore.h"
#include "comparison/ComparisonModel.h"
#include "comparison/ComparisonRefresh.h"
#include "comparison/ComparisonSql.h"
#include "store/Database.h"

#include <QElapsedTimer>

namespace {
constexpr int kFullRows = 500000;

ComparisonSettings benchSettings() {
    ComparisonSettings s;
    s.mode = 0;
    s.view = ViewMode::All;
    s.accounts = kBenchAccount;
    s.quantity = {true, 1.0, 0, QuantityRounding::Round};
    return s;
}

// The refresh's join and conditions with the bare columns in place of its select line.
SqlStatement bareColumnsStatement(const ComparisonSettings& s) {
    SqlStatement st = comparisonStatement(s);
    st.lines[0] = QStringLiteral(
        "select a.Uniqid,a.bCheck,a.num,a.price,a.is_fenxiao,b.price,b.num,a.approve_status,"
        "b.approve_status,a.UserID,a.title,a.outer_id,a.color,a.sku,a.outer_id_sku,a.num_iid,a.sku_id,"
        "a.sku_properties,a.oldcode from TB_Object a");
    st.values.remove(0, 3); // the status words of the refresh's own select line
    return st;
}

} // namespace

void benchCompare() {
    BenchFolder folder;
    const int rows = scaled(kFullRows);
    fillPairs(rows);
    const ComparisonSettings settings = benchSettings();

    // Rounds alternate the two, so both meet the same load on the machine.
    double best = 1e12, floor = 1e12;
    qsizetype modelBytes = 0;
    qint64 residentGrowth = 0, floorRows = 0;
    int listed = 0;
    for (int round = 0; round < 5; ++round) {
        const SqlStatement bare = bareColumnsStatement(settings);
        floor = std::min(floor, stepAllColumnsMs(bare.text(), bare.values, &floorRows));
        ComparisonModel model;
        const qint64 residentBefore = residentBytes();
        QElapsedTimer timer;
        timer.start();
        RefreshResult result = ComparisonRefresh::run(appDb(), settings, [](const QString&) {});
        model.setRows(std::move(result.rows));
        const double took = timer.nsecsElapsed() / 1e6;
        if (took < best) {
            best = took;
            modelBytes = model.memoryBytes();
            residentGrowth = residentBytes() - residentBefore;
            listed = model.rowCount();
        }
    }
    printRatio(QStringLiteral("compare: %7 target rows paired with %7 source rows (mode 0, 显示所有, "
                              "quantity formula on), refresh until the model holds %1 rows %2, floor (C API, "
                              "the 19 columns, %3 rows) %4, model %5 MB (resident growth %6 MB; goal under 250 "
                              "MB), best of 5, goal at most 1.5")
                   .arg(listed)
                   .arg(ms(best))
                   .arg(floorRows)
                   .arg(ms(floor))
                   .arg(QString::number(modelBytes / 1048576.0, 'f', 1))
                   .arg(QString::number(residentGrowth / 1048576.0, 'f', 1))
                   .arg(rows),
               best / floor);
}
