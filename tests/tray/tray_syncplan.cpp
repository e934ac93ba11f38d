// The sync plan's tray icon on a real notification area (run by tray/run-with-tray.sh under Xvfb
// with trayer): the icon appears when a plan starts, carries the plan's hint and its one-entry
// menu, a click on it brings the window back while the plan goes on, and the stop entry ends the
// plan and the icon.
#include "alerts/ui/AlertDesk.h"
#include "app/Application.h"
#include "common/Timings.h"
#include "app/MainWindow.h"
#include "store/Database.h"
#include "store/ParameterStore.h"
#include "store/SqlRun.h"
#include "support/ScriptedDialogs.h"
#include "support/TestProgram.h"
#include "support/WindowParts.h"
#include "syncplan/SyncPlan.h"
#include "syncplan/SyncPlanStart.h"
#include "syncplan/ui/SyncPlanController.h"
#include "syncplan/ui/TrayAnimation.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QMenu>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QSystemTrayIcon>
#include <QTest>
#include <optional>

namespace {
// Where the program's icon sits inside trayer's panel, read from the X window tree (what Qt reports
// as the icon's geometry is not reliable for embedded icons); nothing when it is not there.
std::optional<QRect> iconInPanel() {
    QProcess tree;
    tree.start(QStringLiteral("xwininfo"), {QStringLiteral("-root"), QStringLiteral("-tree")});
    if (!tree.waitForFinished(5000))
        return std::nullopt;
    const QStringList lines = QString::fromLocal8Bit(tree.readAllStandardOutput()).split(u'\n');
    const QString program = u'"' + QCoreApplication::applicationName() + u'"';
    // A window line ends in "WxH+x+y  +absX+absY".
    static const QRegularExpression geometry(
        QStringLiteral("(\\d+)x(\\d+)\\+-?\\d+\\+-?\\d+\\s+\\+(-?\\d+)\\+(-?\\d+)\\s*$"));
    qsizetype panelIndent = -1;
    for (const QString& line : lines) {
        const qsizetype indent = line.indexOf(QStringLiteral("0x"));
        if (indent < 0)
            continue;
        if (line.contains(QStringLiteral("\"panel\": (\"panel\" \"trayer\")"))) {
            panelIndent = indent;
            continue;
        }
        if (panelIndent >= 0 && indent <= panelIndent)
            panelIndent = -1; // left the panel's subtree
        if (panelIndent >= 0 && line.contains(program)) {
            const QRegularExpressionMatch m = geometry.match(line);
            if (m.hasMatch())
                return QRect(m.captured(3).toInt(), m.captured(4).toInt(), m.captured(1).toInt(),
                             m.captured(2).toInt());
        }
    }
    return std::nullopt;
}
} // namespace

class TraySyncPlanTest : public QObject {
    Q_OBJECT
private slots:
    void iconFollowsThePlan();
};

void TraySyncPlanTest::iconFollowsThePlan() {
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        QSKIP("needs an X display with a notification area (tray/run-with-tray.sh)");
    // The notification area may take a moment to claim its place.
    QTRY_VERIFY_WITH_TIMEOUT(QSystemTrayIcon::isSystemTrayAvailable(), 10000);

    ScriptedDialogs dialogs;
    TestProgram program;
    MainWindow* window = program.start();
    QVERIFY(window);
    QVERIFY(program.waitForFirstLoad());
    // The countdown must not run out during the test: no step is wanted here.
    Timings::current().syncTickMs = 60 * 1000;
    auto* planner = &startedApp().syncPlan();
    QVERIFY(planner);
    SetParameter(Parameter::SyncInterval, "10");
    SetParameter(Parameter::SyncDownloadStep, "1");
    SetParameter(Parameter::SyncUploadStep, "0");
    runSql(appDb(), "insert into TB_URL(Tag,uGroup,bCheck,num_iid,detail_url,title,nick,outer_id,outer_id2,"
                    "approve_status) values(0,0,1,'520314786001','','','','','','onsale')");
    QVERIFY(!window->findChild<QSystemTrayIcon*>()->isVisible());

    dialogs.expect("提示", DialogIcon::Question, kSyncPlanQuestion, DialogAnswer::Yes);
    part<QPushButton>(window, "runSyncPlanButton")->click();
    QCOMPARE(dialogs.problems(), QString());
    QCOMPARE(planner->plan().state(), SyncPlan::State::Waiting);
    QVERIFY(window->findChild<QSystemTrayIcon*>()->isVisible());
    // In the notification area for real: embedded in trayer's panel.
    QTRY_VERIFY_WITH_TIMEOUT(iconInPanel().has_value(), 10000);
    QVERIFY(!window->isVisible());
    // The hint, then the wait counting down to the next cycle.
    const QString tip = window->findChild<QSystemTrayIcon*>()->toolTip();
    QVERIFY2(tip.startsWith(QStringLiteral("同步计划状态:等待中...(间隔:10分钟)-") +
                            part<QComboBox>(window, "accountChoice")->currentText() + QStringLiteral("\r\n距下次同步: ")),
             qPrintable(tip));
    QVERIFY(!window->findChild<QSystemTrayIcon*>()->icon().isNull());
    QCOMPARE(planner->trayAnimation().currentFrame(), 0);
    QMenu* menu = window->findChild<QSystemTrayIcon*>()->contextMenu();
    QVERIFY(menu);
    QCOMPARE(menu->actions().size(), 1);
    QCOMPARE(menu->actions().first()->text(), QStringLiteral("取消执行同步计划"));

    // An alert while the window is away shows as the icon's balloon; the click below still brings
    // the window back.
    startedApp().alerts().center().raise({AlertKind::PlanHalted, QStringLiteral("小鹿家的衣橱"),
                                          QStringLiteral("同步计划已停止"), QStringLiteral("源数据下载没有开始."), 0});
    QWidget* balloon = nullptr;
    QTRY_VERIFY_WITH_TIMEOUT(
        [&] {
            for (QWidget* top : QApplication::topLevelWidgets())
                if (top->inherits("QBalloonTip") && top->isVisible())
                    balloon = top;
            return balloon != nullptr;
        }(),
        5000);
    if (const QString folder = qEnvironmentVariable("ORVELLO_SCREENSHOTS"); !folder.isEmpty())
        balloon->grab().save(folder + QStringLiteral("/tray-balloon.png"));

    // A click on the icon brings the window back while the plan goes on. The panel resizes itself
    // around a new icon, so on a loaded machine the first click can land where the icon was a
    // moment before: the place is read again before each of a few clicks.
    QSignalSpy activated(window->findChild<QSystemTrayIcon*>(), &QSystemTrayIcon::activated);
    bool clickTried = false;
    for (int attempt = 0; attempt < 5 && activated.isEmpty(); ++attempt) {
        const QPoint centre = iconInPanel().value_or(QRect()).center();
        QProcess click;
        click.start(QStringLiteral("xdotool"),
                    {QStringLiteral("mousemove"), QString::number(centre.x()), QString::number(centre.y()),
                     QStringLiteral("click"), QStringLiteral("1")});
        if (!click.waitForFinished(5000) || click.exitCode() != 0)
            break;
        clickTried = true;
        activated.wait(2000);
    }
    if (clickTried) {
        // The click reached the icon: the window is back, the plan and its icon go on.
        QVERIFY(!activated.isEmpty());
        QTRY_VERIFY(window->isVisible());
        QVERIFY(!window->isMinimized());
        QVERIFY(planner->plan().state() != SyncPlan::State::Idle);
        QVERIFY(window->findChild<QSystemTrayIcon*>()->isVisible());
    } else {
        qInfo("xdotool not available: the click on the icon was not tried");
    }

    part<QAction>(window, "trayCancelPlan")->trigger();
    QCOMPARE(planner->plan().state(), SyncPlan::State::Idle);
    QVERIFY(!window->findChild<QSystemTrayIcon*>()->isVisible());
    QTRY_VERIFY_WITH_TIMEOUT(!iconInPanel().has_value(), 10000);
    QTRY_VERIFY(window->isVisible());
    QVERIFY(!window->isMinimized());
}

QTEST_MAIN(TraySyncPlanTest)
#include "tray_syncplan.moc"
