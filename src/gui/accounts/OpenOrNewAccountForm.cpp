/*
 * The start dialog over the registry of account books. m_aqData reads the registry rows into the
 * grid and m_aqCmd inserts and deletes rows; both run on the form's own connection m_adc, opened
 * in FormShow. The query's current row follows the grid's selection, so OK, delete and the name
 * lookups all read the selected book from m_aqData. OK opens either a book file or a server book,
 * asking for its password, and only then fills the CurrentAccount globals and accepts. Nested
 * dialogs run through runModal, so a runner set with SetModalRunner can answer them instead of
 * exec().
 */
#include "gui/accounts/OpenOrNewAccountForm.h"
#include "gui/accounts/ServerPasswordPrompt.h"
#include "ui_OpenOrNewAccountForm.h"

#include "core/accounts/AccountRegistry.h"
#include "core/accounts/PasswordHash.h"
#include "core/accounts/ServerBooks.h"
#include "core/base/AppSettings.h"
#include "core/base/ProgramDir.h"
#include "core/data/AutoBackup.h"
#include "core/data/Connection.h"
#include "core/data/CurrentAccount.h"
#include "core/data/DbError.h"
#include "core/data/Query.h"
#include "core/data/Tdm.h"
#include "gui/accounts/EnterAccountPwdForm.h"
#include "core/accounts/BookPassword.h"
#include "gui/accounts/ServerBookForm.h"
#include "gui/accounts/SetAccountPasswordForm.h"
#include "gui/base/HandlerGuard.h"
#include "gui/base/Messages.h"
#include "gui/base/Public.h"
#include "gui/base/WorkProgress.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QInputDialog>
#include <QLineEdit>
#include <QKeyEvent>
#include <QLocale>
#include <QStyle>
#include <QValidator>

#include <memory>

using namespace Qt::Literals::StringLiterals;

namespace {

// A function-local static, so the runner exists on first use whatever the order of static
// initialisation.
TfrmOpenOrNewAccountForm::ModalRunner &modalRunner()
{
    static TfrmOpenOrNewAccountForm::ModalRunner runner;
    return runner;
}

int runModal(QDialog *dialog)
{
    // An empty std::function tests false, so without an installed runner the dialog runs its own
    // exec().
    if (modalRunner())
        return modalRunner()(dialog);
    return dialog->exec();
}

// Drops every character the name of a book may not hold, typed or pasted.
class AccountNameValidator : public QValidator
{
public:
    using QValidator::QValidator;

    // Each character is kept only when edtNewKeyPress allows it, and the cursor moves back by the
    // refused characters before it. For example, in a five-character text with the cursor at 3,
    // one refused character at index 1 leaves four characters and the cursor at 2. The result is
    // always Acceptable because nothing refused remains.
    State validate(QString &input, int &pos) const override
    {
        QString kept;
        int keptPos = 0;
        for (int i = 0; i < input.size(); ++i) {
            if (!TfrmOpenOrNewAccountForm::edtNewKeyPress(input.at(i)))
                continue;
            kept += input.at(i);
            if (i < pos)
                ++keptPos;
        }
        input = kept;
        pos = keptPos;
        return Acceptable;
    }
};

} // namespace

void TfrmOpenOrNewAccountForm::SetModalRunner(ModalRunner runner)
{
    modalRunner() = std::move(runner);
}

TfrmOpenOrNewAccountForm::TfrmOpenOrNewAccountForm(QWidget *parent)
    : TTBas(parent),
      m_ui(std::make_unique<Ui::frmOpenOrNewAccountForm>()),
      m_adc(new Connection(this)),
      m_aqData(new Query(m_adc, this)),
      m_aqCmd(new Query(m_adc, this))
{
    m_adc->setObjectName(u"adc"_s);
    m_aqData->setObjectName(u"aq_Data"_s);
    m_aqCmd->setObjectName(u"aq_cmd"_s);
    m_ui->setupUi(this);
    // The window keeps the size set up in the designer form.
    setFixedSize(size());

    m_ui->Image1->setPixmap(style()->standardIcon(QStyle::SP_DirHomeIcon).pixmap(64, 64));
    QFont big = m_ui->Label1->font();
    big.setPixelSize(20);
    m_ui->Label1->setFont(big);

    m_ui->grdData->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    m_ui->edtNew->setValidator(new AccountNameValidator(m_ui->edtNew));

    connect(m_ui->btnOk, &QPushButton::clicked, this, &TfrmOpenOrNewAccountForm::btnOkClick);
    connect(m_ui->Button2, &QPushButton::clicked, this, &TfrmOpenOrNewAccountForm::cancel);
    connect(m_ui->Button3, &QPushButton::clicked, this, &TfrmOpenOrNewAccountForm::createAccount);
    connect(m_ui->Button1, &QPushButton::clicked, this, &TfrmOpenOrNewAccountForm::deleteAccount);
    // Only this handler is wrapped in Guarded; addServerBook calls OpenRegistry without a catch of
    // its own.
    connect(m_ui->btnServerBook, &QPushButton::clicked, this,
            Guarded(this, &TfrmOpenOrNewAccountForm::addServerBook));
    connect(m_ui->grdData, &QTableWidget::cellDoubleClicked, this, &TfrmOpenOrNewAccountForm::grdDataDblClick);
    // Keeps the query's current row on the selected grid row; a row of -1, given when the grid has
    // no current cell, is ignored.
    connect(m_ui->grdData, &QTableWidget::currentCellChanged, this, [this](int row) {
        if (row >= 0 && m_aqData->Active())
            m_aqData->setRow(row);
    });
}

TfrmOpenOrNewAccountForm::~TfrmOpenOrNewAccountForm() = default;

bool TfrmOpenOrNewAccountForm::edtNewKeyPress(QChar key)
{
    // Control codes 8 and 13 pass, besides every character IsAccountNameChar allows.
    return key.unicode() == 8 || key.unicode() == 13 || IsAccountNameChar(key);
}

void TfrmOpenOrNewAccountForm::FormShow()
{
    TTBas::FormShow();
    try {
        OpenRegistry(m_adc);
    } catch (const DbError &e) {
        // The program goes on with an empty list; Open then asks for a book first.
        ShowMessageBox(nullptr, u"Message:\r\r"_s + e.text(), 1);
        // With the query closed, fillGrid builds an empty grid.
        m_aqData->Close();
        fillGrid();
        return;
    }
    ListAccounts();
}

void TfrmOpenOrNewAccountForm::ListAccounts()
{
    try {
        // Closed first so that a new SQL text can be set; on failure it is closed again and the
        // grid is left empty.
        m_aqData->Close();
        m_aqData->setSql(ListAccountsSql());
        m_aqData->Open();
    } catch (const DbError &e) {
        m_aqData->Close();
        ShowMessageBox(nullptr, u"Message:\r\r"_s + e.text(), 1);
    }
    fillGrid();
}

void TfrmOpenOrNewAccountForm::fillGrid()
{
    QTableWidget *grid = m_ui->grdData;
    // Blocks currentCellChanged while the grid is cleared and refilled, so the half-built grid
    // does not move the query's row.
    const QSignalBlocker block(grid);
    grid->clear();
    // A closed query gives no columns and no rows.
    const int columns = m_aqData->Active() ? m_aqData->fieldCount() : 0;
    const int rows = m_aqData->Active() ? m_aqData->RecordCount() : 0;
    grid->setColumnCount(columns);
    grid->setRowCount(rows);
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c)
            grid->setItem(r, c, new QTableWidgetItem(m_aqData->value(r, c).toString()));
    // Only the second column, the book's name, is shown.
    for (int c = 0; c < columns; ++c)
        grid->setColumnHidden(c, c != 1);
    if (rows == 0)
        return;
    // The book opened last is the one most likely wanted again.
    const QString last = LastBookSetting.get();
    const int nameColumn = m_aqData->fieldIndex(u"AccountName"_s);
    int row = 0;
    // The last matching row wins. With no saved name, no AccountName column or no match, the first
    // row is selected; a saved name found at row 2 selects row 2.
    for (int r = 0; r < rows && !last.isEmpty() && nameColumn >= 0; ++r)
        if (m_aqData->value(r, nameColumn).toString() == last)
            row = r;
    selectRow(row);
}

void TfrmOpenOrNewAccountForm::selectRow(int row)
{
    // The query moves first and the grid's signals are blocked, so the constructor's lambda does
    // not set the row a second time.
    m_aqData->setRow(row);
    const QSignalBlocker block(m_ui->grdData);
    m_ui->grdData->setCurrentCell(row, 1);
    m_ui->grdData->selectRow(row);
}

void TfrmOpenOrNewAccountForm::btnOkClick()
{
    // With no rows there is no book to open, only one to create.
    if (!m_aqData->Active() || m_aqData->IsEmpty()) {
        ShowMessageBox(this, u"Create  Account First!"_s, 1);
        return;
    }
    const QString accountId = m_aqData->text(u"AccountID"_s);
    const QString accountName = m_aqData->text(u"AccountName"_s);
    // The book's file name joins the AccountName and LastName columns of the row.
    const QString fileName = accountName + m_aqData->text(u"LastName"_s);
    const QString storedPassword = m_aqData->text(u"PWD"_s);

    // Restored on the failed opens that follow, so a failed attempt leaves the open book's
    // password as it was.
    const QString previousPassword = CurrentAccountPassword;
    // The book's password: asked before a book file is opened; a server book
    // keeps its own, read once the book is reached.
    const auto askPassword = [this](const QString &expected) {
        // An empty stored value means the book has no password, so nothing is asked.
        if (expected.isEmpty()) {
            CurrentAccountPassword.clear();
            return true;
        }
        // The prompt sets CurrentAccountPassword when the entry is right.
        const std::unique_ptr<TfrmEnterAccountPwdForm> prompt(new TfrmEnterAccountPwdForm(this));
        prompt->ExpectedPassword = expected;
        return runModal(prompt.get()) == QDialog::Accepted;
    };

    // ServerPlaceOf gives an address only for a server book's row; a book file falls through to a
    // session on its file.
    if (const std::optional<ServerBookAddress> place = ServerPlaceOf(*m_aqData)) {
        if (!openServerBook(*place)) {
            CurrentAccountPassword = previousPassword;
            return;
        }
        bool allowed = false;
        try {
            // The expected hash is read through the session just opened. A DbError is shown and
            // leaves allowed false, which closes that session again.
            allowed = askPassword(ExpectedBookPassword(dm->adc, storedPassword));
        } catch (const DbError &e) {
            ShowMessageBox(this, u"Message:\r\r"_s + e.text(), 1);
        }
        if (!allowed) {
            CloseSession();
            CurrentAccountPassword = previousPassword;
            return;
        }
        // The day's copy, as a book file has one; a failure never stops the
        // user, the main window reports it once.
        QString failure;
        {
            // The braces end the progress display before the dialog is accepted.
            WorkProgress progress(this, u"Making today's backup of the book..."_s);
            BackUpServerBookOfToday(dm->adc, accountName, QDate::currentDate(), &failure, progress.callback());
        }
        // An empty failure is set as well.
        AutoBackup::SetLastFailure(failure);
        CurrentAccountName = accountName;
        CurrentAccountID = accountId;
        // A server book has no file of its own.
        CurrentAccountFile.clear();
        CurrentAccountPath.clear();
        LastBookSetting.set(accountName);
        accept();
        return;
    }
    if (!askPassword(storedPassword))
        return;
    // The session opens only after the password was accepted, so a book file is never opened
    // before its password is right.
    if (!OpenSession(fileName)) {
        CurrentAccountPassword = previousPassword;
        // A book another program holds, not opened: the gate stays for another choice.
        if (OpenCancelled())
            return;
        // The application is ending; the record stays as it was.
        reject();
        return;
    }
    CurrentAccountName = accountName;
    CurrentAccountID = accountId;
    CurrentAccountFile = fileName;
    // The book file sits in the db folder under the program's directory.
    CurrentAccountPath = ProgramDir() + u"db/"_s + fileName;
    LastBookSetting.set(accountName);
    accept();
}

bool TfrmOpenOrNewAccountForm::openServerBook(const ServerBookAddress &place)
{
    // First as libpq finds the password by itself (~/.pgpass, PGPASSWORD),
    // then as long as the user gives one the server asks for.
    QString password;
    // The first try uses an empty password. Only an error that ServerAsksForPassword recognises
    // leads to the prompt, which is told whether a typed password was already tried. The loop ends
    // on success, on any other error, or when the prompt is cancelled.
    for (;;) {
        try {
            // The wait cursor lasts only for the connection attempt, not for the message or the
            // prompt.
            WaitCursor wait;
            OpenServerSession(ServerConnectionString(place), password);
            return true;
        } catch (const DbError &e) {
            if (!ServerAsksForPassword(e)) {
                // The gate stays for another choice; the server's words say why.
                ShowMessageBox(this, u"Message:\r\r"_s + e.text(), 1);
                return false;
            }
            const std::optional<QString> given = AskServerPassword(this, place, !password.isEmpty(), &runModal);
            if (!given)
                return false;
            password = *given;
        }
    }
}

void TfrmOpenOrNewAccountForm::grdDataDblClick()
{
    // A double-click takes the same path as OK.
    m_ui->btnOk->click();
}

void TfrmOpenOrNewAccountForm::cancel()
{
    reject();
}

void TfrmOpenOrNewAccountForm::createAccount()
{
    const QString name = m_ui->edtNew->text();
    // The validator has already dropped refused characters, so empty is the only case left to
    // refuse here.
    if (name.isEmpty()) {
        ShowMessageBox(this, u"please Enter name!"_s, 1);
        m_ui->edtNew->setFocus();
        m_ui->edtNew->selectAll();
        return;
    }
    // The password is chosen before any file is made, so cancelling leaves nothing behind.
    std::unique_ptr<TfrmSetAccountPasswordForm> setPassword(new TfrmSetAccountPasswordForm(this));
    if (runModal(setPassword.get()) != QDialog::Accepted)
        return;

    QString message;
    bool adopted = false;
    // Any result other than Done or Failed, such as a file already there, goes to the default
    // branch.
    switch (CreateBookFile(name, &message)) {
    case BookFileResult::Done:
        break;
    case BookFileResult::Failed:
        ShowMessageBox(this, message, 1);
        return;
    default:
        // A registered name (in any letter case) changes nothing. A file that no
        // row lists (left by a creation that was cut off) may become the book.
        if (IsRegisteredName(name) || !offerUnlistedBook(name))
            return;
        adopted = true;
        break;
    }
    const QString password = setPassword->ChosenPassword;
    // The dialog is released once its password has been read.
    setPassword.reset();

    const QString created = NewEntryDate();
    try {
        // The row stores the hash of the chosen password, not the text.
        m_aqCmd->setSql(InsertAccountSql(name, created, BookSuffix(), HashPassword(password)));
        m_aqCmd->ExecSql();
    } catch (const DbError &e) {
        // No book file without its registry row; a file that was there before stays.
        if (!adopted)
            QFile::remove(DbFolder() + name + BookSuffix());
        ShowMessageBox(this, u"The account was not created.\r\r"_s + e.text(), 1);
        return;
    }
    ListAccounts();
    // The new book is selected as the last row of the fresh listing.
    if (m_aqData->Active() && !m_aqData->IsEmpty())
        selectRow(m_aqData->RecordCount() - 1);
    ShowMessageBox(this, u"Account Create Successfull!"_s, 1);
}

bool TfrmOpenOrNewAccountForm::IsRegisteredName(const QString &name) const
{
    const int column = m_aqData->fieldIndex(u"AccountName"_s);
    // The loop checks Active on each pass, so a closed query finds no name.
    for (int row = 0; m_aqData->Active() && row < m_aqData->RecordCount(); ++row)
        if (m_aqData->value(row, column).toString().compare(name, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

bool TfrmOpenOrNewAccountForm::offerUnlistedBook(const QString &name)
{
    const QString file = QDir::toNativeSeparators(FindDbFile(name + BookSuffix()));
    // These two names are refused in any letter case before the user is asked anything.
    if (name.compare(u"Account"_s, Qt::CaseInsensitive) == 0 || name.compare(u"Blank"_s, Qt::CaseInsensitive) == 0) {
        ShowMessageBox(this, u"The name \"%1\" cannot be used: %2 is a file of the program itself."_s.arg(name, file), 1);
        return false;
    }
    // A yes lets the file become the book; a no explains why the name stays unusable.
    if (ShowMessageBox(this,
                       u"The file %1 exists but is not in the list of account books (a creation may have been cut "
                       "off).\r\rUse this file as the account \"%2\"?"_s.arg(file, name),
                       2))
        return true;
    ShowMessageBox(this,
                   u"The name \"%1\" cannot be used while the file %2 exists. Choose another name, or move that "
                   "file out of the folder."_s.arg(name, file),
                   1);
    return false;
}

void TfrmOpenOrNewAccountForm::deleteAccount()
{
    if (!m_aqData->Active() || m_aqData->IsEmpty())
        return;
    // The ID is read before the questions, from the row selected when delete was pressed.
    const QString accountId = m_aqData->text(u"AccountID"_s);
    // A server book leaves the list only: the book itself stays on the server
    // for whoever else uses it.
    if (ServerPlaceOf(*m_aqData)) {
        if (!ShowMessageBox(this,
                            u"Remove the server book \"%1\" from this list? The book stays on the server and can "
                            "be registered again."_s.arg(m_aqData->text(u"AccountName"_s)),
                            2))
            return;
        removeFromList(accountId);
        return;
    }
    // The question names the book, so that the one deleted is the one meant.
    if (!ShowMessageBox(this, u"Are you sure you want to delete this Account?\r\r"_s + m_aqData->text(u"AccountName"_s), 2))
        return;
    QString message;
    // The file is deleted before its row; the row is removed only when the file is gone or was
    // already missing.
    switch (DeleteBookFile(m_aqData->text(u"AccountName"_s), &message)) {
    case BookFileResult::Done:
    case BookFileResult::Missing:
        // A row whose file is gone is removed too, so that it cannot be opened.
        break;
    case BookFileResult::Failed:
        ShowMessageBox(this, message, 1);
        return;
    default:
        // The open book (or a file the program needs) stays.
        return;
    }
    removeFromList(accountId);
}

void TfrmOpenOrNewAccountForm::removeFromList(const QString &accountId)
{
    try {
        // Even on failure the list is read again, so the grid shows what the registry holds.
        m_aqCmd->setSql(DeleteAccountSql(accountId));
        m_aqCmd->ExecSql();
    } catch (const DbError &e) {
        ShowMessageBox(this, u"Message:\r\r"_s + e.text(), 1);
    }
    ListAccounts();
}

void TfrmOpenOrNewAccountForm::addServerBook()
{
    // The registry may be closed when FormShow could not open it.
    if (!m_adc->Connected())
        OpenRegistry(m_adc);
    TfrmServerBookForm form(m_adc, this);
    // The form calls PrepareServerBook on OK to create the book on the server or check the one
    // there.
    form.setPreparer(PrepareServerBook);
    if (runModal(&form) != QDialog::Accepted)
        return;
    ListAccounts();
    // The new row is found by the name the form registered, then selected.
    if (m_aqData->Active() && m_aqData->Locate(u"AccountName"_s, form.registeredName()))
        selectRow(m_aqData->row());
}

void TfrmOpenOrNewAccountForm::FormKeyDown(QKeyEvent *event)
{
    // Only Esc with no modifier closes; other keys go to the base form.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        cancel();
        return;
    }
    TTBas::FormKeyDown(event);
}
