#pragma once
// Runs the real start-up against a temporary program folder of its own, with shrunk timings.
#include <QString>
#include <QTemporaryDir>
#include <functional>
#include <memory>

class Application;
class MainWindow;
class Startup;

class TestProgram {
public:
    TestProgram();
    ~TestProgram();

    QString folder() const;
    QString databaseFile() const;
    // Opens the store only (no windows). Returns what the data module returned.
    bool openStore();
    // The whole start-up up to the shown main window. Null when the program ended instead.
    MainWindow* start();
    // The composition root of the started program (its pages, controllers and options).
    Application& application() const;
    bool started() const;
    // Waits until the deferred first load has run and the comparison list it reads is shown.
    bool waitForFirstLoad();
    // Runs as the main window is first shown, before any deferred work (set before start()).
    std::function<void(MainWindow*)> whenWindowShown;
    // Closes the windows and the database, as the end of the program would.
    void stop();

private:
    QTemporaryDir dir;
    std::unique_ptr<Startup> startup;
    bool firstLoadDone = false;
};

// Creates a database of the oldest layout: only the seven base tables, as first delivered.
void createOldestLayout(const QString& databaseFile);
