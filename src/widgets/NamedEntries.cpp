/*
 * Adds an entry or submenu that the given menu owns, and names it with a Latin-1 name.
 */
#include "widgets/NamedEntries.h"

#include <QMenu>

QAction* NamedAction(QMenu* menu, const QString& caption, const char* name) {
    QAction* action = menu->addAction(caption);
    action->setObjectName(QString::fromLatin1(name));
    return action;
}

QMenu* NamedMenu(QMenu* menu, const QString& caption, const char* name) {
    QMenu* sub = menu->addMenu(caption);
    sub->setObjectName(QString::fromLatin1(name));
    return sub;
}
