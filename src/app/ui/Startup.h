#pragma once
// Program start: title, splash, data module, and after the splash timer the main window.
#include <QObject>
#include <functional>
#include <memory>

class TfrmLoginShow;
class TfrmMain;

class Startup : public QObject {
    Q_OBJECT
public:
    Startup();
    ~Startup() override;

    // Opens the store and shows the splash window. False when the program must end.
    bool begin();
    TfrmMain* mainWindow() const { return main.get(); }
    TfrmLoginShow* splash() const { return splashWindow.get(); }

    // Runs right after the store opened, before any window reads it (the demo's set-up).
    std::function<void()> onStoreOpened;
    // Called with the main window right after it is shown (the program wires its subsystems here).
    std::function<void(TfrmMain&)> onMainWindowShown;

signals:
    void mainWindowShown(TfrmMain* window);
    // The main window was closed: the program ends.
    void finished();

private:
    void showMainWindow();

    std::unique_ptr<TfrmLoginShow> splashWindow;
    std::unique_ptr<TfrmMain> main;
};

// Application-wide look: title, font.
void applyApplicationLook();
