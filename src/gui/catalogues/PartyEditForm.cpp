/*
 * Edits one row of a party catalogue, taking every caption, the table and the name column from
 * PartyTexts. The constructor binds the name to the column named by nameField and the address
 * block to fixed columns. OpenRow opens a blank or a stored row of that table according to Mode
 * and loads the bound fields. ValidateRow then checks the three required fields before the row is
 * kept.
 */
#include "gui/catalogues/PartyEditForm.h"
#include "ui_PartyEditForm.h"

#include "core/statements/CatalogueStatements.h"

#include "core/data/Query.h"
#include "core/data/Tdm.h"
#include "gui/base/Messages.h"
#include "gui/base/Public.h"

#include <QPushButton>

using namespace Qt::Literals::StringLiterals;

// The texts are moved into a const member and fix this editor's captions, table and name column
// for its whole life.
TPartyEditForm::TPartyEditForm(QWidget *parent, PartyTexts texts)
    : TEditForm(parent),
      m_texts(std::move(texts)),
      m_ui(std::make_unique<Ui::frmPartyEditForm>()),
      m_aqData(new Query(dm ? dm->adc : nullptr, this))
{
    m_ui->setupUi(this);
    setObjectName(m_texts.editorName);
    setWindowTitle(m_texts.caption);
    m_aqData->setObjectName(u"aq_Data"_s);
    m_ui->lblCaption->setText(m_texts.caption);
    m_ui->lblSubCaption->setText(m_texts.subtitle);
    m_ui->PageControl1->setTabText(0, m_texts.registerPage);
    // The name field's label is its column name plus a colon.
    m_ui->lblName->setText(m_texts.nameField + u':');
    BindButtons(m_ui->Button1, m_ui->Button2);

    // The name column differs from one catalogue to another, so it comes from the texts; the
    // address columns are the same for every party table.
    BindField(m_ui->edtName, m_texts.nameField);
    BindField(m_ui->edtAddr, u"单位地址"_s);
    BindField(m_ui->edtOwner, u"法定代表人"_s);
    BindField(m_ui->edtWT, u"委托代表人"_s);
    BindField(m_ui->edtTel, u"电话"_s);
    BindField(m_ui->edtBank, u"开户行"_s);
    BindField(m_ui->edtAccount, u"账号"_s);
    BindField(m_ui->edtTaxAccount, u"税号"_s);
    BindField(m_ui->edtPost, u"邮编"_s);
}

TPartyEditForm::~TPartyEditForm() = default;

QLineEdit *TPartyEditForm::edtName() const
{
    return m_ui->edtName;
}

QTabWidget *TPartyEditForm::pageControl() const
{
    return m_ui->PageControl1;
}

void TPartyEditForm::OpenRow()
{
    // Mode 1 opens an empty row of the party's table; any other Mode opens the row whose code is
    // KeyValue.
    if (Mode == 1)
        OpenRowQuery(CatalogueStatements::BlankParty(m_texts.source));
    else
        OpenRowQuery(CatalogueStatements::Party(m_texts.source, KeyValue));
    LoadBoundFields();
    ApplyInputMethod(m_ui->TabSheet1);
    m_ui->edtName->setFocus();
}

bool TPartyEditForm::ValidateRow()
{
    // Blanks alone would store a name, account or tax number that is not there.
    const struct
    {
        QLineEdit *field;
        QString message;
    } required[] = {
        {m_ui->edtName, m_texts.nameMissing},
        {m_ui->edtAccount, u"请输入账号!"_s},
        {m_ui->edtTaxAccount, u"请输入税号!"_s},
    };
    // Checks run in the order name, account, tax number. The first empty field is reported and
    // focused, and the rest wait for the next try.
    for (const auto &check : required) {
        // Trimmed first, so "   " counts as empty, while " 12 " passes.
        if (check.field->text().trimmed().isEmpty()) {
            ShowMessageBox(this, check.message, 1);
            check.field->setFocus();
            return false;
        }
    }
    return true;
}

QString TPartyEditForm::CancelQuestion() const
{
    return m_texts.cancelQuestion;
}
