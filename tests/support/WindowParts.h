#pragma once
// The started program's parts, reached as a user reaches them: the frame's commands by id and
// the widgets by their object names; the flows and options through the composition root.
#include "app/Application.h"
#include "app/MainWindow.h"

#include <QAction>
#include <QtGlobal>

// The composition root of the program the current TestProgram started.
Application& startedApp();

using Command = MainWindow::Command;

// The toolbar button of `command` where it has one, else its menu entry.
inline QAction* toolbarAction(const MainWindow* window, Command command) {
    return window->actions(command).last();
}
// The menu entry of `command` where it has one, else its toolbar button.
inline QAction* menuAction(const MainWindow* window, Command command) {
    return window->actions(command).first();
}

// The child of `parent` named `name`; the test ends at once when there is none.
template <typename T>
T* part(const QObject* parent, const char* name) {
    T* found = parent->findChild<T*>(QString::fromLatin1(name));
    if (!found)
        qFatal("no child named %s", name);
    return found;
}

class QRadioButton;
// The comparison page's view button `index` (in ViewMode order).
QRadioButton* viewButton(const QObject* window, int index);
