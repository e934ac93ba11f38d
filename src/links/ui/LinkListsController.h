#pragma once
// The main window's side of the link window: its toolbar buttons and menu entries open the one
// link window in source mode (other shops) or target mode (the seller's own shop).
#include <QObject>

class MainWindow;
class LinkListDialog;

class LinkListsController : public QObject {
    Q_OBJECT
public:
    explicit LinkListsController(MainWindow& window);

    // Opens the link window in `mode` unless a long operation is running.
    void open(int mode);
    // The window, once it has been opened.
    LinkListDialog* linkWindow() const { return window; }

private:
    MainWindow& main;
    LinkListDialog* window = nullptr;
};
