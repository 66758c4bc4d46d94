#pragma once

#include "core/accounts/AccountRegistry.h"
#include "gui/base/TTBas.h"

#include <functional>

class Connection;
class QLineEdit;
class QPushButton;
class QRadioButton;

// A book on a PostgreSQL server, from the open dialog: either made new (a new
// schema in a database the user names) or an existing one registered. Either
// way it is entered in the registry under a name of its own; the server's
// password is used for this once and never stored.
class TfrmServerBookForm : public TTBas
{
    Q_OBJECT
public:
    // What makes (create) or checks (not create) the book on the server;
    // throws DbError with the reason. The program's is ServerBookReady.
    using Preparer = std::function<void(const ServerBookAddress &, const QString &password, bool create)>;

    // registry: the open connection to the registry the book is entered in.
    explicit TfrmServerBookForm(Connection *registry, QWidget *parent = nullptr);

    void setPreparer(Preparer preparer) { m_prepare = std::move(preparer); }
    // For a copy of the open book (named book): always a new book, and the
    // title and words say so.
    void ForCopy(const QString &book);
    // The name the book was registered under, after OK.
    QString registeredName() const { return m_registered; }

    QLineEdit *nameField() const { return m_name; }
    QLineEdit *hostField() const { return m_host; }
    QLineEdit *portField() const { return m_port; }
    QLineEdit *databaseField() const { return m_database; }
    QLineEdit *userField() const { return m_user; }
    QLineEdit *schemaField() const { return m_schema; }
    QLineEdit *passwordField() const { return m_password; }
    QRadioButton *createChoice() const { return m_create; }
    QRadioButton *registerChoice() const { return m_register; }
    QPushButton *okButton() const { return m_ok; }

    // Checks the fields, prepares the book on the server and registers it.
    // Anything wrong is named, the field concerned gets the focus and
    // nothing is registered. May throw DbError (the guard sits in connect).
    void btnOkClick();

protected:
    void FormKeyDown(QKeyEvent *event) override;

private:
    ServerBookAddress place() const;

    Connection *m_registry;
    Preparer m_prepare;
    QString m_registered;
    QLineEdit *m_name;
    QLineEdit *m_host;
    QLineEdit *m_port;
    QLineEdit *m_database;
    QLineEdit *m_user;
    QLineEdit *m_schema;
    QLineEdit *m_password;
    QRadioButton *m_create;
    QRadioButton *m_register;
    class QLabel *m_intro;
    QPushButton *m_ok;
    // The schema follows the name until the user types one of its own.
    bool m_schemaTyped = false;
};
