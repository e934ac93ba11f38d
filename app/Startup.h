#pragma once
// Program start: title, splash, the store, then the main window as soon as it is built.
#include <QObject>
#include <functional>
#include <memory>

class Application;
class MainWindow;
class SplashWindow;

class Startup : public QObject {
    Q_OBJECT
public:
    Startup();
    ~Startup() override;

    // Opens the store and shows the splash window. False when the program must end.
    bool begin();
    MainWindow* mainWindow() const;
    Application* application() const { return app.get(); }
    SplashWindow* splash() const { return splashWindow.get(); }

    // Runs right after the store opened, before any window reads it (the demo's set-up).
    std::function<void()> onStoreOpened;
    // Called with the main window right after it is shown (the program wires its subsystems here).
    std::function<void(MainWindow&)> onMainWindowShown;

signals:
    void mainWindowShown(MainWindow* window);
    // The main window was closed: the program ends.
    void finished();

private:
    void showMainWindow();

    std::unique_ptr<SplashWindow> splashWindow;
    std::unique_ptr<Application> app;
};

// Application-wide look: title, font.
void applyApplicationLook();
