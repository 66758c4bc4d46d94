/*
 * Edits one contact of the address book. The constructor binds each line edit to its column, feeds
 * the summary labels from their edits and ties the three name parts to the display-name rebuild.
 * OpenRow picks the blank or stored row by Mode and shows or hides the summary page. It then loads
 * the fields with m_loading set, so the name-part edits fired by loading do not overwrite the
 * stored display name. Afterwards a change of first, middle or last name rebuilds the display
 * name, but only while the query is inserting or editing.
 */
#include "gui/catalogues/ContactEditForm.h"
#include "ui_ContactEditForm.h"

#include "core/statements/ContactStatements.h"

#include "core/data/Query.h"
#include "core/data/Tdm.h"
#include "gui/base/Public.h"

#include <QPushButton>
#include <QScopedValueRollback>

using namespace Qt::Literals::StringLiterals;

// The row query takes the data module's connection, or none when dm is null.
TfrmContactEditForm::TfrmContactEditForm(QWidget *parent)
    : TEditForm(parent),
      m_ui(std::make_unique<Ui::frmContactEditForm>()),
      m_aqData(new Query(dm ? dm->adc : nullptr, this))
{
    m_ui->setupUi(this);
    m_aqData->setObjectName(u"aq_Data"_s);
    BindButtons(m_ui->Button1, m_ui->Button2);

    const struct
    {
        QLineEdit *edit;
        QString column;
    } edits[] = {
        {m_ui->edtFirst, u"first"_s},
        {m_ui->edtMiddle, u"middle"_s},
        {m_ui->edtLast, u"last"_s},
        {m_ui->edtTitle, u"title"_s},
        {m_ui->edtDisplay, u"display"_s},
        {m_ui->edtNickName, u"nickName"_s},
        {m_ui->edtEmail, u"E-mail"_s},
        {m_ui->edtRemark, u"remark"_s},
        {m_ui->edtHomeStreetAddr, u"Home_StreetAddr"_s},
        {m_ui->edtHomePhone, u"Home_Phone"_s},
        {m_ui->edtHomeFax, u"Home_Fax"_s},
        {m_ui->edtHomeMobile, u"Home_Mobile"_s},
        {m_ui->edtHomeCity, u"Home_City"_s},
        {m_ui->edtHomeState, u"Home_State"_s},
        {m_ui->edtHomeZipCode, u"Home_ZipCode"_s},
        {m_ui->edtHomeCountry, u"Home_Country"_s},
        {m_ui->edtHomeWebPage, u"Home_WebPage"_s},
        {m_ui->edtBusinessCompany, u"Business_Company"_s},
        {m_ui->edtBusinessJobTitle, u"Business_JobTitle"_s},
        {m_ui->edtBusinessDepartment, u"Business_Department"_s},
        {m_ui->edtBusinessOffice, u"Business_Office"_s},
        {m_ui->edtBusinessPhone, u"Business_Phone"_s},
        {m_ui->edtBusinessFax, u"Business_Fax"_s},
        {m_ui->edtBusinessIPPhone, u"Business_IPPhone"_s},
        {m_ui->edtBusinessCountry, u"Business_Country"_s},
        {m_ui->edtBusinessStreetAddr, u"Business_StreetAddr"_s},
        {m_ui->edtBusinessState, u"Business_State"_s},
        {m_ui->edtBusinessZipCode, u"Business_ZipCode"_s},
        {m_ui->edtBusinessWebPage, u"Business_WebPage"_s},
    };
    // Each edit is tied to its column; LoadBoundFields in OpenRow fills them from the opened row.
    for (const auto &e : edits)
        BindField(e.edit, e.column);

    // The summary shows the row as it stands, typed changes included.
    const struct
    {
        QLabel *label;
        QLineEdit *edit;
        QString column;
    } summary[] = {
        {m_ui->txtDisplay, m_ui->edtDisplay, u"Display"_s},
        {m_ui->txtEmail, m_ui->edtEmail, u"E-Mail"_s},
        {m_ui->txtHomePhone, m_ui->edtHomePhone, u"Home_Phone"_s},
        {m_ui->txtHomeMobile, m_ui->edtHomeMobile, u"Home_Mobile"_s},
        {m_ui->txtHomeWebPage, m_ui->edtHomeWebPage, u"Home_WebPage"_s},
        {m_ui->txtBusinessPhone, m_ui->edtBusinessPhone, u"Business_Phone"_s},
        {m_ui->txtBusinessFax, m_ui->edtBusinessFax, u"Business_Fax"_s},
        {m_ui->txtBusinessJobTitle, m_ui->edtBusinessJobTitle, u"Business_JobTitle"_s},
        {m_ui->txtBusinessDepartment, m_ui->edtBusinessDepartment, u"Business_Department"_s},
        {m_ui->txtBusinessOffice, m_ui->edtBusinessOffice, u"Business_Office"_s},
        {m_ui->txtBusinessCompany, m_ui->edtBusinessCompany, u"Business_Company"_s},
        {m_ui->txtBusinessWebPage, m_ui->edtBusinessWebPage, u"Business_WebPage"_s},
    };
    for (const auto &s : summary) {
        BindField(s.label, s.column);
        // Each label is bound to its column and also follows its edit's textChanged, so text typed
        // on another page shows on the summary before the row is written.
        connect(s.edit, &QLineEdit::textChanged, s.label, &QLabel::setText);
    }

    // Any of the three name parts triggers the rebuild in edtFirstChange.
    for (QLineEdit *part : {m_ui->edtFirst, m_ui->edtMiddle, m_ui->edtLast})
        connect(part, &QLineEdit::textChanged, this, &TfrmContactEditForm::edtFirstChange);
}

TfrmContactEditForm::~TfrmContactEditForm() = default;

QTabWidget *TfrmContactEditForm::pgContact() const
{
    return m_ui->pgContact;
}

QLineEdit *TfrmContactEditForm::edtFirst() const
{
    return m_ui->edtFirst;
}

QLineEdit *TfrmContactEditForm::edtMiddle() const
{
    return m_ui->edtMiddle;
}

QLineEdit *TfrmContactEditForm::edtLast() const
{
    return m_ui->edtLast;
}

QLineEdit *TfrmContactEditForm::edtDisplay() const
{
    return m_ui->edtDisplay;
}

void TfrmContactEditForm::OpenRow()
{
    QTabWidget *pages = m_ui->pgContact;
    // The summary page's index is looked up, so setTabVisible acts on that page wherever it sits.
    const int summary = pages->indexOf(m_ui->TabSheet1);
    if (Mode == 1) {
        // A row not yet written has nothing to sum up.
        pages->setTabVisible(summary, false);
        // A hidden page cannot stay current, so a new contact opens on TabSheet2.
        pages->setCurrentWidget(m_ui->TabSheet2);
        OpenRowQuery(ContactStatements::BlankContact());
    } else {
        pages->setTabVisible(summary, true);
        // A stored contact opens on its summary.
        pages->setCurrentWidget(m_ui->TabSheet1);
        OpenRowQuery(ContactStatements::Contact(KeyValue));
    }
    {
        // m_loading is true only inside this block and is restored when the block ends, even if
        // loading throws. Without it, filling the name parts would fire edtFirstChange and replace
        // the stored display name.
        const QScopedValueRollback loading(m_loading, true);
        LoadBoundFields();
    }
    // The input method setting goes to the fields of every page, not only the visible one.
    for (QWidget *page : {m_ui->TabSheet1, m_ui->TabSheet2, m_ui->TabSheet3, m_ui->TabSheet4})
        ApplyInputMethod(page);
    // Only a new contact gets focus in the first name; an edited one leaves focus unchanged.
    if (Mode == 1)
        m_ui->edtFirst->setFocus();
}

void TfrmContactEditForm::edtFirstChange()
{
    const Query::State state = m_aqData->state();
    // Outside insert or edit state, or while loading, the display name stays as it is.
    if (m_loading || (state != Query::State::Insert && state != Query::State::Edit))
        return;
    // Empty parts keep their blanks: first Ann, no middle name, last Lee gives "Ann  Lee" with two
    // blanks.
    m_ui->edtDisplay->setText(m_ui->edtFirst->text() + u' ' + m_ui->edtMiddle->text() + u' '
                              + m_ui->edtLast->text());
}

QString TfrmContactEditForm::CancelQuestion() const
{
    return u"Do you wish to cancel the operation?"_s;
}
