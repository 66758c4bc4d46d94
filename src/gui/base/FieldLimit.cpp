#include "gui/base/FieldLimit.h"

#include "core/values/TextLimit.h"

#include <QLineEdit>
#include <QToolTip>

#include <limits>

using namespace Qt::Literals::StringLiterals;

void LimitFieldLength(QLineEdit *field, int characters)
{
    // The field's own limit counts UTF-16 units and could split a character:
    // it is set where any text it cuts still holds more than the characters
    // kept, so the cut below is the one that counts.
    field->setMaxLength(int(qMin<qint64>(2 * qint64(characters) + 2, std::numeric_limits<int>::max())));
    QObject::connect(field, &QLineEdit::textChanged, field, [field, characters](const QString &text) {
        if (CharacterCount(text) <= characters)
            return;
        const int cursor = field->cursorPosition();
        const QString kept = LeftCharacters(text, characters);
        field->setText(kept);
        field->setCursorPosition(qMin(cursor, int(kept.size())));
        const QString notice = u"The text is longer than %1 characters; it was cut there."_s.arg(characters);
        field->setToolTip(notice);
        QToolTip::showText(field->mapToGlobal(field->rect().bottomLeft()), notice, field);
    });
}
