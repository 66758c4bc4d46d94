#include "gui/base/TTBas.h"
#include "gui/base/HandlerGuard.h"
#include "gui/base/Skin.h"
#include "gui/base/FocusReturn.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QBoxLayout>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextEdit>

using namespace Qt::Literals::StringLiterals;

TTBas::TTBas(QWidget *parent)
    : QDialog(parent)
{
    ApplySkin();
    QFont f(u"宋体"_s);
    f.setPixelSize(13);
    setFont(f);
    resize(534, 346);

    m_baseClass = new QLineEdit(this);
    m_baseClass->setObjectName(u"BaseClass"_s);
    m_baseClass->setText(u"不可见，基类专用"_s);
    m_baseClass->setFrame(false);
    m_baseClass->hide();

    m_edtSetFoust = new QLineEdit(this);
    m_edtSetFoust->setObjectName(u"EdtSetFoust"_s);
    m_edtSetFoust->setText(u"EdtSetFoust"_s);
    m_edtSetFoust->setGeometry(0, 0, 0, 0);
    // Zero wide, so nothing typed into it could be seen: it never takes the focus nor text.
    m_edtSetFoust->setFocusPolicy(Qt::NoFocus);
    m_edtSetFoust->setReadOnly(true);

    // Key preview: the window sees every key before the focused control.
    qApp->installEventFilter(this);
}

TTBas::~TTBas()
{
    if (qApp)
        qApp->removeEventFilter(this);
}

QColor TTBas::FocusTint()
{
    return QColor(206, 198, 251);
}

QColor TTBas::LeaveColour()
{
    return QApplication::palette().color(QPalette::Button);
}

bool TTBas::IsTintedKind(const QWidget *control)
{
    return qobject_cast<const QLineEdit *>(control) || qobject_cast<const QComboBox *>(control)
        || qobject_cast<const QAbstractSpinBox *>(control) // date pickers and currency editors
        || qobject_cast<const QPlainTextEdit *>(control) || qobject_cast<const QTextEdit *>(control);
}

void TTBas::AttachFocusTint(QWidget *control)
{
    if (control)
        control->setProperty("tellmontFocusTint", true);
}

void TTBas::SetFreeOnClose(bool on)
{
    setAttribute(Qt::WA_DeleteOnClose, on);
}

static void setFieldColour(QWidget *control, const QColor &colour)
{
    QPalette p = control->palette();
    p.setColor(QPalette::Base, colour);
    if (auto *combo = qobject_cast<QComboBox *>(control); combo && !combo->isEditable())
        p.setColor(QPalette::Button, colour);
    control->setPalette(p);
}

void TTBas::BaseClassEnter(QWidget *control)
{
    if (IsTintedKind(control))
        setFieldColour(control, FocusTint());
}

void TTBas::BaseClassExit(QWidget *control)
{
    if (IsTintedKind(control))
        setFieldColour(control, LeaveColour());
}

void TTBas::SelectNextControl()
{
    focusNextChild();
}

bool TTBas::PressFocusedButton(QKeyEvent *event)
{
    if (event->key() != Qt::Key_Return && event->key() != Qt::Key_Enter)
        return false;
    auto *button = qobject_cast<QPushButton *>(QApplication::focusWidget());
    if (!button || !isAncestorOf(button) || !button->isEnabled())
        return false;
    button->click();
    return true;
}

void TTBas::FormKeyDown(QKeyEvent *event)
{
    // A focused button is pressed by Enter, as everywhere else on the desktop.
    if (PressFocusedButton(event))
        return;
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        SelectNextControl();
}

void TTBas::FormShow()
{
    // Fields set to the Chinese input mode drop any input method given at design
    // time; the process-wide name is empty, so the system's current one stays.
    const auto kids = children();
    for (QObject *child : kids) {
        auto *edit = qobject_cast<QLineEdit *>(child);
        if (edit && edit->property("imeMode").toString() == u"Chinese"_s)
            edit->setProperty("inputMethodName", QString());
    }
}

bool TTBas::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress && watched->isWidgetType()) {
        auto *w = static_cast<QWidget *>(watched);
        if ((w == this || isAncestorOf(w)) && isVisible()) {
            // A key a control ignores travels on to its parents; the window
            // handles it once, at the control it was sent to.
            const bool propagated = event == m_lastKey && m_lastReceiver && w != m_lastReceiver
                                    && w->isAncestorOf(m_lastReceiver);
            if (!propagated) {
                m_lastKey = event;
                m_lastReceiver = w;
                FormKeyDown(static_cast<QKeyEvent *>(event));
            }
        }
        return false;
    }
    if (event->type() == QEvent::MouseButtonRelease && watched->isWidgetType()) {
        // One click in a date field selects the part clicked, so typed digits replace it.
        auto *date = qobject_cast<QDateTimeEdit *>(static_cast<QWidget *>(watched)->parentWidget());
        if (date && isAncestorOf(date) && !QApplication::activePopupWidget())
            QMetaObject::invokeMethod(
                date, [date] { date->setSelectedSection(date->currentSection()); }, Qt::QueuedConnection);
    }
    if (watched->isWidgetType() && watched != this && watched->property("tellmontFocusTint").toBool()) {
        auto *w = static_cast<QWidget *>(watched);
        if (event->type() == QEvent::FocusIn && isAncestorOf(w))
            BaseClassEnter(w);
        else if (event->type() == QEvent::FocusOut && isAncestorOf(w))
            BaseClassExit(w);
    }
    return false;
}

void TTBas::showEvent(QShowEvent *event)
{
    // Enter belongs to the field navigation, not to a default button.
    const auto buttons = findChildren<QPushButton *>();
    for (QPushButton *b : buttons) {
        b->setAutoDefault(false);
        b->setDefault(false);
    }
    QDialog::showEvent(event);
    if (m_tintAllFields) {
        const auto fields = findChildren<QWidget *>();
        for (QWidget *field : fields)
            if (field != m_baseClass && field != m_edtSetFoust && IsTintedKind(field))
                AttachFocusTint(field);
    }
    if (!event->spontaneous()) {
        if (isWindow()) {
            QWidget *before = QApplication::focusWidget();
            m_focusBefore = before && before->window() != this ? before : nullptr;
        }
        FocusFirstField();
    }
    // A window whose rows cannot be read does not stay open without them. The
    // close waits for the event loop: exec() has not started its own yet, and a
    // dialog hidden before then would leave exec() waiting for ever.
    if (!RunGuarded([this] { FormShow(); }))
        QMetaObject::invokeMethod(this, &QDialog::reject, Qt::QueuedConnection);
}

void TTBas::FocusFirstField()
{
    // The invisible helper fields come first in the chain only because the base
    // makes them before the descendant's controls; typing must not go into them.
    QWidget *current = focusWidget();
    if (current && current != m_edtSetFoust && current != m_baseClass && isAncestorOf(current))
        return;
    for (QWidget *w = nextInFocusChain(); w && w != this; w = w->nextInFocusChain()) {
        if (w == m_edtSetFoust || w == m_baseClass || !isAncestorOf(w) || !w->isVisibleTo(this) || !w->isEnabled()
            || !(w->focusPolicy() & Qt::TabFocus))
            continue;
        w->setFocus(Qt::OtherFocusReason);
        return;
    }
}

void TTBas::hideEvent(QHideEvent *event)
{
    QDialog::hideEvent(event);
    if (!event->spontaneous() && m_focusBefore)
        ReturnFocusTo(m_focusBefore);
    m_focusBefore = nullptr;
}

void TTBas::keyPressEvent(QKeyEvent *event)
{
    // Esc does not close a window of this family by itself; descendants decide.
    if (event->key() == Qt::Key_Escape || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

QPushButton *TTBas::AddOkCancelRow(QBoxLayout *layout)
{
    using namespace Qt::StringLiterals;
    auto *ok = new QPushButton(u"OK"_s, this);
    ok->setObjectName(u"btnOk"_s);
    auto *cancel = new QPushButton(u"Cancel"_s, this);
    cancel->setObjectName(u"btnCancel"_s);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    return ok;
}
