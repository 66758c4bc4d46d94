#pragma once

#include <QValidator>

class QLineEdit;

// Lets only the digits 0 to 9 into a text field, however they come (typed,
// pasted, dropped or composed by an input method). An insertion holding any
// other character is refused whole and reported by Refused, so a pasted
// "1,234.56" never becomes 123456; the field and its selection stay as they
// were. Backspace, Delete and Enter work as usual. Text the program puts in
// with SetText stays as it is, so a stored amount with decimals is shown whole.
class DigitsValidator : public QValidator
{
    Q_OBJECT
public:
    // Installs itself on the field.
    explicit DigitsValidator(QLineEdit *field);

    void SetText(const QString &text);

    State validate(QString &input, int &pos) const override;

Q_SIGNALS:
    // The text that was typed or pasted and not let in.
    void Refused(const QString &text) const;

private:
    QLineEdit *m_field;
    // The field's text before the change being validated.
    QString m_before;
    bool m_setting = false;
};
