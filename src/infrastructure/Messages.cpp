#include "Messages.h"

#include "Tdm.h"

#include <QApplication>
#include <QCursor>
#include <QPointer>
#include <QWidget>

using namespace Qt::Literals::StringLiterals;

namespace {
MessageHook &hook()
{
    static MessageHook h;
    return h;
}

// The normal arrow while a box is up over long work; the work's hourglass
// comes back when the box is gone.
class ArrowWhileShown
{
public:
    ArrowWhileShown()
        : m_pushed(QApplication::overrideCursor() != nullptr)
    {
        if (m_pushed)
            QApplication::setOverrideCursor(QCursor(Qt::ArrowCursor));
    }
    ~ArrowWhileShown()
    {
        if (m_pushed)
            QApplication::restoreOverrideCursor();
    }
    ArrowWhileShown(const ArrowWhileShown &) = delete;
    ArrowWhileShown &operator=(const ArrowWhileShown &) = delete;

private:
    bool m_pushed;
};

void showSessionError(const QString &text)
{
    ShowMessageBox(nullptr, text, 1);
}

LockedBookAnswer askLockedBook(const QString &bookName, const QString &holder)
{
    const QString text = u"The account book \"%1\" is open in another Tellmont on %2.\r\r"
                         "Open it read-only? You can look at everything but save nothing."_s.arg(bookName, holder);
    return ShowPlainMessage(nullptr, text, u"Message"_s, QMessageBox::Question, QMessageBox::Yes | QMessageBox::No,
                            QMessageBox::No)
            == QMessageBox::Yes
        ? LockedBookAnswer::ReadOnly
        : LockedBookAnswer::Cancel;
}

// Every program with windows links this file, so the session's failures and
// questions reach the user through the same box as everything else.
[[maybe_unused]] const bool sessionSinkInstalled =
    (SetSessionErrorSink(&showSessionError), SetLockedBookPrompt(&askLockedBook),
     SetBookNoticeSink(&showSessionError), true);
}

void SetMessageHook(MessageHook h)
{
    hook() = std::move(h);
}

QMessageBox::StandardButton ShowPlainMessage(QWidget *owner, const QString &text, const QString &caption,
                                             QMessageBox::Icon icon, QMessageBox::StandardButtons buttons,
                                             QMessageBox::StandardButton defaultButton)
{
    const ArrowWhileShown arrow;
    if (hook())
        return hook()(MessageRequest{owner, text, caption, icon, buttons, defaultButton});
    // Texts keep their carriage returns; the box shows them as line breaks.
    QString shown = text;
    shown.replace(u"\r\n"_s, u"\n"_s).replace(u'\r', u'\n');
    QMessageBox box(icon, caption, shown, buttons, owner);
    box.setTextFormat(Qt::PlainText);
    if (defaultButton != QMessageBox::NoButton)
        box.setDefaultButton(defaultButton);
    if (!owner)
        box.setWindowModality(Qt::ApplicationModal);
    const QPointer<QWidget> focus = QApplication::focusWidget();
    const QPointer<QWidget> window = owner ? owner->window() : QApplication::activeWindow();
    const int r = box.exec();
    // Closing the box leaves no window active on some platforms, and the keys
    // typed next would go nowhere: the window and field of before get them back.
    if (window && window->isVisible()) {
        window->activateWindow();
        if (focus && focus->isVisible())
            focus->setFocus(Qt::OtherFocusReason);
    }
    return static_cast<QMessageBox::StandardButton>(r);
}

bool ShowMessageBox(QWidget *owner, const QString &text, int kind)
{
    switch (kind) {
    case 1:
        ShowPlainMessage(owner, text, u"Message"_s, QMessageBox::Information, QMessageBox::Ok);
        return false;
    case 2:
        return ShowPlainMessage(owner, text, u"Message"_s, QMessageBox::Information,
                                QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
            == QMessageBox::Yes;
    default:
        return false;
    }
}

void ShowErrorText(const QString &text)
{
    ShowPlainMessage(QApplication::activeWindow(), text, u"Tellmont"_s, QMessageBox::Critical);
}
