/*
 * Shows the program's HTML manual in a top-level window with back, forward and home buttons, a
 * search field and an "open in browser" button. ShowHelp keeps at most one window alive through a
 * guarded pointer. It places that window on first use and only raises it on later calls. Clicks on
 * links come to linkClicked, which keeps local HTML pages in this window and hands every other
 * link outward. Searches go through FindText, which wraps round the document once.
 */
#include "gui/shell/HelpWindow.h"
#include "ui_HelpWindow.h"

#include <algorithm>

#include "core/base/ProgramDir.h"
#include "gui/shell/ExternalTools.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QScreen>
#include <QShortcut>
#include <QStyle>
#include <QTextBrowser>
#include <QTextCursor>
#include <QUrl>

using namespace Qt::Literals::StringLiterals;

namespace {
// QPointer clears itself when the window is deleted. Closing deletes the window because of
// WA_DeleteOnClose, so the next ShowHelp builds a fresh one.
QPointer<HelpWindow> g_instance;
}

HelpWindow::HelpWindow(QWidget *parent)
    : QWidget(parent, Qt::Window), m_ui(std::make_unique<Ui::frmHelpWindow>())
{
    m_ui->setupUi(this);
    setAttribute(Qt::WA_DeleteOnClose);
    m_ui->btnBack->setIcon(style()->standardIcon(QStyle::SP_ArrowBack));
    m_ui->btnForward->setIcon(style()->standardIcon(QStyle::SP_ArrowForward));
    m_ui->btnHome->setIcon(style()->standardIcon(QStyle::SP_DirHomeIcon));

    QTextBrowser *browser = m_ui->txtManual;
    // Links are followed here: the manual's own in this window, others outside.
    browser->setOpenLinks(false);
    browser->setOpenExternalLinks(false);
    connect(browser, &QTextBrowser::anchorClicked, this, &HelpWindow::linkClicked);
    connect(browser, &QTextBrowser::backwardAvailable, this, &HelpWindow::updateButtons);
    connect(browser, &QTextBrowser::forwardAvailable, this, &HelpWindow::updateButtons);
    connect(m_ui->btnBack, &QToolButton::clicked, browser, &QTextBrowser::backward);
    connect(m_ui->btnForward, &QToolButton::clicked, browser, &QTextBrowser::forward);
    connect(m_ui->btnHome, &QToolButton::clicked, browser, &QTextBrowser::home);
    // Return searches forward, or backward when Shift is held at that moment.
    connect(m_ui->edtSearch, &QLineEdit::returnPressed, this, [this] {
        findFromField(QGuiApplication::keyboardModifiers() & Qt::ShiftModifier);
    });
    // Editing the search text clears any old "Not found" note.
    connect(m_ui->edtSearch, &QLineEdit::textChanged, m_ui->lblFound, &QLabel::clear);
    connect(m_ui->btnFindNext, &QToolButton::clicked, this, [this] { findFromField(false); });
    connect(m_ui->btnOpenInBrowser, &QPushButton::clicked, this, &HelpWindow::OpenInBrowser);

    auto *findKey = new QShortcut(QKeySequence::Find, this);
    connect(findKey, &QShortcut::activated, this, [this] {
        m_ui->edtSearch->setFocus(Qt::ShortcutFocusReason);
        m_ui->edtSearch->selectAll();
    });
    auto *nextKey = new QShortcut(QKeySequence::FindNext, this);
    connect(nextKey, &QShortcut::activated, this, [this] { findFromField(false); });
    auto *previousKey = new QShortcut(QKeySequence::FindPrevious, this);
    connect(previousKey, &QShortcut::activated, this, [this] { findFromField(true); });
    auto *homeKey = new QShortcut(QKeySequence(Qt::ALT | Qt::Key_Home), this);
    connect(homeKey, &QShortcut::activated, browser, &QTextBrowser::home);

    if (!DocumentOpenerAvailable()) {
        m_ui->btnOpenInBrowser->setEnabled(false);
        m_ui->btnOpenInBrowser->setToolTip(
            u"No browser can be started (xdg-open is missing). Install it: apt install xdg-utils"_s);
    } else {
        m_ui->btnOpenInBrowser->setToolTip(u"Open the manual in the desktop's web browser"_s);
    }

    const QString path = ManualPath();
    if (QFileInfo::exists(path)) {
        browser->setSource(QUrl::fromLocalFile(path));
    } else {
        // With no manual file, the window shows a notice naming the expected path, and handing the
        // manual to a browser is disabled too.
        browser->setPlainText(MissingManualText());
        m_ui->btnOpenInBrowser->setEnabled(false);
    }
    // Sets the back and forward buttons once from the browser's current history state.
    updateButtons();
}

HelpWindow::~HelpWindow() = default;

HelpWindow *HelpWindow::ShowHelp(QWidget *owner)
{
    if (!g_instance) {
        g_instance = new HelpWindow(owner);
        // Within the screen's free area with room for the frame, over the owner's centre.
        const QScreen *screen = owner ? owner->screen() : QGuiApplication::primaryScreen();
        if (screen) {
            const QRect area = screen->availableGeometry();
            // Leaves 24 pixels across and 80 down for the frame. For example, a 1920x1040 area
            // caps the window at 1896x960.
            const QSize size = g_instance->size().boundedTo(area.size() - QSize(24, 80));
            g_instance->resize(size);
            QRect frame(QPoint(), size);
            frame.moveCenter(owner ? owner->frameGeometry().center() : area.center());
            // Clamps the frame into the area and at least 30 pixels below its top. For example, an
            // 800x600 window over an owner centred at (100,100) starts near (-300,-200) and ends
            // at (0,30). The max() keeps the upper bound no lower than the lower bound when the
            // window is taller than the room.
            frame.moveLeft(std::clamp(frame.left(), area.left(), area.right() - size.width()));
            frame.moveTop(std::clamp(frame.top(), area.top() + 30, std::max(area.top() + 30, area.bottom() - size.height() - 8)));
            g_instance->move(frame.topLeft());
        }
    }
    HelpWindow *help = g_instance;
    // A minimised window is restored rather than only shown. Either way it is raised and
    // activated, so repeated calls bring the one window forward.
    if (help->isMinimized())
        help->showNormal();
    else
        help->show();
    help->raise();
    help->activateWindow();
    return help;
}

HelpWindow *HelpWindow::Instance()
{
    return g_instance;
}

QString HelpWindow::ManualPath()
{
    return ProgramDir() + u"help/index.html"_s;
}

QString HelpWindow::MissingManualText()
{
    return u"The manual is missing: there is no file %1."_s.arg(ManualPath());
}

QString HelpWindow::NotFoundText()
{
    return u"Not found"_s;
}

QTextBrowser *HelpWindow::browser() const
{
    return m_ui->txtManual;
}

bool HelpWindow::FindText(const QString &text, bool backward)
{
    // An empty text finds nothing and leaves the cursor where it is.
    if (text.isEmpty())
        return false;
    QTextBrowser *browser = m_ui->txtManual;
    const QTextDocument::FindFlags flags = backward ? QTextDocument::FindBackward : QTextDocument::FindFlags();
    if (browser->find(text, flags))
        return true;
    // Round the manual once, from its other end.
    const QTextCursor kept = browser->textCursor();
    QTextCursor start(browser->document());
    // A backward search restarts from the end and a forward one from the start. For example, a
    // forward search past the last match wraps to the first place in the manual.
    start.movePosition(backward ? QTextCursor::End : QTextCursor::Start);
    browser->setTextCursor(start);
    if (browser->find(text, flags))
        return true;
    browser->setTextCursor(kept);
    return false;
}

bool HelpWindow::OpenInBrowser()
{
    return OpenDocument(ManualPath());
}

void HelpWindow::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        // Escape closes the window, which also deletes it.
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

void HelpWindow::linkClicked(const QUrl &url)
{
    QTextBrowser *browser = m_ui->txtManual;
    // Relative links are resolved against the page now shown. For example, ch2.html clicked on
    // help/index.html becomes help/ch2.html and loads here, while a web or mail link goes to
    // OpenLink.
    const QUrl target = browser->source().resolved(url);
    if (target.isLocalFile() && target.toLocalFile().endsWith(u".html"_s, Qt::CaseInsensitive))
        browser->setSource(target);
    else
        OpenLink(target);
}

void HelpWindow::findFromField(bool backward)
{
    const QString text = m_ui->edtSearch->text();
    // An empty field only takes the focus, so the user can type.
    if (text.isEmpty()) {
        m_ui->edtSearch->setFocus();
        return;
    }
    // A hit clears the note and a miss shows "Not found".
    m_ui->lblFound->setText(FindText(text, backward) ? QString() : NotFoundText());
}

void HelpWindow::updateButtons()
{
    m_ui->btnBack->setEnabled(m_ui->txtManual->isBackwardAvailable());
    m_ui->btnForward->setEnabled(m_ui->txtManual->isForwardAvailable());
}
