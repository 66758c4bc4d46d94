#include "gui/base/Messages.h"

#include "core/data/Tdm.h"

#include "core/values/TextLimit.h"

#include <QApplication>
#include <QCursor>
#include <QFontMetrics>
#include <QGridLayout>
#include <QPointer>
#include <QScreen>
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

// The most a box shows of a text; longer ones are cut to what fits the screen.
constexpr qsizetype ShownCharacters = 2000;
// A run without blanks longer than this gets break opportunities, so the box
// wraps it at its usual width instead of growing to the screen's.
constexpr qsizetype LongestRun = 40;

// The part of text the box can show without growing past the screen: whole
// lines while their wrapped rows fit a third of the screen's height, then as
// much of the next line as fits. Empty when the whole text fits.
QString CutToScreen(const QString &text, const QFont &font, const QScreen *screen)
{
    const QSize available = screen ? screen->availableGeometry().size() : QSize(800, 600);
    // The box wraps its text at half the screen's width, at most 500 pixels,
    // less the icon and the margins.
    const int width = qMax(100, qMin(available.width() / 2, 500) - 100);
    const QFontMetrics metrics(font);
    const qsizetype rows = qMax(5, available.height() / 3 / qMax(1, metrics.lineSpacing()));
    const QString head = LeftCharacters(text, ShownCharacters);
    qsizetype used = 0;
    qsizetype start = 0;
    while (start < head.size()) {
        qsizetype end = head.indexOf(u'\n', start);
        if (end < 0)
            end = head.size();
        const QString line = head.mid(start, end - start);
        const qsizetype lineRows = qMax<qsizetype>(1, (metrics.horizontalAdvance(line) + width - 1) / width);
        if (used + lineRows > rows) {
            const qsizetype fit = (rows - used) * width / qMax(1, metrics.maxWidth());
            return head.left(start) + LeftCharacters(line, fit);
        }
        used += lineRows;
        start = end + 1;
    }
    return head.size() < text.size() ? head : QString();
}

// The text with a zero-width space after every LongestRun characters without a
// blank; Chinese text breaks between its characters anyway.
QString BreakLongRuns(const QString &text)
{
    QString out;
    out.reserve(text.size() + text.size() / LongestRun);
    qsizetype run = 0;
    for (const QChar c : text) {
        out += c;
        run = c.isSpace() || c.unicode() >= 0x2E80 ? 0 : run + 1;
        if (run >= LongestRun && !c.isHighSurrogate()) {
            out += QChar(0x200B);
            run = 0;
        }
    }
    return out;
}

// Room the title bar takes beside its caption: the window icon and the
// minimise, maximise and close buttons of a usual frame.
constexpr int TitleBarExtras = 4 * 32;

// A box whose caption is wider than its text would cut the caption in the
// title bar: a spacer across the box's grid holds it wide enough, up to the
// screen's width.
void FitCaption(QMessageBox &box, const QString &caption, const QScreen *screen)
{
    auto *grid = qobject_cast<QGridLayout *>(box.layout());
    if (!grid)
        return;
    const QFont titleFont = QApplication::font("QMdiSubWindowTitleBar");
    const int wanted = QFontMetrics(titleFont).horizontalAdvance(caption) + TitleBarExtras;
    const int limit = screen ? screen->availableGeometry().width() * 9 / 10 : 800;
    grid->addItem(new QSpacerItem(qMin(wanted, limit), 0, QSizePolicy::Minimum, QSizePolicy::Minimum),
                  grid->rowCount(), 0, 1, grid->columnCount());
}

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
    // A box taller than the screen hides its buttons: a long text is shown cut,
    // and whole in the details, where it can be read and copied.
    const QScreen *screen = owner ? owner->screen() : QGuiApplication::primaryScreen();
    if (const QString cut = CutToScreen(shown, box.font(), screen); !cut.isEmpty()) {
        box.setText(BreakLongRuns(cut) + u"\n…"_s);
        box.setDetailedText(shown);
    } else {
        box.setText(BreakLongRuns(shown));
    }
    if (defaultButton != QMessageBox::NoButton)
        box.setDefaultButton(defaultButton);
    FitCaption(box, caption, screen);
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
