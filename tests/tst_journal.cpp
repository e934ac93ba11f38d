// The push journal on its own: runs pruned by age with their entries, and the journal window's
// runs (newest first, with their counts), a run's entries, the search across runs and the export.
#include "common/Clock.h"
#include "export/ui/ListCommands.h"
#include "journal/PushJournal.h"
#include "journal/ui/PushJournalDialog.h"
#include "store/Database.h"
#include "store/SqlRun.h"
#include "support/ScriptedDialogs.h"
#include "support/TestProgram.h"

#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

namespace {
const QDateTime kNow(QDate(2026, 12, 15), QTime(10, 0));

// A run `daysAgo` days before kNow with one entry per outcome given.
qint64 addRun(PushKind kind, int daysAgo, const QList<std::pair<QString, PushOutcome>>& entries) {
    const QSqlDatabase db = appDb();
    const qint64 run = PushJournal::beginRun(db, kind, QStringLiteral("小鹿家的衣橱"), PushStarter::Click,
                                             Clock::storedTimeText(kNow.addDays(-daysAgo)));
    for (const auto& [numIid, outcome] : entries) {
        PushEntry entry;
        entry.numIid = numIid;
        entry.outerId = QStringLiteral("ZY-") + numIid.right(2);
        entry.oldValue = QStringLiteral("10");
        entry.newValue = QStringLiteral("3");
        const qint64 id = PushJournal::recordSending(db, run, entry);
        if (outcome != PushOutcome::Pending)
            PushJournal::recordOutcome(db, id, outcome, outcome == PushOutcome::Error ? QStringLiteral("错误") : QString());
    }
    return run;
}

QStringList column(const QTreeWidget* list, int column) {
    QStringList texts;
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        texts << list->topLevelItem(i)->text(column);
    return texts;
}
} // namespace

class JournalTest : public QObject {
    Q_OBJECT
private slots:
    void oldRunsArePruned();
    void windowShowsRunsEntriesAndSearch();
};

void JournalTest::oldRunsArePruned() {
    TestProgram program;
    QVERIFY(program.openStore());
    addRun(PushKind::Stock, 120, {{"600000000001", PushOutcome::Ok}});
    const qint64 kept = addRun(PushKind::Price, 30, {{"600000000002", PushOutcome::Ok}});

    QCOMPARE(PushJournal::pruneRuns(appDb(), 90, kNow), 1);
    QCOMPARE(scalarSql(appDb(), "select group_concat(RunId) from TB_PushRun").toLongLong(), kept);
    QCOMPARE(scalarSql(appDb(), "select group_concat(num_iid) from TB_PushEntry").toString(),
             QStringLiteral("600000000002"));
}

void JournalTest::windowShowsRunsEntriesAndSearch() {
    ScriptedDialogs dialogs;
    TestProgram program;
    QVERIFY(program.openStore());
    addRun(PushKind::Stock, 2,
           {{"600000000011", PushOutcome::Ok}, {"600000000012", PushOutcome::Error}, {"600000000013", PushOutcome::Unknown}});
    // Still pending when the program ended: nobody knows what became of it.
    addRun(PushKind::Price, 1, {{"600000000011", PushOutcome::Ok}, {"600000000014", PushOutcome::Pending}});

    PushJournalDialog window(appDb());
    auto* runs = window.findChild<QTreeWidget*>("journalRuns");
    auto* entries = window.findChild<QTreeWidget*>("journalEntries");
    QCOMPARE(column(runs, 1), (QStringList{QStringLiteral("更新价格"), QStringLiteral("上传库存")}));
    QCOMPARE(column(runs, 4), (QStringList{"1", "1"}));
    QCOMPARE(column(runs, 5), (QStringList{"0", "1"}));
    QCOMPARE(column(runs, 6), (QStringList{"1", "1"}));
    // The newest run is chosen.
    QCOMPARE(column(entries, 8), (QStringList{QStringLiteral("成功"), QStringLiteral("结果未知")}));
    // A chosen run of any kind can be undone.
    auto* undo = window.findChild<QPushButton*>("journalUndoButton");
    QVERIFY(undo->isEnabled());
    runs->setCurrentItem(runs->topLevelItem(1));
    QCOMPARE(column(entries, 2), (QStringList{"600000000011", "600000000012", "600000000013"}));
    QVERIFY(undo->isEnabled());

    // An item id across runs, then a merchant code; "%" is a character like any other.
    auto* search = window.findChild<QLineEdit*>("journalSearchBox");
    search->setText(QStringLiteral("600000000011"));
    QTest::keyClick(search, Qt::Key_Return);
    QCOMPARE(column(entries, 1), (QStringList{QStringLiteral("更新价格"), QStringLiteral("上传库存")}));
    search->setText(QStringLiteral("zy-13"));
    QTest::keyClick(search, Qt::Key_Return);
    QCOMPARE(column(entries, 2), QStringList{"600000000013"});
    search->setText(QStringLiteral("%"));
    QTest::keyClick(search, Qt::Key_Return);
    QCOMPARE(entries->topLevelItemCount(), 0);

    // The export writes what the list shows.
    search->setText(QStringLiteral("600000000011"));
    QTest::keyClick(search, Qt::Key_Return);
    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("journal.csv"));
    dialogs.expectSaveFile(file).expect(QStringLiteral("提示"), DialogIcon::Information,
                                        QStringLiteral("导出同步记录完成,请确认."));
    window.findChild<QPushButton*>("journalExportButton")->click();
    QCOMPARE(dialogs.problems(), QString());
    QFile written(file);
    QVERIFY(written.open(QIODevice::ReadOnly));
    QCOMPARE(written.readAll().count("600000000011"), 2);

    // The undo is asked for and the window closes: the main window runs it.
    runs->setCurrentItem(runs->topLevelItem(1));
    undo->click();
    QCOMPARE(window.result(), int(QDialog::Accepted));
    QCOMPARE(window.requestedUndo(), runs->topLevelItem(1)->data(0, Qt::UserRole).toLongLong());
}

QTEST_MAIN(JournalTest)
#include "tst_journal.moc"
