#pragma once
class MainWindow;

// Creates each subsystem's controller on the main window. Each controller is a child of the
// window, wires its own commands and lists, and lives as long as the window.
void installSubsystems(MainWindow& window);
