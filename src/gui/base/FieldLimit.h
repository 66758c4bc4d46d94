#pragma once

class QLineEdit;

// Holds a text field to a number of characters (see TextLimit.h). Text typed or
// pasted beyond it is cut at a character boundary and the field says so in a
// tooltip, so nothing is cut silently.
void LimitFieldLength(QLineEdit *field, int characters);
