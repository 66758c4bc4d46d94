/*
 * A dialog that either creates a book on a PostgreSQL server or registers one already there, and
 * then enters it in the registry. OK checks the name against the registry, then the server address
 * built by place(), then calls the preparer set with setPreparer. Only after that does it insert
 * the registry row on the connection given to the constructor, and it sets the registered name
 * just before accept. The schema field follows the name until the user edits it, and ForCopy turns
 * the dialog into a create-only copy.
 */
#include "gui/accounts/ServerBookForm.h"

#include "core/data/Connection.h"
#include "core/data/DbError.h"
#include "gui/base/FieldLimit.h"
#include "gui/base/HandlerGuard.h"
#include "gui/base/Messages.h"
#include "gui/base/Public.h"

#include <QButtonGroup>
#include <QDateTime>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// A schema name from the book's name: PostgreSQL folds unquoted names to
// lower case, so the name people see in psql is the one suggested.
QString SchemaFor(const QString &name)
{
    // For example, " My Book " becomes "my_book".
    QString schema = name.trimmed().toLower();
    schema.replace(u' ', u'_');
    return schema;
}

QLineEdit *NamedEdit(QWidget *parent, const QString &name)
{
    auto *field = new QLineEdit(parent);
    // The object name lets the field be found with findChild.
    field->setObjectName(name);
    return field;
}

} // namespace

TfrmServerBookForm::TfrmServerBookForm(Connection *registry, QWidget *parent)
    : TTBas(parent), m_registry(registry)
{
    setObjectName(u"frmServerBookForm"_s);
    setWindowTitle(u"Book on a server"_s);

    // m_intro is kept so that ForCopy can replace its text.
    auto *intro = m_intro = new QLabel(u"A book on a PostgreSQL server, which several people can use at once. "
                             "Each book is a schema of its own in the database."_s,
                             this);
    intro->setWordWrap(true);
    m_create = new QRadioButton(u"&Create a new book on the server"_s, this);
    m_create->setObjectName(u"rbCreate"_s);
    m_register = new QRadioButton(u"&Register a book that is on the server already"_s, this);
    m_register->setObjectName(u"rbRegister"_s);
    m_create->setChecked(true);
    auto *choice = new QButtonGroup(this);
    choice->addButton(m_create);
    choice->addButton(m_register);

    // Held to the registry's columns, cut at whole characters.
    m_name = NamedEdit(this, u"edtName"_s);
    LimitFieldLength(m_name, 50);
    m_host = NamedEdit(this, u"edtHost"_s);
    LimitFieldLength(m_host, 255);
    m_host->setText(u"localhost"_s);
    m_port = NamedEdit(this, u"edtPort"_s);
    m_port->setText(u"5432"_s);
    // Only whole numbers from 1 to 65535 can be typed, but an empty field can still reach place().
    m_port->setValidator(new QIntValidator(1, 65535, m_port));
    m_database = NamedEdit(this, u"edtDatabase"_s);
    m_user = NamedEdit(this, u"edtUser"_s);
    // The user defaults to PGUSER, then USER, then empty.
    m_user->setText(qEnvironmentVariable("PGUSER", qEnvironmentVariable("USER")));
    m_schema = NamedEdit(this, u"edtSchema"_s);
    m_password = NamedEdit(this, u"edtPassword"_s);
    // The typed password goes only to the preparer; the registry insert below receives none from
    // this field.
    m_password->setEchoMode(QLineEdit::Password);
    auto *passwordNote = new QLabel(u"Not stored. Left empty, it is read from ~/.pgpass as PostgreSQL's own "
                                    "tools do, and asked when the book is opened if it is not there."_s,
                                    this);
    passwordNote->setWordWrap(true);

    auto *form = new QFormLayout;
    form->addRow(u"Book &name:"_s, m_name);
    form->addRow(u"&Host:"_s, m_host);
    form->addRow(u"&Port:"_s, m_port);
    form->addRow(u"&Database:"_s, m_database);
    form->addRow(u"&User:"_s, m_user);
    form->addRow(u"Book's &schema:"_s, m_schema);
    form->addRow(u"Pass&word:"_s, m_password);
    form->addRow(QString(), passwordNote);

    auto *main = new QVBoxLayout(this);
    main->addWidget(intro);
    main->addWidget(m_create);
    main->addWidget(m_register);
    main->addLayout(form);
    main->addStretch();
    m_ok = AddOkCancelRow(main);

    // textEdited fires only on the user's typing, not on setText, so filling the schema here does
    // not mark it as typed.
    connect(m_name, &QLineEdit::textEdited, this, [this](const QString &text) {
        if (!m_schemaTyped)
            m_schema->setText(SchemaFor(text));
    });
    connect(m_schema, &QLineEdit::textEdited, this, [this] { m_schemaTyped = true; });
    connect(m_ok, &QPushButton::clicked, this, Guarded(this, &TfrmServerBookForm::btnOkClick));
    m_name->setFocus();
    adjustSize();
    // At least 460 pixels wide, and as tall as the layout wants.
    resize(std::max(width(), 460), sizeHint().height());
}

void TfrmServerBookForm::ForCopy(const QString &book)
{
    setWindowTitle(u"Copy to server"_s);
    m_intro->setText(u"A copy of the book \"%1\" as a new book on a PostgreSQL server, which several people can "
                     "use at once. The book stays as it is."_s.arg(book));
    // A copy always creates a new book, so the choice is forced and hidden; btnOkClick tells a
    // copy from a creation by the hidden button.
    m_create->setChecked(true);
    m_create->hide();
    m_register->hide();
    adjustSize();
}

void TfrmServerBookForm::FormKeyDown(QKeyEvent *event)
{
    // Esc rejects with any modifiers.
    if (event->key() == Qt::Key_Escape) {
        reject();
        return;
    }
    TTBas::FormKeyDown(event);
}

ServerBookAddress TfrmServerBookForm::place() const
{
    bool ok = false;
    // A port that is empty or not a number becomes 0; btnOkClick then puts the focus on the port
    // field if the address is refused.
    const int port = m_port->text().trimmed().toInt(&ok);
    return {m_host->text().trimmed(), ok ? port : 0, m_database->text().trimmed(), m_user->text().trimmed(),
            m_schema->text().trimmed()};
}

void TfrmServerBookForm::btnOkClick()
{
    const QString name = m_name->text().trimmed();
    if (const QString problem = NewBookNameProblem(m_registry, name); !problem.isEmpty()) {
        ShowMessageBox(this, problem, 1);
        m_name->setFocus();
        return;
    }
    const ServerBookAddress where = place();
    if (const QString problem = ServerPlaceProblem(where); !problem.isEmpty()) {
        ShowMessageBox(this, problem, 1);
        // The focus goes to the first of host, port, database and user that is empty or zero,
        // otherwise to the schema.
        QLineEdit *field = where.host.isEmpty() ? m_host
                           : where.port == 0     ? m_port
                           : where.database.isEmpty() ? m_database
                           : where.user.isEmpty()     ? m_user
                                                      : m_schema;
        field->setFocus();
        return;
    }
    const bool create = m_create->isChecked();
    // setPreparer must have been called before OK.
    Q_ASSERT(m_prepare);
    try {
        WaitCursor wait;
        // The password is passed as typed, untrimmed.
        m_prepare(where, m_password->text(), create);
    } catch (const DbError &e) {
        // A book registered without a password is asked for it when it is
        // opened, as the dialog says: the server wanting one is no refusal.
        const bool askAtOpen = !create && m_password->text().isEmpty() && e.failure() == DbFailure::PasswordNeeded;
        if (!askAtOpen) {
            // Everything typed stays for another try.
            ShowMessageBox(this,
                           (create ? (m_create->isHidden() ? u"The book was not copied to the server.\r\r"_s
                                                            : u"The book was not created on the server.\r\r"_s)
                                   : u"The book on the server cannot be used.\r\r"_s)
                               + e.text(),
                           1);
            return;
        }
    }
    const QString created = NewEntryDate();
    try {
        m_registry->Execute(InsertServerAccountSql(name, created, where, QString()));
    } catch (const DbError &e) {
        ShowMessageBox(this,
                       (create ? u"The book was made on the server but could not be entered in the list of books; "
                                 "enter it with \"Register a book that is on the server already\".\r\r"_s
                               : u"The book could not be entered in the list of books.\r\r"_s)
                           + e.text(),
                       1);
        // After a creation the book exists on the server, so the choice moves to Register, and a
        // second OK registers it instead of creating it again.
        if (create)
            m_register->setChecked(true);
        return;
    }
    // Read through registeredName once the dialog is accepted.
    m_registered = name;
    accept();
}
