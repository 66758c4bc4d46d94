#pragma once

#include <QValidator>

class QLineEdit;

// Lets only the digits 0 to 9 into a text field, however they come (typed,
// pasted, dropped or composed by an input method): every other character of
// the inserted text is left out, so pasting "12.50" enters 1250 as typing it
// does, and a key or a paste without digits changes nothing (a selection
// stays). Backspace, Delete and Enter work as usual. Text the program puts in
// with SetText stays as it is, so a stored amount with decimals is shown whole.
class DigitsValidator : public QValidator
{
    Q_OBJECT
public:
    // Installs itself on the field.
    explicit DigitsValidator(QLineEdit *field);

    void SetText(const QString &text);

    State validate(QString &input, int &pos) const override;

private:
    QLineEdit *m_field;
    // The field's text before the change being validated.
    QString m_before;
    bool m_setting = false;
};
