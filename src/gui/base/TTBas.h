#pragma once

#include <QDialog>
#include <QPointer>

class QBoxLayout;
class QLineEdit;
class QPushButton;

// Base of the editing dialogs, list windows and the account gate: Enter moves
// to the next control, fields attached to the focus handlers are tinted while
// they have the focus, and the input method is reset on show.
class TTBas : public QDialog
{
    Q_OBJECT
public:
    explicit TTBas(QWidget *parent = nullptr);
    ~TTBas() override;

    // The tint of a focused field and the colour it gets after leaving.
    static QColor FocusTint();
    static QColor LeaveColour();
    // True for the field kinds that take the tint (edits, combo boxes, date and
    // currency editors, memos).
    static bool IsTintedKind(const QWidget *control);

    // Attaches a field to BaseClassEnter/BaseClassExit.
    void AttachFocusTint(QWidget *control);
    // Windows that free themselves when closed.
    void SetFreeOnClose(bool on);
    // Every edit field of the window takes the focus tint from its first show on.
    void SetTintAllFields(bool on) { m_tintAllFields = on; }

    QLineEdit *BaseClass() const { return m_baseClass; }
    QLineEdit *EdtSetFoust() const { return m_edtSetFoust; }

protected:
    virtual void FormKeyDown(QKeyEvent *event);
    virtual void FormShow();
    void BaseClassEnter(QWidget *control);
    void BaseClassExit(QWidget *control);
    // Enter on a push button of the window clicks it; true when it did.
    bool PressFocusedButton(QKeyEvent *event);
    // Moves the focus to the next control in tab order.
    void SelectNextControl();
    // Gives the focus to the first control that takes it, unless a real one has it.
    void FocusFirstField();
    // OK and Cancel (btnOk, btnCancel) at the right of a row added to layout;
    // Cancel rejects. Gives OK, for the window to connect.
    QPushButton *AddOkCancelRow(QBoxLayout *layout);

    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    // A window of the family gives the focus back to the field of before it opened.
    void hideEvent(QHideEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    QLineEdit *m_baseClass;
    QLineEdit *m_edtSetFoust;
    const QEvent *m_lastKey = nullptr;
    bool m_tintAllFields = false;
    QPointer<QWidget> m_lastReceiver;
    QPointer<QWidget> m_focusBefore;
};
