#pragma once

class QWidget;

// Gives the focus back to a field after a dialog over its window closed: at
// once when its window is active, else as soon as the window manager makes it
// active again (until then the field is the one the window will focus).
void ReturnFocusTo(QWidget *field);
