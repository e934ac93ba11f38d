// Deleting scattered rows from a big comparison list: 40,000 of 100,000 rows (every other row of
// the first 80,000, so 40,000 separate runs) removed from the list's model while a list view set up
// as the window's shows it, and from the store on a worker as the window does it. The figure is the
// window's wait: the worker started, the list updated, laid out and painted again. The store's own
// time until its commit is printed beside it.
#include "bench/BenchScale.h"
#include "bench/BenchStore.h"
#include "comparison/BackgroundRowDelete.h"
#include "comparison/ComparisonModel.h"
#include "comparison/ComparisonRefresh.h"
#include "comparison/ui/ComparisonListModel.h"
#include "store/Database.h"
#include "store/SqlRun.h"
#include "widgets/ReportView.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QHeaderView>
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

// Counts the paints of the widget it watches.
class PaintCounter : public QObject {
public:
    explicit PaintCounter(QWidget* watched) { watched->installEventFilter(this); }
    int paints = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        paints += event->type() == QEvent::Paint;
        return false;
    }
};

// The list as the comparison page sets it up: the same model, columns and row settings, so laying
// out and painting cost what they cost there.
void setUpAsTheWindow(QTreeView& view, ComparisonListModel& model) {
    view.setRootIsDecorated(false);
    view.setUniformRowHeights(true);
    view.setAllColumnsShowFocus(true);
    view.setSelectionMode(QAbstractItemView::ExtendedSelection);
    view.setSelectionBehavior(QAbstractItemView::SelectRows);
    view.setModel(&model);
    view.header()->setStretchLastSection(true);
    SetColumnWidths(&view, ComparisonModel::columnWidths());
    view.resize(1200, 600);
    view.show();
    // Shown and painted once, as the list a seller deletes from.
    QCoreApplication::processEvents();
    view.viewport()->repaint();
}
} // namespace

void benchDeleteRows() {
    BenchFolder folder;
    const int listRows = std::max(2, scaled(kFullRows));
    // Every other row of the first ones, so the list keeps some.
    const int deleted = std::min(scaled(kFullDeleted), listRows / 2);
    double best = 1e12, storeMs = 0;
    int left = 0;
    for (int run = 0; run < 5; ++run) {
        runSql(appDb(), QStringLiteral("delete from TB_Object"));
        runSql(appDb(), QStringLiteral("delete from TB_Source"));
        fillPairs(listRows);
        ComparisonListModel model;
        model.setRows(ComparisonRefresh::run(appDb(), listSettings()).rows);
        QTreeView view;
        setUpAsTheWindow(view, model);
        QList<int> rows;
        QList<qint64> ids;
        for (int r = 0; r < 2 * deleted; r += 2) {
            rows << r;
            ids << model.row(r).uniqid();
        }
        BackgroundRowDelete storeDelete;
        PaintCounter viewport(view.viewport());
        QElapsedTimer timer;
        timer.start();
        storeDelete.start(appDb().databaseName(), ids);
        model.removeRowsAt(rows);
        // The page keeps the first deleted row's place in view.
        const QModelIndex at = model.index(std::min(rows.first(), model.rowCount() - 1), 0);
        view.selectionModel()->setCurrentIndex(at, QItemSelectionModel::NoUpdate);
        view.scrollTo(at);
        // The frame the shown window paints next, at once: the view lays out what the model's change
        // left pending (scrollTo or the paint itself runs it) and paints the rows now in sight.
        // processEvents() would not do: the platform paints on a timer of its own, and the frame
        // could fall outside the clock.
        view.viewport()->repaint();
        const double window = timer.nsecsElapsed() / 1e6;
        if (viewport.paints == 0)
            qFatal("the list was not painted: the window's wait would lack its frame");
        storeDelete.wait();
        const double store = timer.nsecsElapsed() / 1e6;
        storeDelete.finishPending();
        if (!storeDelete.error().isEmpty())
            qFatal("store delete failed: %s", qPrintable(storeDelete.error()));
        const int storeRows = scalarSql(appDb(), QStringLiteral("select count(*) from TB_Object")).toInt();
        if (storeRows != listRows - deleted)
            qFatal("the store kept rows it should have deleted");
        if (window < best) {
            best = window;
            storeMs = store;
            left = model.rowCount();
        }
    }
    printRatio(QStringLiteral("deleterows: %1 scattered rows of %2 leave the list, laid out and painted again, "
                              "in %3, the window free (the store's delete commits on its worker after %4; %5 "
                              "rows left), best of 5, goal under %6 ms; ratio to the goal")
                   .arg(deleted)
                   .arg(listRows)
                   .arg(ms(best))
                   .arg(ms(storeMs))
                   .arg(left)
                   .arg(kGoalMs),
               best / kGoalMs);
}
