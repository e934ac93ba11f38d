// The longest time the window's thread does not answer, in the program's own window: from the
// window shown until its 200,000-row list is filled, while the seller has it read again ("刷新"),
// and while the target shop (20,000 items × 10 SKUs in the sandbox platform, answers as fast as it
// gives them) is downloaded again over the account's 200,000 stored rows, which the first answer
// replaces.
#include "bench/BenchScale.h"
#include "bench/BenchShop.h"
#include "bench/BenchStore.h"
#include "app/Application.h"
#include "app/MainWindow.h"
#include "comparison/ui/ComparisonPage.h"
#include "common/Dialogs.h"
#include "common/OperationState.h"
#include "common/StallWatch.h"
#include "common/Timings.h"
#include "downloads/TargetDownload.h"
#include "store/Database.h"
#include "store/SqlRun.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

namespace {
constexpr int kFullItems = 20000;
constexpr int kSkusPerItem = 10;
constexpr double kGoalMs = 100;

// Answers every question with yes; a warning or an error ends the scenario.
class AnsweringYes : public Dialogs {
public:
    DialogAnswer message(const QString&, DialogIcon icon, const QString& text, DialogButtons buttons) override {
        if (icon == DialogIcon::Warning || icon == DialogIcon::Error)
            qFatal("the scenario met a message: %s", qPrintable(text));
        return buttons == DialogButtons::Ok ? DialogAnswer::Ok : DialogAnswer::Yes;
    }
    std::optional<QString> input(const QString&, const QString&, const QString&) override { return {}; }
    QString openFileName(const QString&, const QString&) override { return {}; }
    QString saveFileName(const QString&, const QString&, const QString&) override { return {}; }
};

template <typename Sender, typename Signal>
void waitFor(const Sender* sender, Signal signal) {
    QEventLoop loop;
    QObject::connect(sender, signal, &loop, &QEventLoop::quit);
    QTimer::singleShot(600000, &loop, [] { qFatal("the scenario did not end in ten minutes"); });
    loop.exec();
}
} // namespace

void benchStall() {
    Timings::current().tipsStartMs = 3600 * 1000; // the notice job is not part of it
    Timings::current().targetPacingMs = 1;
    BenchFolder folder;
    const int items = scaled(kFullItems);
    BenchShop shop(QList<int>(items, kSkusPerItem));
    shop.open();
    runSql(appDb(), QStringLiteral("insert into TB_URL(Tag,num_iid,bCheck) "
                                   "select distinct 1,num_iid,1 from TB_Object"));
    chooseBenchAccount();
    AnsweringYes dialogs;
    Dialogs* installed = Dialogs::install(&dialogs);
    StallWatch watch;
    double fill = 0, refresh = 0, download = 0, downloadSeconds = 0;
    {
        Application application;
        application.window().show();
        watch.start();
        waitFor(&application, &Application::firstLoadFinished);
        fill = watch.longestStallMs();

        // "刷新": the list read again on the seller's command.
        watch.reset();
        application.comparisonPage().refresh();
        QCoreApplication::processEvents(); // its first paint
        refresh = watch.longestStallMs();

        OperationState operations;
        TargetDownload redownload(shop.session(), operations, dialogs, appDb());
        watch.reset();
        QElapsedTimer took;
        took.start();
        if (!redownload.start({}))
            qFatal("the download did not start");
        waitFor(&redownload, &TargetDownload::finished);
        download = watch.longestStallMs();
        downloadSeconds = took.nsecsElapsed() / 1e9;
        const int rows = scalarSql(appDb(), QStringLiteral("select count(*) from TB_Object")).toInt();
        if (rows != shop.rowCount())
            qFatal("the download stored %d rows, not %d", rows, shop.rowCount());
    }
    Dialogs::install(installed);
    printRatio(QStringLiteral("stall: the window did not answer for at most %1 while its %2-row list filled, "
                              "%7 while it was read again (刷新), "
                              "%3 while %4 items were downloaded again over as many stored rows (in %5 s); goal "
                              "under %6 ms; ratio of the longer to the goal")
                   .arg(ms(fill))
                   .arg(shop.rowCount())
                   .arg(ms(download))
                   .arg(items)
                   .arg(QString::number(downloadSeconds, 'f', 1))
                   .arg(kGoalMs)
                   .arg(ms(refresh)),
               std::max({fill, refresh, download}) / kGoalMs);
}
