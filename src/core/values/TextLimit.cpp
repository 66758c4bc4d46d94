#include "core/values/TextLimit.h"

namespace {
// The UTF-16 units of the character that starts at i.
qsizetype unitsAt(QStringView text, qsizetype i)
{
    return text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate() ? 2 : 1;
}
}

qsizetype CharacterCount(QStringView text)
{
    qsizetype count = 0;
    for (qsizetype i = 0; i < text.size(); i += unitsAt(text, i))
        ++count;
    return count;
}

QString LeftCharacters(const QString &text, qsizetype count)
{
    // Every character takes at least one unit: a text of no more units is whole.
    if (text.size() <= count)
        return text;
    qsizetype i = 0;
    for (qsizetype taken = 0; i < text.size() && taken < count; ++taken)
        i += unitsAt(text, i);
    return text.left(i);
}
