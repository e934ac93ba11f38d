/*
 * Brings the program from nothing to a shown main window in two stages. begin() loads the
 * settings, opens the store and paints the splash, then queues showMainWindow(), which builds the
 * Application and swaps the splash for its window. Closing that window and failing to build it
 * both end in finished().
 */
#include "app/Startup.h"

#include "common/AppInfo.h"
#include "common/AppSettings.h"
#include "common/Dialogs.h"
#include "common/ProgramFolder.h"
#include "app/Application.h"
#include "app/MainWindow.h"
#include "app/SplashWindow.h"
#include "app/StoreCommands.h"

#include <QApplication>
#include <QDir>
#include <QEvent>
#include <QTimer>

namespace {
// Ends the program when the main window closes (the hidden splash window would keep it alive).
class CloseWatcher : public QObject {
public:
    CloseWatcher(QObject* parent, std::function<void()> onClose) : QObject(parent), onClose(std::move(onClose)) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // The callback waits for the event loop, so the window handles its own close event first.
        if (event->type() == QEvent::Close)
            QTimer::singleShot(0, this, onClose);
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> onClose;
};
} // namespace

void applyApplicationLook() {
    QApplication::setApplicationDisplayName(QString());
    QApplication::setApplicationName(kAppTitle);
    QFont font(QStringList{QStringLiteral("SimSun"), QStringLiteral("WenQuanYi Micro Hei"),
                           QStringLiteral("Noto Sans CJK SC")});
    font.setPointSize(9);
    QApplication::setFont(font);
}

Startup::Startup() = default;

MainWindow* Startup::mainWindow() const {
    // Null until showMainWindow() has built the application.
    return app ? &app->window() : nullptr;
}
// Defined here because the header only declares the types its unique_ptr members must delete.
Startup::~Startup() = default;

bool Startup::begin() {
    if (!AppSettings::load())
        showUnexpectedError(
            QStringLiteral("设置文件未能完整读取,部分设置将使用默认值,请检查文件(如引号是否成对):\r\n") +
            QDir::toNativeSeparators(ProgramFolder::settingsFile()));
    splashWindow = std::make_unique<SplashWindow>();
    // When this fails the splash has been built but not shown, and no window is queued.
    if (!openStoreReportingErrors(ProgramFolder::databaseFile()))
        return false;
    if (onStoreOpened)
        onStoreOpened();
    // The splash stands while the window is built, and no longer: painted now, since building
    // the window holds the event loop.
    splashWindow->show();
    splashWindow->repaint();
    // Queued so that the caller is in its event loop by then: a quit asked for by finished()
    // before exec() would have no effect.
    QTimer::singleShot(0, this, &Startup::showMainWindow);
    return true;
}

void Startup::showMainWindow() {
    try {
        app = std::make_unique<Application>();
        MainWindow& window = app->window();
        // The window owns the watcher, so both go together. It is installed before the window is
        // shown.
        window.installEventFilter(new CloseWatcher(&window, [this] { emit finished(); }));
        splashWindow->hide();
        window.showMaximized();
        if (onMainWindowShown)
            onMainWindowShown(window);
        emit mainWindowShown(&window);
    } catch (const std::exception& e) {
        showError(kErrorCaption, QString::fromStdString(e.what()));
        emit finished();
    }
}
