#pragma once
// Tool buttons that open a menu.
class QToolButton;

// A menu entry that opens a dialog keeps the pointer's leave from reaching the button, which then
// stays drawn as hovered after the dialog closes. Call once the button has its menu.
void ReleaseHoverWhenMenuCloses(QToolButton* button);
