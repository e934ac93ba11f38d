// The commands that leave the program's own work: the about box (version with a full-width colon,
// Ctrl+W and a click close it, W alone does not), and "在线升级" (nothing while busy, nothing on "否",
// on "是" the updater of the program folder is started and the window closes).
#include "app/AboutDialog.h"
#include "app/Application.h"
#include "app/HelpCommands.h"
#include "app/MainWindow.h"

#include "common/AppSettings.h"
#include "common/OperationState.h"
#include "common/ProgramFolder.h"
#include "support/ScriptedDialogs.h"
#include "support/TestProgram.h"
#include "support/WindowParts.h"

#include <QFile>
#include <QLabel>
#include <QTest>

class HelpTest : public QObject {
    Q_OBJECT
private slots:
    void aboutBoxShowsTheVersionAndCloses();
    void onlineUpdateAsksAndHandsOver();
    void addressesComeFromTheSettings();
};

void HelpTest::aboutBoxShowsTheVersionAndCloses() {
    AboutDialog box;
    box.setVersion(QStringLiteral("3.7.1.7"));
    QCOMPARE(box.findChild<QLabel*>("aboutVersion")->text(), QStringLiteral("版本：3.7.1.7"));
    QVERIFY(box.windowFlags() & Qt::FramelessWindowHint);
    QCOMPARE(box.size(), QSize(469, 309));
    box.show();
    QVERIFY(QTest::qWaitForWindowExposed(&box));
    QTest::keyClick(&box, Qt::Key_W);
    QVERIFY(box.isVisible());
    QTest::keyClick(&box, Qt::Key_W, Qt::ControlModifier);
    QVERIFY(!box.isVisible());
    box.show();
    QTest::mouseClick(box.findChild<QLabel*>("aboutVersion"), Qt::LeftButton);
    QVERIFY(!box.isVisible());
}

// The updater is a script that leaves a mark, so that its start can be seen.
void HelpTest::onlineUpdateAsksAndHandsOver() {
    ScriptedDialogs dialogs;
    TestProgram program;
    MainWindow* window = program.start();
    QVERIFY(window && program.waitForFirstLoad());
    const QString mark = ProgramFolder::path() + QStringLiteral("updater-ran");
    QFile updater(ProgramFolder::path() + QStringLiteral("Update"));
    program.application().setUpdaterProgram(updater.fileName());
    QVERIFY(updater.open(QIODevice::WriteOnly));
    updater.write(QStringLiteral("#!/bin/sh\necho \"$@\" > '%1'\n").arg(mark).toUtf8());
    updater.close();
    updater.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QAction* update = toolbarAction(window, MainWindow::Command::OnlineUpdate);

    // Busy: nothing, not even the question.
    program.application().operations().showPanel(OperationState::SourcePanel, QStringLiteral("正在下载源宝贝库存数据...(0%)"));
    update->trigger();
    program.application().operations().hidePanel(OperationState::SourcePanel);
    QCOMPARE(dialogs.problems(), QString());

    dialogs.expect(QStringLiteral("在线升级"), DialogIcon::Question, QStringLiteral("是否要执行在线升级?"), DialogAnswer::No);
    update->trigger();
    QVERIFY(window->isVisible());

    dialogs.expect(QStringLiteral("在线升级"), DialogIcon::Question, QStringLiteral("是否要执行在线升级?"), DialogAnswer::Yes);
    update->trigger();
    QCOMPARE(dialogs.problems(), QString());
    QTRY_VERIFY(!window->isVisible());
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(mark), 5000);
}

void HelpTest::addressesComeFromTheSettings() {
    // The updater hears where the data is and which sandbox was used, nothing else.
    QCOMPARE(UpdaterArguments({QStringLiteral("Orvello"), QStringLiteral("--demo-password"), QStringLiteral("x"),
                               QStringLiteral("--sandbox"), QStringLiteral("127.0.0.1:5"),
                               QStringLiteral("--program-folder"), QStringLiteral("/p")}),
             (QStringList{QStringLiteral("--program-folder"), QStringLiteral("/p"), QStringLiteral("--sandbox"),
                          QStringLiteral("127.0.0.1:5")}));
    QCOMPARE(UpdaterArguments({QStringLiteral("Orvello")}), QStringList());
    AppSettings::override(Setting::VendorServiceBase, QStringLiteral("http://vendor.example"));
    AppSettings::override(Setting::FeedbackMail, QStringLiteral("help@vendor.example"));
    QCOMPARE(HelpPageUrl().toString(), QStringLiteral("http://vendor.example/helpORV"));
    QCOMPARE(VendorSiteUrl().toString(), QStringLiteral("http://vendor.example"));
    QCOMPARE(FeedbackMailUrl().toString(), QStringLiteral("mailto:help@vendor.example"));
    QVERIFY(UpdaterProgram().endsWith(QStringLiteral("/Update")));
}

QTEST_MAIN(HelpTest)
#include "tst_help.moc"
