#include "gui/catalogues/DigitsValidator.h"

#include <QLineEdit>

#include <algorithm>

DigitsValidator::DigitsValidator(QLineEdit *field)
    : QValidator(field), m_field(field), m_before(field->text())
{
    field->setValidator(this);
    connect(field, &QLineEdit::textChanged, this, [this](const QString &text) { m_before = text; });
}

void DigitsValidator::SetText(const QString &text)
{
    m_setting = true;
    m_field->setText(text);
    m_setting = false;
}

QValidator::State DigitsValidator::validate(QString &input, int &pos) const
{
    if (m_setting)
        return Acceptable;
    // An edit replaces the part of the old text before the cursor's new place
    // with what was inserted there; the text after the cursor is the old end.
    const QString &before = m_before;
    qsizetype tail = std::clamp<qsizetype>(input.size() - pos, 0, before.size());
    while (tail > 0 && QStringView(input).right(tail) != QStringView(before).right(tail))
        --tail;
    const qsizetype limit = std::min(input.size(), before.size()) - tail;
    qsizetype head = 0;
    while (head < limit && input.at(head) == before.at(head))
        ++head;
    const QString inserted = input.mid(head, input.size() - tail - head);
    const auto digit = [](QChar c) { return c >= u'0' && c <= u'9'; };
    if (!std::all_of(inserted.cbegin(), inserted.cend(), digit)) {
        Q_EMIT Refused(inserted);
        return Invalid;
    }
    return Acceptable;
}
