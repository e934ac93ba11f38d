// Start-up work on a large, up-to-date database: open, upgrade checks, main window creation
// and first show (the splash delay is not part of the work).
#include "common/ProgramFolder.h"
#include "common/Timings.h"
#include "app/Application.h"
#include "app/MainWindow.h"
#include "store/Database.h"
#include "app/StoreCommands.h"
#include "store/SqlRun.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTextStream>

namespace {
void fillTargetRows(int rows) {
    QSqlDatabase db = appDb();
    Transaction tx(db);
    QSqlQuery insert(db);
    insert.prepare("insert into TB_Object(UserID,title,outer_id,color,sku,outer_id_sku,num,price,num_iid,sku_id,"
                   "approve_status) values(?,?,?,?,?,?,?,?,?,?,?)");
    for (int i = 0; i < rows; ++i) {
        insert.addBindValue(QStringLiteral("店主"));
        insert.addBindValue(QStringLiteral("夏季新款纯棉T恤 %1").arg(i / 10));
        insert.addBindValue(QStringLiteral("A%1").arg(i / 10, 6, 10, QLatin1Char('0')));
        insert.addBindValue(QStringLiteral("颜色%1").arg(i % 5));
        insert.addBindValue(QStringLiteral("尺码:%1").arg(i % 2 ? "M" : "L"));
        insert.addBindValue(QStringLiteral("A%1-%2").arg(i / 10).arg(i % 10));
        insert.addBindValue(i % 50);
        insert.addBindValue(19.9);
        insert.addBindValue(QString::number(520000000000LL + i / 10));
        insert.addBindValue(QString::number(4000000000LL + i));
        insert.addBindValue(QStringLiteral("onsale"));
        insert.exec();
    }
    tx.commit();
}
} // namespace

void benchStartup() {
    QTemporaryDir dir;
    ProgramFolder::set(dir.path());
    Timings::current().deferredLoadMs = 3600 * 1000; // measure the window, not the later load
    Timings::current().tipsStartMs = 3600 * 1000;
    openStoreReportingErrors(ProgramFolder::databaseFile());
    fillTargetRows(100000);
    Database::close();

    double best = 1e9;
    for (int run = 0; run < 5; ++run) {
        QElapsedTimer timer;
        timer.start();
        openStoreReportingErrors(ProgramFolder::databaseFile());
        {
            Application application;
            application.window().show();
            QCoreApplication::processEvents();
            best = std::min(best, timer.nsecsElapsed() / 1e6);
        }
        Database::close();
    }
    QTextStream(stdout) << "start-up (open, upgrade checks, main window, first show), 100,000 TB_Object rows: "
                        << QString::number(best, 'f', 1) << " ms (best of 5; goal under 300 ms)\n";
}
