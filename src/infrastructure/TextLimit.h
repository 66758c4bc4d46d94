#pragma once

#include <QString>

// Lengths of texts in characters (Unicode code points), as a field's limit
// means them: a character outside the basic plane counts once, not as two
// UTF-16 units, and a cut never splits it.
qsizetype CharacterCount(QStringView text);
// The first count characters of the text.
QString LeftCharacters(const QString &text, qsizetype count);
