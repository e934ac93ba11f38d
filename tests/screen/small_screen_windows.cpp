// Every window the walk through the program opens fits a 1024×768 screen with its buttons inside
// it (run on a screen of that size: see tests/CMakeLists.txt). With ORVELLO_SCREENSHOTS=DIR each
// window is also saved there as a picture, to be looked at.
#include "app/MainWindow.h"
#include "links/LinkGroups.h"
#include "links/LinkMode.h"
#include "store/Database.h"
#include "support/ScriptedDialogs.h"
#include "support/TestProgram.h"
#include "support/WindowParts.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLayout>
#include <QMainWindow>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QToolButton>

namespace {
// Where the window or one of its buttons does not fit; empty when all do.
QString misfits(QWidget* window) {
    QStringList problems;
    const QRect available = window->screen()->availableGeometry();
    if (!available.contains(window->frameGeometry()))
        problems << QStringLiteral("window %1 outside the screen %2")
                        .arg(QDebug::toString(window->frameGeometry()), QDebug::toString(available));
    // Its layout must let it be that small: a window kept wider than the screen cuts its controls.
    const QSize least = window->minimumSizeHint().expandedTo(window->minimumSize());
    if (least.width() > available.width() || least.height() > available.height())
        problems << QStringLiteral("window needs at least %1, more than the screen %2")
                        .arg(QDebug::toString(least), QDebug::toString(available));
    for (QAbstractButton* button : window->findChildren<QAbstractButton*>()) {
        if (!button->isVisibleTo(window) || button->window() != window)
            continue;
        const QRect place(button->mapTo(window, QPoint(0, 0)), button->size());
        if (!window->rect().contains(place))
            problems << QStringLiteral("button \"%1\" at %2 outside the window %3")
                            .arg(button->text(), QDebug::toString(place), QDebug::toString(window->rect()));
    }
    return problems.join(u'\n');
}

// A desktop's task bar takes this much of the screen's height; the main window must fit beside it.
constexpr int kTaskBarHeight = 48;

// The main window made as short as a screen with a task bar leaves: its parts, top to bottom, must
// not overlap (a layout squeezed below what its parts need lays them over each other).
QString misfitsBesideATaskBar(QMainWindow* window) {
    const QSize before = window->size();
    const int frame = window->frameGeometry().height() - window->height();
    window->resize(window->width(), window->screen()->availableGeometry().height() - kTaskBarHeight - frame);
    QTest::qWait(50);
    QStringList problems;
    QLayout* column = window->centralWidget()->layout();
    const QWidget* above = nullptr;
    for (int i = 0; i < column->count(); ++i) {
        const QWidget* part = column->itemAt(i)->widget();
        if (!part || !part->isVisible())
            continue;
        if (above && part->geometry().top() <= above->geometry().bottom())
            problems << QStringLiteral("%1 at %2 overlaps %3 at %4 in a window of height %5")
                            .arg(part->objectName(), QDebug::toString(part->geometry()), above->objectName(),
                                 QDebug::toString(above->geometry()))
                            .arg(window->height());
        above = part;
    }
    window->resize(before);
    QTest::qWait(50);
    return problems.join(u'\n');
}

void saveScreenshot(QWidget* window, const QString& name) {
    const QString folder = qEnvironmentVariable("ORVELLO_SCREENSHOTS");
    if (!folder.isEmpty() && QDir().mkpath(folder))
        window->grab().save(QDir(folder).filePath(name + QStringLiteral(".png")));
}

// Opens a modal window with `open`, hands it to `look` while it is shown, then closes it.
void whileShown(const std::function<void()>& open, const std::function<void(QWidget*)>& look) {
    QWidget* before = QApplication::activeModalWidget();
    bool looked = false;
    QTimer::singleShot(0, [&] {
        QWidget* shown = nullptr;
        if (!QTest::qWaitFor([&] {
                shown = QApplication::activeModalWidget();
                return shown && shown != before;
            }, 5000))
            return;
        QTest::qWait(50); // a fit after the first show has run
        look(shown);
        looked = true;
        shown->close();
    });
    open();
    QVERIFY2(QTest::qWaitFor([&] { return looked; }, 5000), "no window opened");
}
} // namespace

class SmallScreenTest : public QObject {
    Q_OBJECT
private slots:
    void everyWindowOfTheWalkFits();
};

void SmallScreenTest::everyWindowOfTheWalkFits() {
    QCOMPARE(QGuiApplication::primaryScreen()->availableGeometry().size(), QSize(1024, 768));
    ScriptedDialogs dialogs;
    TestProgram program;
    MainWindow* window = program.start();
    QVERIFY(window);
    QVERIFY(program.waitForFirstLoad());
    for (int mode : {LinkMode::Source, LinkMode::Target}) {
        LinkGroups groups(appDb(), mode);
        groups.create(QStringLiteral("测试组"));
        groups.storeFilter({QStringLiteral("测试组")});
    }
    // As after a login: the allowance panel takes its place in the search row.
    QLabel* allowance = window->findChild<QLabel*>(QStringLiteral("allowancePanel"));
    QVERIFY(allowance);
    allowance->setText(QStringLiteral("剩余同步额度: 1,000,000 次 (2027-12-31 到期)"));
    allowance->show();
    QTest::qWait(50);
    QCOMPARE(misfits(window), QString());
    QCOMPARE(misfitsBesideATaskBar(window), QString());
    saveScreenshot(window, QStringLiteral("main-window"));
    // With the source list shown above the comparison as well.
    toolbarAction(window, Command::ShowSourceList)->trigger();
    QTest::qWait(50);
    QCOMPARE(misfits(window), QString());
    QCOMPARE(misfitsBesideATaskBar(window), QString());
    saveScreenshot(window, QStringLiteral("main-window-with-source-list"));
    toolbarAction(window, Command::ShowSourceList)->trigger();

    const std::pair<Command, QString> linkWindows[] = {{Command::ConfigureTargetLinks, QStringLiteral("target-links")},
                                                       {Command::ConfigureSourceLinks, QStringLiteral("source-links")}};
    for (const auto& [command, name] : linkWindows) {
        whileShown([&] { toolbarAction(window, command)->trigger(); },
                   [&](QWidget* links) {
                       QCOMPARE(misfits(links), QString());
                       saveScreenshot(links, name);
                       whileShown([&] { links->findChild<QAction*>(QStringLiteral("addLinksAction"))->trigger(); },
                                  [&](QWidget* paste) {
                                      QCOMPARE(misfits(paste), QString());
                                      saveScreenshot(paste, name + QStringLiteral("-paste"));
                                  });
                   });
    }
    const std::pair<Command, QString> others[] = {{Command::SyncPlanSettings, QStringLiteral("sync-plan-settings")},
                                                  {Command::AccountAdmin, QStringLiteral("accounts")},
                                                  {Command::AppKeySettings, QStringLiteral("app-key")},
                                                  {Command::AlertSettings, QStringLiteral("alert-settings")}};
    for (const auto& [command, name] : others) {
        whileShown([&] { menuAction(window, command)->trigger(); },
                   [&](QWidget* shown) {
                       QCOMPARE(misfits(shown), QString());
                       saveScreenshot(shown, name);
                   });
    }
    // The alert list is not modal: it stays open beside the main window.
    menuAction(window, Command::AlertList)->trigger();
    QWidget* alerts = nullptr;
    QVERIFY(QTest::qWaitFor([&] {
        for (QWidget* top : QApplication::topLevelWidgets())
            if (top->objectName() == QLatin1String("AlertListDialog") && top->isVisible())
                alerts = top;
        return alerts != nullptr;
    }, 5000));
    QTest::qWait(50);
    QCOMPARE(misfits(alerts), QString());
    saveScreenshot(alerts, QStringLiteral("alerts"));
    alerts->close();
}

QTEST_MAIN(SmallScreenTest)
#include "small_screen_windows.moc"
