/*
 * Clears a button's leftover hover state when its menu closes; a button without a menu is left
 * alone.
 */
#include "widgets/MenuButtons.h"

#include <QCursor>
#include <QMenu>
#include <QToolButton>

void ReleaseHoverWhenMenuCloses(QToolButton* button) {
    if (!button->menu())
        return;
    QObject::connect(button->menu(), &QMenu::aboutToHide, button, [button] {
        // With the pointer still over the button, the hover is real.
        if (button->rect().contains(button->mapFromGlobal(QCursor::pos())))
            return;
        button->setAttribute(Qt::WA_UnderMouse, false);
        button->update();
    });
}
