// The source list shown with 100,000 supplier rows: read from the store into the list's model
// while a list view shows it, against the floor of SQLite's C API stepping the same statement
// and reading every column.
#include "bench/BenchScale.h"
#include "bench/BenchStore.h"
#include "sourcelists/SourceListQuery.h"
#include "sourcelists/SourceRows.h"
#include "sourcelists/ui/SourceListModel.h"
#include "store/Database.h"

#include <QElapsedTimer>
#include <QTreeView>

namespace {
constexpr int kFullRows = 100000;
constexpr double kGoalMb = 150;
} // namespace

void benchSourceList() {
    BenchFolder folder;
    fillPairs(scaled(kFullRows));
    SourceListFilter filter;
    filter.filter = SourceFilter::All;
    const SqlStatement statement = sourceListStatement(filter);
    double best = 1e12, floor = 1e12;
    qsizetype modelBytes = 0;
    qint64 residentGrowth = 0, floorRows = 0;
    int listed = 0;
    // Rounds alternate the two, so both meet the same load on the machine.
    for (int round = 0; round < 5; ++round) {
        floor = std::min(floor, stepAllColumnsMs(statement.text(), statement.values, &floorRows));
        QTreeView view;
        SourceListModel model;
        view.setModel(&model);
        view.resize(1200, 300);
        view.show();
        const qint64 residentBefore = residentBytes();
        QElapsedTimer timer;
        timer.start();
        model.setRows(ReadSourceRows(appDb(), filter).rows);
        const double took = timer.nsecsElapsed() / 1e6;
        if (took < best) {
            best = took;
            modelBytes = model.memoryBytes();
            residentGrowth = residentBytes() - residentBefore;
            listed = model.rowCount();
        }
    }
    printRatio(QStringLiteral("sourcelist: %1 source rows shown (显示所有) %2, floor (C API, every column, %3 rows) "
                              "%4, model %5 MB (resident growth %6 MB; goal under %7 MB), best of 5, goal at most 2")
                   .arg(listed)
                   .arg(ms(best))
                   .arg(floorRows)
                   .arg(ms(floor))
                   .arg(QString::number(modelBytes / 1048576.0, 'f', 1))
                   .arg(QString::number(residentGrowth / 1048576.0, 'f', 1))
                   .arg(kGoalMb),
               best / floor);
}
