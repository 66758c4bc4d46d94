/*
 * Shows a search dialog for items that narrows the list by description, type and frequency. Each
 * time it is shown, the frequency list is rebuilt: "All" comes first, then one entry per frequency
 * shown as "ID:Name" with the bare name kept as item data. OK turns the three choices into
 * WhereText and WhereWords and accepts; the list window applies them.
 */
#include "gui/payments/PaymentQueryForm.h"
#include "ui_PaymentQueryForm.h"

#include "core/statements/ItemStatements.h"

#include "core/data/Query.h"
#include "core/data/Tdm.h"
#include "core/due/FilterText.h"

#include <QLabel>
#include <QPushButton>

using namespace Qt::Literals::StringLiterals;

TfrmPaymentQueryForm::TfrmPaymentQueryForm(QWidget *parent)
    : TQueryForm(parent, u"Find Item"_s), m_ui(std::make_unique<Ui::frmPaymentQueryForm>())
{
    // The generated widgets go inside the base form's Panel2, not directly on the dialog.
    m_ui->setupUi(Panel2());
    setObjectName(u"frmPaymentQueryForm"_s);
    // "All" is shown while no entry is chosen.
    m_ui->cboType->setPlaceholderText(u"All"_s);
    m_ui->cboType->setCurrentIndex(-1);
    setTabOrder(m_ui->cboFrequency, btnOk());
    setTabOrder(btnOk(), btnCancel());
    connect(btnOk(), &QPushButton::clicked, this, &TfrmPaymentQueryForm::btnOkClick);
}

TfrmPaymentQueryForm::~TfrmPaymentQueryForm() = default;

QLineEdit *TfrmPaymentQueryForm::edtDescription() const
{
    return m_ui->edtDescription;
}

QComboBox *TfrmPaymentQueryForm::cboType() const
{
    return m_ui->cboType;
}

QComboBox *TfrmPaymentQueryForm::cboFrequency() const
{
    return m_ui->cboFrequency;
}

void TfrmPaymentQueryForm::FormShow()
{
    // The list is cleared before filling, so showing the dialog again does not repeat entries.
    TfrmWinStyleForm::FormShow();
    QComboBox *list = m_ui->cboFrequency;
    list->clear();
    list->addItem(u"All"_s);
    Query due(dm->adc);
    dm->RunSql(&due, ItemStatements::Frequencies(), 1);
    for (int r = 0; r < due.RecordCount(); ++r) {
        due.setRow(r);
        list->addItem(due.text(u"FrequencyID"_s) + u':' + due.text(u"Frequency"_s), due.text(u"Frequency"_s));
    }
    list->setCurrentIndex(0);
}

void TfrmPaymentQueryForm::btnOkClick()
{
    QComboBox *list = m_ui->cboFrequency;
    // A typed text counts as chosen only when it is one of the entries.
    const int frequencyIndex = list->findText(list->currentText(), Qt::MatchExactly);
    WhereText = ItemStatements::ItemQueryWhereText(m_ui->edtDescription->text(), m_ui->cboType->currentIndex(), frequencyIndex,
                                   list->currentText());
    // A real entry (index above 0) contributes its bare name, so "ID:Name" becomes "Name". "All",
    // or typed text that matches nothing, is used exactly as shown.
    const QString frequencyName = frequencyIndex > 0 ? list->itemData(frequencyIndex).toString() : list->currentText();
    WhereWords = ItemQueryWhereWords(m_ui->edtDescription->text(), m_ui->cboType->currentIndex(), frequencyIndex,
                                     frequencyName);
    accept();
}
