// The group drop-down of the link windows on a real X display, clicked with the pointer: a tick
// leaves the list open for the next one, and a click outside closes it with the ticks kept.
#include "accounts/ui/EmbeddedBrowserStartup.h"
#include "links/ui/CheckedGroupBox.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QDialog>
#include <QProcess>
#include <QTimer>
#include <QScreen>
#include <QTest>
#include <QVBoxLayout>

namespace {
// A real click of the X pointer at `global`; false when xdotool is missing or fails.
bool clickAt(QPoint global) {
    QProcess click;
    click.start(QStringLiteral("xdotool"), {QStringLiteral("mousemove"), QString::number(global.x()),
                                            QString::number(global.y()), QStringLiteral("click"), QStringLiteral("1")});
    return click.waitForFinished(5000) && click.exitStatus() == QProcess::NormalExit && click.exitCode() == 0;
}

// Opens the list, ticks an entry, clicks outside; looks at what the screen shows meanwhile.
void checkTheList(QDialog& window, CheckedGroupBox* groups) {
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QTest::qWait(200);

    if (!clickAt(groups->mapToGlobal(groups->rect().center()))) {
        qInfo("xdotool is not available: nothing was clicked");
        return;
    }
    QAbstractItemView* list = groups->view();
    QTRY_VERIFY(list->isVisible());
    QTest::qWait(300);
    // What the screen shows of the open list: its entries, not a black box.
    const QWidget* popup = list->window();
    const QImage shown = QGuiApplication::primaryScreen()
                             ->grabWindow(0, popup->x(), popup->y(), popup->width(), popup->height())
                             .toImage();
    int dark = 0;
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x)
            dark += qGray(shown.pixel(x, y)) < 40;
    QVERIFY2(dark < shown.width() * shown.height() / 2,
             qPrintable(QStringLiteral("%1 of %2 pixels dark").arg(dark).arg(shown.width() * shown.height())));
    // Tick "夏装": the list stays open.
    const QRect entry = list->visualRect(list->model()->index(CheckedGroupBox::kFirstGroupRow + 1, 0));
    QVERIFY(clickAt(list->viewport()->mapToGlobal(entry.center())));
    QTRY_COMPARE(groups->checkedNames(), QStringList{QStringLiteral("夏装")});
    QTest::qWait(300);
    QVERIFY(list->isVisible());

    // A click on the window below the list closes it; the tick stays.
    QVERIFY(clickAt(window.mapToGlobal(QPoint(window.width() - 20, window.height() - 20))));
    QTRY_VERIFY(!list->isVisible());
    QCOMPARE(groups->checkedNames(), QStringList{QStringLiteral("夏装")});
}
} // namespace

class GroupDropDownTest : public QObject {
    Q_OBJECT
private slots:
    void clickOutsideClosesTheList();
};

void GroupDropDownTest::clickOutsideClosesTheList() {
    if (QApplication::platformName() != QLatin1String("xcb"))
        QSKIP("needs an X display (tray/run-with-tray.sh)");
    // As in the program: the drop-down in a modal window over the main window.
    QWidget mainWindow;
    mainWindow.setGeometry(50, 50, 700, 600);
    mainWindow.show();
    QDialog window(&mainWindow);
    window.setGeometry(100, 100, 500, 400);
    auto* layout = new QVBoxLayout(&window);
    auto* groups = new CheckedGroupBox(&window);
    groups->setGroups({QStringLiteral("默认组"), QStringLiteral("夏装"), QStringLiteral("冬装")});
    layout->addWidget(groups);
    layout->addStretch();
    // Opened the way the program opens it: a modal dialog in its own event loop.
    bool done = false;
    QTimer::singleShot(0, &window, [&] {
        checkTheList(window, groups);
        done = true;
        window.reject();
    });
    window.exec();
    QVERIFY(done);
}

int main(int argc, char** argv) {
    PrepareEmbeddedBrowser(); // as the program does, before the application exists
    QApplication app(argc, argv);
    GroupDropDownTest test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "group_dropdown_x11.moc"
