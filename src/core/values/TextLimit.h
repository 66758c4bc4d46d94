#pragma once

#include <QString>

// What a text column without a declared length (a remark, a contract clause)
// holds, in characters.
inline constexpr int FreeTextLength = 32767;

// Lengths of texts in characters (Unicode code points), as a field's limit
// means them: a character outside the basic plane counts once, not as two
// UTF-16 units, and a cut never splits it.
qsizetype CharacterCount(QStringView text);
// The first count characters of the text.
QString LeftCharacters(const QString &text, qsizetype count);
