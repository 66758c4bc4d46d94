/*
 * Dialog that edits the starting balance kept by the Connection it is given. The constructor reads
 * the current value and fills the checkbox, amount and date from it. The checkbox enables or
 * disables the four entry widgets. OK writes either the parsed amount and date or a
 * default-constructed StartingBalance when the checkbox is clear, then accepts. A bad amount keeps
 * the dialog open with focus back on the amount.
 */
#include "StartingBalanceForm.h"
#include "ui_StartingBalanceForm.h"

#include "DisplayFormat.h"
#include "HandlerGuard.h"
#include "Messages.h"

#include <QKeyEvent>

using namespace Qt::Literals::StringLiterals;

TfrmStartingBalanceForm::TfrmStartingBalanceForm(Connection *adc, QWidget *parent)
    : TTBas(parent), m_ui(std::make_unique<Ui::frmStartingBalanceForm>()), m_adc(adc)
{
    m_ui->setupUi(this);
    resize(420, 250);
    m_ui->dtpDate->setDisplayFormat(PickerDateFormat());

    const StartingBalance start = ReadStartingBalance(m_adc);
    m_ui->chkStartingBalance->setChecked(start.isSet);
    m_ui->edtAmount->setText(start.isSet ? start.amount.toString() : QString());
    const QDate today = QDate::currentDate();
    // With no stored balance the date defaults to the first day of the current month; on the 17th,
    // the picker shows the 1st of that month.
    m_ui->dtpDate->setDate(start.isSet ? start.date : QDate(today.year(), today.month(), 1));
    // Called directly because setChecked above runs before the toggled handler is connected.
    showEnabled();

    connect(m_ui->chkStartingBalance, &QCheckBox::toggled, this, [this](bool on) {
        showEnabled();
        if (on)
            m_ui->edtAmount->setFocus();
    });
    connect(m_ui->btnOk, &QPushButton::clicked, this, Guarded(this, &TfrmStartingBalanceForm::btnOkClick));
    connect(m_ui->btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

TfrmStartingBalanceForm::~TfrmStartingBalanceForm() = default;

void TfrmStartingBalanceForm::showEnabled()
{
    const bool on = m_ui->chkStartingBalance->isChecked();
    for (QWidget *w : {static_cast<QWidget *>(m_ui->edtAmount), static_cast<QWidget *>(m_ui->dtpDate),
                       static_cast<QWidget *>(m_ui->lblAmount), static_cast<QWidget *>(m_ui->lblDate)})
        w->setEnabled(on);
}

void TfrmStartingBalanceForm::btnOkClick()
{
    StartingBalance start;
    if (m_ui->chkStartingBalance->isChecked()) {
        Money amount;
        // Surrounding blanks are trimmed before parsing, so " 80 " is accepted as 80.
        if (!Money::parseAmount(m_ui->edtAmount->text().trimmed(), &amount)) {
            ShowPlainMessage(this, u"Please input the balance as a plain number above -100,000,000,000,000 and below "
                               u"100,000,000,000,000 with at most 4 decimals and at most 15 digits, for example "
                               u"1250.50 or -80!"_s,
                             u"Message"_s, QMessageBox::Information);
            m_ui->edtAmount->setFocus();
            return;
        }
        // The date is stored only together with a valid amount; a clear checkbox discards both.
        start = StartingBalance{true, amount, m_ui->dtpDate->date()};
    }
    // Written before accept, so the dialog closes only after the write call returns.
    WriteStartingBalance(m_adc, start);
    accept();
}

void TfrmStartingBalanceForm::FormKeyDown(QKeyEvent *event)
{
    // Escape rejects the dialog here; every other key goes to the base handler.
    if (event->key() == Qt::Key_Escape) {
        reject();
        return;
    }
    TTBas::FormKeyDown(event);
}
