#pragma once

// Applies the one style sheet of the program (forms/skin.qss: colours and
// fonts of panels by object name) to the application, once. Every window that
// the sheet names calls it before it is shown.
void ApplySkin();
