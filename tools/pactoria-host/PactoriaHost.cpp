/*
 * Resolves the host's command-line argument to a book, checks its password and shows the frame
 * that opens contract windows. HostBookOf turns the argument into a HostBook, HostMayOpen takes it
 * through the password prompts, and PactoriaHost gets its label and connection string. The frame
 * keeps only that connection string. Each 销售合同 action loads the shared library beside the
 * executable once, then calls its RunApp export with the string, so every contract window comes
 * from code in that library.
 */
#include "PactoriaHost.h"

#include "core/accounts/AccountRegistry.h"
#include "core/accounts/BookPassword.h"
#include "core/accounts/ServerBooks.h"
#include "core/data/Connection.h"
#include "core/data/DbError.h"
#include "gui/accounts/EnterAccountPwdForm.h"
#include "gui/accounts/ServerPasswordPrompt.h"
#include "core/base/ProgramDir.h"
#include "core/data/ConnectionString.h"
#include "gui/base/Messages.h"
#include "pactoria/Pactoria.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QKeySequence>
#include <QMdiArea>
#include <QMenuBar>
#include <QScreen>
#include <QStatusBar>

using namespace Qt::Literals::StringLiterals;

// An empty argument or an existing file takes the file branch; any other text must equal a
// registered name, and the first such book wins. A registry read error only adds to the failure
// message, so a file still opens when the list cannot be read.
std::optional<HostBook> HostBookOf(const QString &argument, QString *message)
{
    QString error;
    const QList<RegisteredBook> books = RegisteredBooks(&error);
    if (argument.isEmpty() || QFileInfo(argument).isFile()) {
        const QString file = argument.isEmpty() ? QDir(ProgramDir()).filePath(u"db/Sample.tqx"_s)
                                                : QFileInfo(argument).absoluteFilePath();
        HostBook host{QDir::toNativeSeparators(file), ConnectionStringForPath(file), QString()};
        // A book of the list opened by its path keeps its password.
        for (const RegisteredBook &b : books)
            if (!b.path.isEmpty() && QFileInfo(b.path).exists()
                && QFileInfo(b.path).canonicalFilePath() == QFileInfo(file).canonicalFilePath())
                host.passwordHash = b.password;
        return host;
    }
    for (const RegisteredBook &book : books)
        if (book.name == argument)
            return HostBook{book.path.isEmpty() ? book.name : QDir::toNativeSeparators(book.path),
                            book.connectionString, book.password};
    if (message) {
        *message = u"No account book is registered as \"%1\", nor is there such a book file."_s.arg(argument);
        if (!error.isEmpty())
            *message += u'\n' + error;
    }
    return std::nullopt;
}

bool HostMayOpen(const HostBook &book, QWidget *parent, const std::function<int(QDialog *)> &run)
{
    // run lets a caller show the dialogs its own way; without it each dialog runs with exec.
    const auto show = run ? run : std::function<int(QDialog *)>([](QDialog *d) { return d->exec(); });
    QString expected = book.passwordHash;
    Connection connection;
    connection.setConnectionString(book.connectionString);
    if (connection.engine() == Connection::Engine::Server) {
        // As the gate reaches a server book: libpq's own password first, then the user's.
        QString password;
        // The first try uses an empty password; only an error ServerAsksForPassword accepts leads
        // to a prompt, told whether a password was already tried. Any other error is shown and
        // gives false, and a cancelled prompt gives false.
        for (;;) {
            try {
                connection.setPassword(password);
                connection.Open();
                expected = ExpectedBookPassword(&connection, book.passwordHash);
                break;
            } catch (const DbError &e) {
                if (!ServerAsksForPassword(e)) {
                    ShowPlainMessage(parent, e.text(), u"提示信息"_s, QMessageBox::Warning);
                    return false;
                }
                const std::optional<QString> given =
                    AskServerPassword(parent, connection.serverAddress(), !password.isEmpty(), show);
                if (!given)
                    return false;
                password = *given;
            }
        }
        // Closed once the expected password is read; the frame later connects by the connection
        // string alone.
        connection.Close();
    }
    // No expected password: opens without a prompt.
    if (expected.isEmpty())
        return true;
    TfrmEnterAccountPwdForm prompt(parent);
    prompt.ExpectedPassword = expected;
    // Only an accepted prompt lets the book open.
    return show(&prompt) == QDialog::Accepted;
}

PactoriaHost::PactoriaHost(const QString &bookFile, QWidget *parent)
    : PactoriaHost(QDir::toNativeSeparators(bookFile), ConnectionStringForPath(bookFile), parent)
{
}

PactoriaHost::PactoriaHost(const QString &label, const QString &connectionString, QWidget *parent)
    : QMainWindow(parent),
      m_area(new QMdiArea(this)),
      m_library(QDir(ProgramDir()).filePath(u"libpactoria.so"_s)),
      m_connectionString(connectionString)
{
    setWindowTitle(u"Pactoria"_s);
    // Within the screen it opens on, its title bar included.
    const QRect available = screen()->availableGeometry();
    // Room kept for the title bar and borders. On a 1366x768 area the bound is 1350x728, so the
    // window stays 1000x680 and moves to (175, 24) from the area's corner.
    const QSize frameExtra(16, 40);
    resize(QSize(1000, 680).boundedTo(available.size() - frameExtra));
    move(available.topLeft() + QPoint((available.width() - frameExtra.width() - width()) / 2,
                                      (available.height() - frameExtra.height() - height()) / 2));
    m_area->setBackground(QColor(0x77, 0x98, 0xC8).darker(130));
    setCentralWidget(m_area);

    QMenu *contracts = menuBar()->addMenu(u"销售合同(&S)"_s);
    QAction *open = contracts->addAction(u"销售合同"_s);
    open->setObjectName(u"actContract"_s);
    open->setShortcut(QKeySequence::New);
    connect(open, &QAction::triggered, this, [this] {
        const QString failure = OpenContract();
        // Empty: the user chose not to open the book.
        if (!failure.isEmpty())
            ShowPlainMessage(this, failure, u"提示信息"_s, QMessageBox::Warning);
    });
    contracts->addSeparator();
    QAction *quit = contracts->addAction(u"退出(&X)"_s);
    connect(quit, &QAction::triggered, this, &QWidget::close);

    QMenu *windows = menuBar()->addMenu(u"窗口(&W)"_s);
    connect(windows->addAction(u"层叠(&C)"_s), &QAction::triggered, m_area, &QMdiArea::cascadeSubWindows);
    connect(windows->addAction(u"平铺(&T)"_s), &QAction::triggered, m_area, &QMdiArea::tileSubWindows);

    // The book, not the connection string: that one carries a password.
    statusBar()->showMessage(label);
}

void PactoriaHost::closeEvent(QCloseEvent *event)
{
    // A sub-window that refuses to close stays in the list, and then the frame stays open too.
    m_area->closeAllSubWindows();
    if (!m_area->subWindowList().isEmpty()) {
        event->ignore();
        return;
    }
    QMainWindow::closeEvent(event);
}

// The contract windows' code lives in the plug-in: they go before it may be unloaded.
PactoriaHost::~PactoriaHost()
{
    m_area->closeAllSubWindows();
    // Windows that refused to close are deleted anyway, since the frame is going.
    const auto left = m_area->subWindowList();
    qDeleteAll(left);
}

QString PactoriaHost::OpenContract()
{
    // Loaded on the first open and kept; a load or resolve failure returns the library's error
    // text.
    if (!m_library.isLoaded() && !m_library.load())
        return m_library.errorString();
    auto runApp = reinterpret_cast<RunAppFunction>(m_library.resolve("RunApp"));
    if (!runApp)
        return m_library.errorString();
    // The byte array must outlive the call, since RunApp gets only its data pointer.
    const QByteArray connection = m_connectionString.toUtf8();
    const char *failure = runApp(qApp, screen(), nullptr, connection.constData(), 0);
    // A non-null result is a UTF-8 failure text; null gives the empty string the menu action
    // treats as nothing to report.
    return failure ? QString::fromUtf8(failure) : QString();
}
