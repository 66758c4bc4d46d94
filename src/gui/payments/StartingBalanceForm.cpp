/*
 * Reads the book's starting balance when the dialog is built and lets the user turn it on or off.
 * On OK it writes either the typed amount and date or a cleared balance. The value read at
 * construction is kept in m_read and handed to WriteStartingBalance together with the new one.
 * Keys typed while the date picker has focus are collected in m_typedDate, which is cleared
 * whenever the picker gains focus. Before saving, TypedTextCanBeADate checks that text. Tab is
 * caught in eventFilter so that it leaves the picker from any of its sections.
 */
#include "gui/payments/StartingBalanceForm.h"
#include "ui_StartingBalanceForm.h"

#include "core/values/DisplayFormat.h"
#include "gui/base/HandlerGuard.h"
#include "gui/base/Messages.h"

#include <QApplication>
#include <QDateEdit>
#include <QKeyEvent>
#include <QLocale>

using namespace Qt::Literals::StringLiterals;

TfrmStartingBalanceForm::TfrmStartingBalanceForm(Connection *adc, QWidget *parent)
    : TTBas(parent), m_ui(std::make_unique<Ui::frmStartingBalanceForm>()), m_adc(adc)
{
    m_ui->setupUi(this);
    resize(420, 250);
    m_ui->dtpDate->setDisplayFormat(PickerDateFormat());

    const StartingBalance start = ReadStartingBalance(m_adc);
    m_read = start;
    m_ui->chkStartingBalance->setChecked(start.isSet);
    m_ui->edtAmount->setText(start.isSet ? start.amount.toString() : QString());
    const QDate today = QDate::currentDate();
    // With no balance set, the date starts at the first day of the current month: a 17th gives the
    // 1st of the same month and year.
    m_ui->dtpDate->setDate(start.isSet ? start.date : QDate(today.year(), today.month(), 1));
    // This runs after the box has been set, so the fields match it. toggled is connected only
    // below, so setChecked here does not run that lambda.
    showEnabled();

    connect(m_ui->chkStartingBalance, &QCheckBox::toggled, this, [this](bool on) {
        showEnabled();
        if (on)
            m_ui->edtAmount->setFocus();
    });
    // What is typed into the date is checked as a whole: the picker would read
    // an amount typed there ("1250.50") as some date without a word.
    m_focusWatch = connect(qApp, &QApplication::focusChanged, this, [this](QWidget *, QWidget *now) {
        // The isAncestorOf test also covers the picker's inner editor taking the focus.
        if (now == m_ui->dtpDate || m_ui->dtpDate->isAncestorOf(now))
            m_typedDate.clear();
    });
    connect(m_ui->btnOk, &QPushButton::clicked, this, Guarded(this, &TfrmStartingBalanceForm::btnOkClick));
    connect(m_ui->btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

TfrmStartingBalanceForm::~TfrmStartingBalanceForm()
{
    disconnect(m_focusWatch);
}

void TfrmStartingBalanceForm::showEnabled()
{
    const bool on = m_ui->chkStartingBalance->isChecked();
    for (QWidget *w : {static_cast<QWidget *>(m_ui->edtAmount), static_cast<QWidget *>(m_ui->dtpDate),
                       static_cast<QWidget *>(m_ui->lblAmount), static_cast<QWidget *>(m_ui->lblDate)})
        w->setEnabled(on);
}

void TfrmStartingBalanceForm::btnOkClick()
{
    // Left default-built when the box is unticked, so OK then writes that value as the cleared
    // balance.
    StartingBalance start;
    if (m_ui->chkStartingBalance->isChecked()) {
        // An empty m_typedDate passes, so a date set only with the arrows or the calendar is
        // accepted.
        if (!TypedTextCanBeADate(m_typedDate, m_ui->dtpDate->displayFormat())) {
            ShowPlainMessage(this,
                             u"\"%1\" was typed into the date, which is not a date. Please type the date as %2, "
                             u"for example %3."_s.arg(m_typedDate, m_ui->dtpDate->displayFormat(),
                                                       QLocale().toString(QDate::currentDate(),
                                                                          m_ui->dtpDate->displayFormat())),
                             u"Message"_s, QMessageBox::Information);
            m_ui->dtpDate->setFocus();
            return;
        }
        Money amount;
        // Leading and trailing spaces are trimmed before parsing. On failure nothing is written
        // and the focus returns to the amount.
        if (!Money::parseAmount(m_ui->edtAmount->text().trimmed(), &amount)) {
            ShowPlainMessage(this, u"Please input the balance as a plain number above -100,000,000,000,000 and below "
                               u"100,000,000,000,000 with at most 4 decimals and at most 15 digits, for example "
                               u"1250.50 or -80!"_s,
                             u"Message"_s, QMessageBox::Information);
            m_ui->edtAmount->setFocus();
            return;
        }
        start = StartingBalance{true, amount, m_ui->dtpDate->date()};
    }
    // m_read goes with the new value so that the write can notice a balance changed since the form
    // read it.
    WriteStartingBalance(m_adc, start, &m_read);
    accept();
}

bool TfrmStartingBalanceForm::TypedTextCanBeADate(const QString &typed, const QString &format)
{
    // The parts of the format (d, M, yyyy ...) and the characters between them.
    QStringList sections;
    QString separators;
    // Runs of the same letter form one section. For example, "dd.MM.yyyy" gives the sections dd,
    // MM and yyyy and the separators "..".
    for (const QChar c : format) {
        if (c.isLetter()) {
            if (sections.isEmpty() || !sections.last().startsWith(c))
                sections << QString(c);
            else
                sections.last() += c;
        } else {
            separators += c;
        }
    }
    int section = -1;
    int digits = 0;
    bool inRun = false;
    // Each run of digits is matched to the next section. A year section takes up to 4 digits, any
    // other up to 2, and a non-year section longer than 2 letters (MMM) takes none. For example,
    // "1250.50" against "dd.MM.yyyy" fails at its third digit, because the first run falls in dd.
    for (const QChar c : typed) {
        if (c.isDigit()) {
            if (!inRun) {
                ++section;
                digits = 0;
                inRun = true;
            }
            if (section >= sections.size())
                return false;
            const QString &part = sections.at(section);
            const int most = part.startsWith(u'y') ? 4 : 2;
            if (++digits > most || (part.size() > 2 && !part.startsWith(u'y')))
                return false;
        } else if (separators.contains(c) || c == u' ' || (c.isLetter() && format.contains(u"MMM"_s))) {
            inRun = false;
        } else {
            return false;
        }
    }
    // Empty or partial text passes, because only impossible characters and overlong runs are
    // rejected.
    return true;
}

bool TfrmStartingBalanceForm::eventFilter(QObject *watched, QEvent *event)
{
    QDateEdit *date = m_ui->dtpDate;
    if (event->type() == QEvent::KeyPress && watched->isWidgetType()
        && (watched == date || date->isAncestorOf(static_cast<QWidget *>(watched)))) {
        const auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) {
            // Tab leaves the date from any of its parts, as from any field;
            // the parts are reached with the arrows and the separators.
            focusNextPrevChild(key->key() == Qt::Key_Tab && !(key->modifiers() & Qt::ShiftModifier));
            return true;
        }
    }
    return TTBas::eventFilter(watched, event);
}

void TfrmStartingBalanceForm::FormKeyDown(QKeyEvent *event)
{
    const QString text = event->text();
    // Only keys that arrive while the picker has focus are recorded. Backspace drops the last
    // recorded character, and only printable text is appended.
    if (m_ui->dtpDate->hasFocus()) {
        if (event->key() == Qt::Key_Backspace)
            m_typedDate.chop(1);
        else if (!text.isEmpty() && text.at(0).isPrint())
            m_typedDate += text;
    }
    if (event->key() == Qt::Key_Escape) {
        reject();
        return;
    }
    TTBas::FormKeyDown(event);
}
