#pragma once

#include <QColor>
#include <QtGlobal>

// Applies the one style sheet of the program (forms/skin.qss: colours and
// fonts of panels by object name) to the application, once. Every window that
// the sheet names calls it before it is shown.
void ApplySkin();

// A colour given as a Windows colour value, 0x00BBGGRR.
QColor WindowsColour(quint32 value);
