/*
 * The address book search dialog: on OK, the three name fields go through ContactQueryWhereText,
 * and the resulting fragment is stored in WhereText before accept closes the dialog.
 */
#include "ContactQueryForm.h"
#include "ui_ContactQueryForm.h"

#include "SqlText.h"

#include <QPushButton>

using namespace Qt::Literals::StringLiterals;

QString ContactQueryWhereText(const QString &first, const QString &middle, const QString &last)
{
    // Each non-empty part appends its own " and ... like ..." clause, so empty fields add nothing;
    // first "Ann" and last "Lee" give two clauses, and all fields empty give an empty string.
    QString where;
    if (!first.isEmpty())
        where += u" and [first] like "_s + QuoteLike(first);
    if (!middle.isEmpty())
        where += u" and [Middle] like "_s + QuoteLike(middle);
    if (!last.isEmpty())
        where += u" and [Last] like "_s + QuoteLike(last);
    return where;
}

TfrmContactQueryForm::TfrmContactQueryForm(QWidget *parent)
    : TQueryForm(parent, u"Find a contact"_s), m_ui(std::make_unique<Ui::frmContactQueryForm>())
{
    m_ui->setupUi(Panel2());
    setObjectName(u"frmContactQueryForm"_s);
    setTabOrder(m_ui->edtFirst, m_ui->edtMiddle);
    setTabOrder(m_ui->edtMiddle, m_ui->edtLast);
    setTabOrder(m_ui->edtLast, btnOk());
    setTabOrder(btnOk(), btnCancel());
    connect(btnOk(), &QPushButton::clicked, this, &TfrmContactQueryForm::btnOkClick);
}

TfrmContactQueryForm::~TfrmContactQueryForm() = default;

QLineEdit *TfrmContactQueryForm::edtFirst() const
{
    return m_ui->edtFirst;
}

QLineEdit *TfrmContactQueryForm::edtMiddle() const
{
    return m_ui->edtMiddle;
}

QLineEdit *TfrmContactQueryForm::edtLast() const
{
    return m_ui->edtLast;
}

void TfrmContactQueryForm::btnOkClick()
{
    WhereText = ContactQueryWhereText(m_ui->edtFirst->text(), m_ui->edtMiddle->text(), m_ui->edtLast->text());
    accept();
}
