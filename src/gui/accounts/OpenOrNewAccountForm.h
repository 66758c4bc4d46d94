#pragma once

#include "gui/base/TTBas.h"

#include <functional>
#include <memory>

namespace Ui {
class frmOpenOrNewAccountForm;
}

class Connection;
class Query;

// The way into an account book: lists the books of the registry, opens the
// selected one (asking for its password), creates and deletes books.
// Ends with OK only once a session on the chosen book is open.
struct ServerBookAddress;

class TfrmOpenOrNewAccountForm : public TTBas
{
    Q_OBJECT
public:
    // Runs a nested modal dialog (password prompt, set-password dialog) and gives
    // its result. Tests install one that answers the dialog without exec().
    using ModalRunner = std::function<int(QDialog *dialog)>;
    static void SetModalRunner(ModalRunner runner);

    explicit TfrmOpenOrNewAccountForm(QWidget *parent = nullptr);
    ~TfrmOpenOrNewAccountForm() override;

    // Connects to the registry and lists the books.
    void FormShow() override;
    void btnOkClick();
    void grdDataDblClick();
    void cancel();
    void createAccount();
    void deleteAccount();
    // Makes a book on a PostgreSQL server, or registers one that is there,
    // and selects it in the list.
    void addServerBook();
    // True when a character typed into edtNew is kept.
    static bool edtNewKeyPress(QChar key);

    Query *aq_Data() const { return m_aqData; }
    Connection *adc() const { return m_adc; }

protected:
    // Esc closes, as Close does.
    void FormKeyDown(QKeyEvent *event) override;

private:
    // Reads the registry into the list; an error is shown and leaves the list empty.
    void ListAccounts();
    // Takes the book's row off the registry (a failure is shown) and lists anew.
    void removeFromList(const QString &accountId);
    void fillGrid();
    void selectRow(int row);
    // Whether the registry lists a book of this name, in any letter case.
    bool IsRegisteredName(const QString &name) const;
    // Asks whether a book file that no registry row lists becomes the new book;
    // a name the program's own files use is refused with a message.
    bool offerUnlistedBook(const QString &name);
    // Opens the session on a server book, asking for the server's password
    // when the server wants one; false (the gate stays) when it was not opened.
    bool openServerBook(const ServerBookAddress &place);

    std::unique_ptr<Ui::frmOpenOrNewAccountForm> m_ui;
    Connection *m_adc;
    Query *m_aqData;
    Query *m_aqCmd;
};
