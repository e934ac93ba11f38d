// On a real X display: the first login shows the embedded browser inside a main window that is
// already on screen. The window must stay the same native window (Qt re-creating it is what
// makes the whole window flash black for a frame).
#include "accounts/ui/AuthorizationPanels.h"
#include "accounts/ui/EmbeddedBrowserStartup.h"
#include "app/MainWindow.h"
#include "support/ScriptedDialogs.h"
#include "support/TestProgram.h"

#include <QApplication>
#include <QSignalSpy>
#include <QTest>
#include <QWebEnginePage>

class BrowserFirstShowTest : public QObject {
    Q_OBJECT
private slots:
    void firstBrowserKeepsTheWindow();
};

void BrowserFirstShowTest::firstBrowserKeepsTheWindow() {
    if (QApplication::platformName() != QLatin1String("xcb"))
        QSKIP("needs an X display (tray/run-with-tray.sh)");
    ScriptedDialogs dialogs;
    TestProgram program;
    MainWindow* window = program.start();
    QVERIFY(window);
    QVERIFY(program.waitForFirstLoad());
    QTRY_VERIFY(window->isVisible());
    const WId before = window->winId();
    auto* panels = window->findChild<AuthorizationPanels*>();
    QVERIFY(panels);
    panels->startNewSession();
    QSignalSpy loaded(panels->authorizationPage(), &QWebEnginePage::loadFinished);
    panels->authorizationPage()->setHtml(QStringLiteral("<p>登录</p>"));
    QVERIFY(loaded.wait(20000));
    QTest::qWait(300);
    QCOMPARE(window->winId(), before);
}

int main(int argc, char** argv) {
    PrepareEmbeddedBrowser(); // as the program does, before the application exists
    QApplication app(argc, argv);
    BrowserFirstShowTest test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "browser_first_show.moc"
