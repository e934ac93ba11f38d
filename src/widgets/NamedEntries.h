#pragma once
// Popup menu entries with object names, so that tests and the frame find them as a user does.
class QAction;
class QMenu;
class QString;

QAction* NamedAction(QMenu* menu, const QString& caption, const char* name);
QMenu* NamedMenu(QMenu* menu, const QString& caption, const char* name);
