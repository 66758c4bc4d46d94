/*
 * Drives TfrmPaymentEditForm, the editor for one income or expense item, through its widgets and
 * slots, against a seeded test book opened afresh for each test. The tests cover a new item's
 * defaults and saving, the order of validation messages, the accepted amount range, the end-date
 * rule, day and weekend rules for month-based frequencies, and the list of recorded occurrence
 * states. They also cover the picker panel that lists groups or frequencies: search, ordering,
 * layout, placement, dragging and adding a group. Results are read back from the item table, raw
 * through rawRow where the stored form matters, and MessageRecorder captures each message box and
 * returns the answer set for it.
 */
#include "core/data/Connection.h"
#include "core/data/CurrentAccount.h"
#include "gui/base/DataGrid.h"
#include "core/values/DisplayFormat.h"
#include "gui/base/GridLayout.h"
#include "gui/payments/GroupEditForm.h"
#include "core/base/IniFile.h"
#include "core/values/Money.h"
#include "core/due/OccurrenceBook.h"
#include "gui/payments/PaymentEditForm.h"
#include "core/data/Query.h"
#include "core/data/Tdm.h"
#include "TestEngine.h"
#include "TestSupport.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QToolButton>
#include <QComboBox>
#include <QListWidget>
#include <QtTest>

#include <memory>

using namespace Qt::Literals::StringLiterals;

namespace {

// Every stored column of one item exactly as the database holds it: texts
// quoted, numbers and NULL bare (a server's amounts without trailing zeros).
QString rawRow(const QString &incId)
{
    // Sends two forms of one query. The first uses quote(), which wraps texts in single quotes and
    // leaves numbers and NULL bare; the second produces the same output on a server with
    // quote_nullable, coalesce and trim_scale. Columns are joined by '|' so callers can split
    // them: index 2 is Amount, 4 and 5 are the From and To dates, 6 is HasEnd, and the last is
    // AccountID. The key is bound as an integer parameter.
    Query q(dm->adc);
    dm->RunSql(&q,
               SqlClause(u"select quote(IncID)||'|'||quote(Description)||'|'||quote(Amount)||'|'||quote(Type)||'|'"
                         "||quote(DateBegin)||'|'||quote(DateEnd)||'|'||quote(HasEnd)||'|'||quote(GroupID)||'|'"
                         "||quote(FrequencyID)||'|'||quote(AccountID) from xt_td_Payment where IncID=?"_s,
                         {IntegerKey(incId)},
                         u"select coalesce(IncID::text, 'NULL')||'|'||quote_nullable(Description)||'|'"
                         "||coalesce(trim_scale(Amount)::text, 'NULL')||'|'||quote_nullable(Type)||'|'"
                         "||quote_nullable(DateBegin::text)||'|'||quote_nullable(DateEnd::text)||'|'"
                         "||quote_nullable(HasEnd)||'|'||coalesce(GroupID::text, 'NULL')||'|'"
                         "||quote_nullable(FrequencyID)||'|'||coalesce(AccountID::text, 'NULL') "
                         "from xt_td_Payment where IncID=?"_s),
               1);
    // An unknown key gives an empty string rather than a failure.
    return q.IsEmpty() ? QString() : q.value(0, 0).toString();
}

// Counts the rows of the item table; tests compare it before and after a save to see whether a row
// went in.
int itemCount()
{
    Query q(dm->adc);
    dm->RunSql(&q, u"select count(*) from xt_td_Payment"_s, 1);
    return q.value(0, 0).toInt();
}

// Takes the item with the largest IncID to be the newest.
QString lastIncId()
{
    Query q(dm->adc);
    dm->RunSql(&q, u"select max(IncID) from xt_td_Payment"_s, 1);
    return q.value(0, 0).toString();
}

// Looks a widget up by object name among all descendants, returning null when none has that name.
template <typename T>
T *child(const QWidget &dlg, const QString &name)
{
    return dlg.findChild<T *>(name);
}

int groupCount()
{
    Query q(dm->adc);
    dm->RunSql(&q, u"select count(*) from xt_tc_Group"_s, 1);
    return q.value(0, 0).toInt();
}

// Returns the panel that holds the selection grid, used for both groups and frequencies.
QWidget *picker(const QWidget &dlg)
{
    return child<QWidget>(dlg, u"pelSelect"_s);
}

// Searches the rows of the picker's current query on one column and returns -1 when none matches.
int rowNamed(TfrmPaymentEditForm &dlg, const QString &column, const QString &name)
{
    Query *q = dlg.aqSelect();
    for (int r = 0; r < q->RecordCount(); ++r)
        if (q->value(r, q->fieldIndex(column)).toString() == name)
            return r;
    return -1;
}

// Opens the group list as if clicked at that point, then double-clicks the named row. A failed
// QVERIFY2 here returns only from this helper; the calling test goes on after the failure is
// recorded.
void pickGroup(TfrmPaymentEditForm &dlg, const QString &name)
{
    dlg.btnSelectGroupClick(QPoint(250, 100));
    const int r = rowNamed(dlg, u"GroupName"_s, name);
    QVERIFY2(r >= 0, qPrintable(name));
    dlg.grdSelectDblClick(r);
}

// Works like pickGroup for the frequency list, matching on the Frequency column.
void pickFrequency(TfrmPaymentEditForm &dlg, const QString &name)
{
    dlg.selectFrequency(QPoint(250, 300));
    const int r = rowNamed(dlg, u"Frequency"_s, name);
    QVERIFY2(r >= 0, qPrintable(name));
    dlg.grdSelectDblClick(r);
}

// Clears the box and then types key by key, so the text passes through the box's own input
// handling, unlike setText.
void typeAmount(TfrmPaymentEditForm &dlg, const QString &text)
{
    auto *amount = child<QLineEdit>(dlg, u"edtAmount"_s);
    amount->clear();
    QTest::keyClicks(amount, text);
}

// What the editor shows and has chosen, to compare before and after a save.
QStringList shownValues(const TfrmPaymentEditForm &dlg)
{
    QStringList values;
    for (const QString &name : {u"edtDescription"_s, u"edtGroupName"_s, u"edtAmount"_s, u"edtDueName"_s})
        values << child<QLineEdit>(dlg, name)->text();
    for (const QString &name : {u"dtpBegin"_s, u"dtpEnd"_s})
        values << child<QDateEdit>(dlg, name)->date().toString(Qt::ISODate);
    values << QString::number(child<QRadioButton>(dlg, u"rbtnIncome"_s)->isChecked())
           << QString::number(child<QCheckBox>(dlg, u"chkEnd"_s)->isChecked()) << dlg.GroupID().toString()
           << dlg.FrequencyID().toString();
    return values;
}

} // namespace

// Every slot runs between init and cleanup, so each test starts from the seeded book.
class TestPaymentEditor : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void newItemDefaults();
    void validation_data();
    void validation();
    void newItemWritesEveryColumn_data();
    void newItemWritesEveryColumn();
    void amountBoxKeepsTheRange_data();
    void amountBoxKeepsTheRange();
    void endBeforeBegin_data();
    void endBeforeBegin();
    void editOpenEndedRoundTrips();
    void editWritesChangesButNotAccount();
    void dayRulesOnlyForMonthly_data();
    void dayRulesOnlyForMonthly();
    void dayRulesRoundTrip();
    void recordedStatesShowAndGo();
    void pickerSearch_data();
    void pickerSearch();
    void frequencyPickerByStep_data();
    void frequencyPickerByStep();
    void pickerUsesItsLayoutKeys();
    void pickerPlacement_data();
    void pickerPlacement();
    void pickerChooseAndClose();
    void emptyPickerChoosesNothing();
    void dragCaptionMovesPicker();
    void newGroupOnlyWhileGroupsShow();
    void newGroupBecomesCurrent();
    void newGroupCancelAddsNothing();
    void cancelQuestion_data();
    void cancelQuestion();
    void ctrlSSaves();
    void keyboardAlone();
    void failedPostKeepsEveryValue();
    void chosenRowDeletedMeanwhile_data();
    void chosenRowDeletedMeanwhile();
    void openFailureCloses_data();
    void openFailureCloses();

private:
    // Replaced in each init, so a test's temporary directory lives until its cleanup.
    std::unique_ptr<TempProgramDir> m_dir;
};

void TestPaymentEditor::init()
{
    // Creates a fresh directory first, then opens a book inside it; a failed check here fails the
    // test before its body runs.
    m_dir = std::make_unique<TempProgramDir>();
    QVERIFY(m_dir->isValid());
    QVERIFY(OpenTestBook());
}

void TestPaymentEditor::cleanup()
{
    // Drops the directory after the test, together with whatever the test wrote there.
    m_dir.reset();
}

// Mode 1 opens a new item, which puts the query in Insert state, as the last check shows.
void TestPaymentEditor::newItemDefaults()
{
    TfrmPaymentEditForm dlg;
    dlg.Mode = 1;
    dlg.show();
    QCOMPARE(dlg.objectName(), u"frmPaymentEditForm"_s);
    QCOMPARE(child<QLabel>(dlg, u"lblCaption"_s)->text(), u"Create income and expense items"_s);
    bool introduced = false;
    // The introduction must appear in some label, whatever its object name.
    for (QLabel *l : dlg.findChildren<QLabel *>())
        introduced = introduced || l->text() == u"To create a new income or expense item"_s;
    QVERIFY(introduced);
    QCOMPARE(child<QDateEdit>(dlg, u"dtpBegin"_s)->date(), QDate::currentDate());
    QCOMPARE(child<QDateEdit>(dlg, u"dtpBegin"_s)->displayFormat(), PickerDateFormat());
    QCOMPARE(child<QDateEdit>(dlg, u"dtpEnd"_s)->displayFormat(), PickerDateFormat());
    QCOMPARE(child<QDateEdit>(dlg, u"dtpEnd"_s)->date(), QDate::currentDate());
    // A new item is open-ended, so saving it without touching the dates cannot
    // make it end on its first day.
    QVERIFY(!child<QDateEdit>(dlg, u"dtpEnd"_s)->isEnabled());
    QVERIFY(child<QRadioButton>(dlg, u"rbtnIncome"_s)->isChecked());
    QCOMPARE(child<QCheckBox>(dlg, u"chkEnd"_s)->text(), u" no End"_s);
    QVERIFY(child<QCheckBox>(dlg, u"chkEnd"_s)->isChecked());
    QVERIFY(child<QLineEdit>(dlg, u"edtDescription"_s)->text().isEmpty());
    QVERIFY(child<QLineEdit>(dlg, u"edtGroupName"_s)->text().isEmpty());
    QVERIFY(child<QLineEdit>(dlg, u"edtDueName"_s)->text().isEmpty());
    QVERIFY(!picker(dlg)->isVisible());
    QCOMPARE(dlg.focusWidget(), child<QWidget>(dlg, u"edtDescription"_s));
    QCOMPARE(dlg.aqPayment()->state(), Query::State::Insert);

    // The description holds 255 characters; one outside the basic plane at the
    // end stays whole, and a longer text is cut there with a notice.
    auto *description = child<QLineEdit>(dlg, u"edtDescription"_s);
    // 254 letters plus the emoji make 255 characters but 256 UTF-16 units, so the limit counts
    // characters and the emoji is not split.
    const QString emoji = u"\U0001F600"_s;
    description->setText(QString(254, u'x') + emoji + u"more"_s);
    QCOMPARE(description->text(), QString(254, u'x') + emoji);
    QVERIFY(description->toolTip().contains(u"255 characters"_s));
    description->clear();

    // " no End" switches the To date on and off again.
    child<QCheckBox>(dlg, u"chkEnd"_s)->click();
    QVERIFY(child<QDateEdit>(dlg, u"dtpEnd"_s)->isEnabled());
    child<QCheckBox>(dlg, u"chkEnd"_s)->click();
    QVERIFY(!child<QDateEdit>(dlg, u"dtpEnd"_s)->isEnabled());
}

void TestPaymentEditor::validation_data()
{
    QTest::addColumn<QString>("description");
    QTest::addColumn<bool>("group");
    QTest::addColumn<QString>("amount");
    QTest::addColumn<bool>("frequency");
    QTest::addColumn<QString>("message");

    // The texts must match exactly, wording and spacing included.
    const QString noDescription = u"Please input the description!"_s;
    const QString noGroup = u"Please select a group !"_s;
    const QString noAmount = u"Amount must more than Zero!"_s;
    const QString noFrequency = u"Please select a frequency !"_s;
    // Checks run in the order description, group, amount, frequency, and only the first failure is
    // reported. Each row fills in every field before the one it leaves wrong.
    QTest::newRow("everything missing: description first") << QString() << false << QString() << false << noDescription;
    // Blanks alone count as no description, even with every other field filled.
    QTest::newRow("description of blanks") << u"   "_s << true << u"5"_s << true << noDescription;
    QTest::newRow("group before amount") << u"Rent"_s << false << QString() << false << noGroup;
    QTest::newRow("no amount") << u"Rent"_s << true << QString() << false << noAmount;
    QTest::newRow("zero amount") << u"Rent"_s << true << u"0"_s << true << noAmount;
    QTest::newRow("negative amount") << u"Rent"_s << true << u"-12.5"_s << true << noAmount;
    // 0.01 passes the amount check, so the missing frequency is the first failure.
    QTest::newRow("frequency last") << u"Rent"_s << true << u"0.01"_s << false << noFrequency;
}

void TestPaymentEditor::validation()
{
    QFETCH(QString, description);
    QFETCH(bool, group);
    QFETCH(QString, amount);
    QFETCH(bool, frequency);
    QFETCH(QString, message);

    const int before = itemCount();
    // Captures every message box instead of showing it, so the count and text of each can be
    // checked.
    MessageRecorder rec;
    TfrmPaymentEditForm dlg;
    dlg.Mode = 1;
    dlg.show();
    child<QLineEdit>(dlg, u"edtDescription"_s)->setText(description);
    if (group)
        pickGroup(dlg, u"Car"_s);
    if (!amount.isEmpty())
        typeAmount(dlg, amount);
    if (frequency)
        pickFrequency(dlg, u"Monthly"_s);

    dlg.btnSaveClick();
    // Exactly one message appears, because the save stops at the first failed check.
    QCOMPARE(rec.count(), 1);
    QCOMPARE(rec.lastText(), message);
    QCOMPARE(rec.messages().last().caption, u"Message"_s);
    QCOMPARE(rec.messages().last().icon, QMessageBox::Information);
    QCOMPARE(rec.messages().last().buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    // The editor stays open with what was typed, and no row is stored.
    QVERIFY(dlg.isVisible());
    QVERIFY(dlg.result() != QDialog::Accepted);
    QCOMPARE(itemCount(), before);
    QCOMPARE(child<QLineEdit>(dlg, u"edtDescription"_s)->text(), description);
    QCOMPARE(child<QLineEdit>(dlg, u"edtGroupName"_s)->text(), group ? u"Car"_s : QString());
}

void TestPaymentEditor::newItemWritesEveryColumn_data()
{
    QTest::addColumn<bool>("income");
    QTest::addColumn<bool>("openEnded");
    QTest::addColumn<QString>("amount");
    QTest::addColumn<qint64>("units");
    QTest::addColumn<QDate>("from");
    QTest::addColumn<QDate>("to");

    // Units are the amount times 10000, for four decimals: 1234.5678 gives 12345678 and .5 gives
    // 5000.
    QTest::newRow("expense with an end, four decimals")
        << false << false << u"1234.5678"_s << qint64(12345678) << QDate(2025, 2, 3) << QDate(2026, 1, 31);
    // With no End the To date is still stored; it is only not checked.
    QTest::newRow("open-ended income keeps its To date")
        << true << true << u"920"_s << qint64(9200000) << QDate(2024, 3, 8) << QDate(2024, 12, 31);
    // No End also lifts the check that To is not before From.
    QTest::newRow("open-ended keeps a To date before From")
        << false << true << u".5"_s << qint64(5000) << QDate(2025, 6, 30) << QDate(2025, 1, 1);
}

void TestPaymentEditor::newItemWritesEveryColumn()
{
    QFETCH(bool, income);
    QFETCH(bool, openEnded);
    QFETCH(QString, amount);
    QFETCH(qint64, units);
    QFETCH(QDate, from);
    QFETCH(QDate, to);

    // New items take the current account, which reads back below as AccountID 42.
    CurrentAccountID = u"42"_s;
    const int before = itemCount();
    MessageRecorder rec;
    TfrmPaymentEditForm dlg;
    dlg.Mode = 1;
    dlg.show();
    child<QLineEdit>(dlg, u"edtDescription"_s)->setText(u"Storage unit"_s);
    pickGroup(dlg, u"Insurance"_s);
    // Insurance is group 5 in the seeded book.
    QCOMPARE(dlg.GroupID().toLongLong(), 5);
    typeAmount(dlg, amount);
    child<QRadioButton>(dlg, income ? u"rbtnIncome"_s : u"rbtnExpense"_s)->setChecked(true);
    child<QDateEdit>(dlg, u"dtpBegin"_s)->setDate(from);
    child<QDateEdit>(dlg, u"dtpEnd"_s)->setDate(to);
    // Checked means no End, stored as HasEnd 0; Type is stored as 1 for income and 0 for expense.
    child<QCheckBox>(dlg, u"chkEnd"_s)->setChecked(openEnded);
    pickFrequency(dlg, u"Quarterly"_s);

    dlg.btnSaveClick();
    QVERIFY2(rec.count() == 0, qPrintable(rec.lastText()));
    QCOMPARE(dlg.result(), int(QDialog::Accepted));
    QVERIFY(!dlg.isVisible());
    QCOMPARE(itemCount(), before + 1);

    const QString id = lastIncId();
    Query q(dm->adc);
    dm->RunSql(&q, u"select * from xt_td_Payment where IncID="_s + id, 1);
    QCOMPARE(q.text(u"Description"_s), u"Storage unit"_s);
    QCOMPARE(q.value(u"Amount"_s).value<Money>().units(), units);
    QCOMPARE(q.text(u"Type"_s), income ? u"1"_s : u"0"_s);
    QCOMPARE(q.text(u"HasEnd"_s), openEnded ? u"0"_s : u"1"_s);
    QCOMPARE(q.value(u"GroupID"_s).toLongLong(), 5);
    // Frequency ids are texts with a leading zero; Quarterly is 07.
    QCOMPARE(q.text(u"FrequencyID"_s), u"07"_s);
    QCOMPARE(q.value(u"AccountID"_s).toLongLong(), 42);
    // Dates are stored without a time of day.
    const QStringList raw = rawRow(id).split(u'|');
    QCOMPARE(raw.at(4), u"'"_s + from.toString(Qt::ISODate) + u"'"_s);
    QCOMPARE(raw.at(5), u"'"_s + to.toString(Qt::ISODate) + u"'"_s);
}

// What is typed is saved and read back exactly, or refused as a whole with a
// message: never cut, rounded or read as another number.
void TestPaymentEditor::amountBoxKeepsTheRange_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<qint64>("units");

    const QString refused = u"Please input the amount as a plain number below 100,000,000,000,000 with at most "
                            u"4 decimals and at most 15 digits!"_s;
    // A refused row keeps its text in the box and stores nothing; an accepted row stores exactly
    // what was typed.
    QTest::newRow("exponent") << u"1e15"_s << refused << QString() << qint64(0);
    QTest::newRow("negative exponent") << u"-1e15"_s << refused << QString() << qint64(0);
    QTest::newRow("sixteen digits") << u"1234567890123456"_s << refused << QString() << qint64(0);
    // Fourteen whole digits and four decimals make eighteen digits, more than the fifteen allowed.
    QTest::newRow("eighteen digits") << u"12345678901234.5678"_s << refused << QString() << qint64(0);
    // The limit itself is refused, because the amount must stay below it.
    QTest::newRow("at the limit") << u"100000000000000"_s << refused << QString() << qint64(0);
    QTest::newRow("five decimals") << u"1.23456"_s << refused << QString() << qint64(0);
    QTest::newRow("letters") << u"12,5a"_s << refused << QString() << qint64(0);
    // A negative amount is a number in range, so it gets the positive-amount message instead.
    QTest::newRow("negative keeps its own message") << u"-12.5"_s << u"Amount must more than Zero!"_s << QString()
                                                   << qint64(0);
    // Fifteen digits; times 10000 this gives 999999999999999000 units, which still fits a qint64.
    QTest::newRow("largest amount") << u"99999999999999.9"_s << QString() << u"99999999999999.9"_s
                                    << qint64(999999999999999000);
    QTest::newRow("fifteen digits") << u"5803808737757.87"_s << QString() << u"5803808737757.87"_s
                                    << qint64(58038087377578700);
    QTest::newRow("four decimals") << u"12345678901.2345"_s << QString() << u"12345678901.2345"_s
                                   << qint64(123456789012345);
    // The smallest unit, one ten-thousandth.
    QTest::newRow("one unit") << u"0.0001"_s << QString() << u"0.0001"_s << qint64(1);
}

void TestPaymentEditor::amountBoxKeepsTheRange()
{
    QFETCH(QString, typed);
    QFETCH(QString, message);
    QFETCH(QString, stored);
    QFETCH(qint64, units);

    const int before = itemCount();
    MessageRecorder rec;
    TfrmPaymentEditForm dlg;
    dlg.Mode = 1;
    dlg.show();
    // Focus changes only take effect in an active window, and the focus change below must reach
    // the amount box's handling.
    QVERIFY(QTest::qWaitForWindowActive(&dlg));
    auto *description = child<QLineEdit>(dlg, u"edtDescription"_s);
    auto *amount = child<QLineEdit>(dlg, u"edtAmount"_s);
    description->setText(u"Savings"_s);
    pickGroup(dlg, u"Insurance"_s);
    pickFrequency(dlg, u"Monthly"_s);
    amount->setFocus();
    QTest::keyClicks(amount, typed);
    // Leaving the box keeps text that is no amount as it was typed.
    description->setFocus();
    // Only refused text is compared here; for accepted amounts the stored value is checked below.
    if (!message.isEmpty())
        QCOMPARE(amount->text(), typed);

    dlg.btnSaveClick();
    if (!message.isEmpty()) {
        QCOMPARE(rec.texts(), QStringList{message});
        QVERIFY(dlg.isVisible());
        QVERIFY(dlg.result() != QDialog::Accepted);
        QCOMPARE(amount->text(), typed);
        QCOMPARE(itemCount(), before);
        return;
    }
    QVERIFY2(rec.count() == 0, qPrintable(rec.lastText()));
    QCOMPARE(dlg.result(), int(QDialog::Accepted));
    const QString id = lastIncId();
    // The raw Amount must be the typed text itself, with no trailing zeros added and no rounding.
    QCOMPARE(rawRow(id).section(u'|', 2, 2), stored);
    Query q(dm->adc);
    dm->RunSql(&q, u"select * from xt_td_Payment where IncID="_s + id, 1);
    // The read-back value must also hold the exact number of units.
    QCOMPARE(q.value(u"Amount"_s).value<Money>().units(), units);
}

void TestPaymentEditor::endBeforeBegin_data()
{
    QTest::addColumn<QString>("frequency");
    QTest::addColumn<bool>("openEnded");
    QTest::addColumn<QDate>("to");
    QTest::addColumn<bool>("refused");
    // Only a repeating item with an end may not end before it starts. Ending on the start day is
    // allowed, and Once ignores its To date.
    const QDate from(2025, 6, 30);
    QTest::newRow("repeating, ends before it starts") << u"Monthly"_s << false << from.addDays(-1) << true;
    QTest::newRow("repeating, ends the day it starts") << u"Monthly"_s << false << from << false;
    QTest::newRow("repeating, no End") << u"Yearly"_s << true << from.addYears(-1) << false;
    QTest::newRow("once, To before From") << u"Once"_s << false << from.addMonths(-2) << false;
}

void TestPaymentEditor::endBeforeBegin()
{
    QFETCH(QString, frequency);
    QFETCH(bool, openEnded);
    QFETCH(QDate, to);
    QFETCH(bool, refused);
    const QDate from(2025, 6, 30);
    const int before = itemCount();
    MessageRecorder rec;
    TfrmPaymentEditForm dlg;
    dlg.Mode = 1;
    dlg.show();
    child<QLineEdit>(dlg, u"edtDescription"_s)->setText(u"Gym"_s);
    pickGroup(dlg, u"Leisure"_s);
    typeAmount(dlg, u"30"_s);
    pickFrequency(dlg, frequency);
    child<QCheckBox>(dlg, u"chkEnd"_s)->setChecked(openEnded);
    child<QDateEdit>(dlg, u"dtpBegin"_s)->setDate(from);
    child<QDateEdit>(dlg, u"dtpEnd"_s)->setDate(to);
    dlg.btnSaveClick();
    if (!refused) {
        QVERIFY2(rec.count() == 0, qPrintable(rec.lastText()));
        QCOMPARE(itemCount(), before + 1);
        return;
    }
    // The whole message is the one EndBeforeBeginText builds from the two dates.
    QCOMPARE(rec.texts(), QStringList{TfrmPaymentEditForm::EndBeforeBeginText(from, to)});
    // Both dates are named as the pickers show them.
    const QLocale locale;
    QVERIFY(rec.lastText().contains(locale.toString(from, PickerDateFormat(locale))));
    QVERIFY(rec.lastText().contains(locale.toString(to, PickerDateFormat(locale))));
    QVERIFY(dlg.isVisible());
    // Focus goes to the To date so it can be corrected straight away.
    QCOMPARE(dlg.focusWidget(), child<QWidget>(dlg, u"dtpEnd"_s));
    QCOMPARE(itemCount(), before);
}

void TestPaymentEditor::editOpenEndedRoundTrips()
{
    // Item 3, "Flat rent", is open-ended.
    CurrentAccountID = u"77"_s;
    // The raw row ends with AccountID, so this checks that item 3 belongs to account 1 before the
    // edit.
    const QString before = rawRow(u"3"_s);
    QVERIFY(before.endsWith(u"|1"_s));
    MessageRecorder rec;
    TfrmPaymentEditForm dlg;
    dlg.Mode = 0;
    // Mode 0 edits the item whose IncID is KeyValue and puts the query in Edit state.
    dlg.KeyValue = u"3"_s;
    dlg.show();
    QCOMPARE(child<QLabel>(dlg, u"lblCaption"_s)->text(), u"Modify the income and expense items"_s);
    QCOMPARE(child<QLineEdit>(dlg, u"edtDescription"_s)->text(), u"Flat rent"_s);
    QCOMPARE(child<QLineEdit>(dlg, u"edtGroupName"_s)->text(), u"Household"_s);
    QCOMPARE(child<QLineEdit>(dlg, u"edtDueName"_s)->text(), u"Monthly"_s);
    // A whole amount shows without decimals.
    QCOMPARE(child<QLineEdit>(dlg, u"edtAmount"_s)->text(), u"1450"_s);
    QVERIFY(child<QRadioButton>(dlg, u"rbtnExpense"_s)->isChecked());
    QCOMPARE(child<QDateEdit>(dlg, u"dtpBegin"_s)->date(), QDate(2024, 2, 1));
    QVERIFY(child<QCheckBox>(dlg, u"chkEnd"_s)->isChecked());
    QVERIFY(!child<QDateEdit>(dlg, u"dtpEnd"_s)->isEnabled());
    QCOMPARE(dlg.aqPayment()->state(), Query::State::Edit);

    dlg.btnSaveClick();
    QCOMPARE(rec.count(), 0);
    QCOMPARE(dlg.result(), int(QDialog::Accepted));
    // Saving without changes writes back the very same row; in particular, account 1 stays
    // although the current account is 77.
    QCOMPARE(rawRow(u"3"_s), before);
}

void TestPaymentEditor::dayRulesOnlyForMonthly_data()
{
    QTest::addColumn<QString>("frequency");
    QTest::addColumn<bool>("offered");
    // Rules are offered for Monthly and Quarterly, but not for Weekly or Once.
    QTest::newRow("monthly") << u"Monthly"_s << true;
    QTest::newRow("quarterly") << u"Quarterly"_s << true;
    QTest::newRow("weekly") << u"Weekly"_s << false;
    QTest::newRow("once") << u"Once"_s << false;
}

void TestPaymentEditor::dayRulesOnlyForMonthly()
{
    QFETCH(QString, frequency);
    QFETCH(bool, offered);
    TfrmPaymentEditForm dlg;
    dlg.Mode = 1;
    dlg.show();
    // Disabled until a frequency is chosen.
    QVERIFY(!child<QComboBox>(dlg, u"cmbDayRule"_s)->isEnabled());
    pickFrequency(dlg, frequency);
    QCOMPARE(child<QComboBox>(dlg, u"cmbDayRule"_s)->isEnabled(), offered);
    QCOMPARE(child<QComboBox>(dlg, u"cmbShiftRule"_s)->isEnabled(), offered);
    // The combo starts at the start-day rule whether or not it is enabled.
    QCOMPARE(child<QComboBox>(dlg, u"cmbDayRule"_s)->currentText(), u"on the day it starts"_s);
}

// Chosen in words, stored as the rule's text, shown again in words.
void TestPaymentEditor::dayRulesRoundTrip()
{
    // Declared outside the block so it records through both editors; the first editor is destroyed
    // at the end of the block, before the row is read.
    MessageRecorder rec;
    {
        TfrmPaymentEditForm dlg;
        dlg.Mode = 0;
        dlg.KeyValue = u"3"_s;
        dlg.show();
        auto *day = child<QComboBox>(dlg, u"cmbDayRule"_s);
        auto *shift = child<QComboBox>(dlg, u"cmbShiftRule"_s);
        QVERIFY(day->isEnabled());
        // The combos list rules in words, while the save stores their text, as checked below.
        day->setCurrentIndex(day->findText(u"on the second Tuesday"_s));
        shift->setCurrentIndex(shift->findText(u"if on a weekend: Monday after"_s));
        dlg.btnSaveClick();
        QCOMPARE(rec.count(), 0);
    }
    Query q(dm->adc);
    dm->RunSql(&q, u"select DayRule, ShiftRule from xt_td_Payment where IncID=3"_s, 1);
    QCOMPARE(q.text(u"DayRule"_s), u"2TUE"_s);
    QCOMPARE(q.text(u"ShiftRule"_s), u"A"_s);

    // A second editor on the same item must show the stored rules in words again.
    TfrmPaymentEditForm again;
    again.Mode = 0;
    again.KeyValue = u"3"_s;
    again.show();
    QCOMPARE(child<QComboBox>(again, u"cmbDayRule"_s)->currentText(), u"on the second Tuesday"_s);
    QCOMPARE(child<QComboBox>(again, u"cmbShiftRule"_s)->currentText(), u"if on a weekend: Monday after"_s);
}

void TestPaymentEditor::recordedStatesShowAndGo()
{
    // Stores two states of item 3 and one of item 4; the list must show only the open item's two.
    OccurrenceBook::Save(dm->adc, {3, QDate(2026, 1, 1), OccurrenceState::Paid, QDate(2026, 1, 3),
                                   Money::fromString(u"1450"_s), u"late"_s});
    OccurrenceBook::Save(dm->adc, {3, QDate(2026, 2, 1), OccurrenceState::Skipped, {}, {}, {}});
    OccurrenceBook::Save(dm->adc, {4, QDate(2026, 2, 1), OccurrenceState::Skipped, {}, {}, {}});
    MessageRecorder rec;
    TfrmPaymentEditForm dlg;
    dlg.Mode = 0;
    dlg.KeyValue = u"3"_s;
    dlg.show();
    auto *list = child<QListWidget>(dlg, u"lstStates"_s);
    QVERIFY(list->isVisible());
    QCOMPARE(list->count(), 2);
    // The first row is the Paid state, with its note in parentheses.
    QVERIFY2(list->item(0)->text().contains(u"Paid"_s) && list->item(0)->text().contains(u"(late)"_s),
             qPrintable(list->item(0)->text()));

    // Row 1 is the Skipped state; answering No to the question removes nothing.
    list->setCurrentRow(1);
    rec.answer(QMessageBox::No);
    dlg.btnRemoveStateClick();
    QCOMPARE(OccurrenceBook::CountOfItem(dm->adc, 3), 2);
    rec.answer(QMessageBox::Yes);
    dlg.btnRemoveStateClick();
    // With Yes, the question names the state, and the Skipped state is gone, leaving the Paid one
    // and item 4's state.
    QVERIFY2(rec.lastText().contains(u"Skipped"_s), qPrintable(rec.lastText()));
    QCOMPARE(OccurrenceBook::CountOfItem(dm->adc, 3), 1);
    QVERIFY(OccurrenceBook::ReadAll(dm->adc).find(3, QDate(2026, 1, 1)));
    QCOMPARE(list->count(), 1);
    QCOMPARE(OccurrenceBook::CountOfItem(dm->adc, 4), 1);

    // Recorded anew by someone else after the list was read: the state stays,
    // the refusal says why, and the list shows what is stored now.
    OccurrenceBook::Save(dm->adc, {3, QDate(2026, 1, 1), OccurrenceState::Paid, QDate(2026, 1, 5),
                                   Money::fromString(u"1500"_s), u"theirs"_s});
    list->setCurrentRow(0);
    rec.answer(QMessageBox::Yes);
    // Clicking the button goes through its signal connection instead of calling the slot.
    child<QPushButton>(dlg, u"btnRemoveState"_s)->click();
    QVERIFY2(rec.lastText().contains(u"recorded this occurrence anew"_s), qPrintable(rec.lastText()));
    QCOMPARE(OccurrenceBook::CountOfItem(dm->adc, 3), 1);
    QVERIFY2(list->item(0)->text().contains(u"(theirs)"_s), qPrintable(list->item(0)->text()));

    // An item without states shows no list.
    TfrmPaymentEditForm other;
    // Item 1 has no states, so its editor hides the list.
    other.Mode = 0;
    other.KeyValue = u"1"_s;
    other.show();
    QVERIFY(!child<QListWidget>(other, u"lstStates"_s)->isVisible());
}

void TestPaymentEditor::editWritesChangesButNotAccount()
{
    // Item 9, "Car loan instalment", ends on 2029-04-30 and belongs to book 1.
    CurrentAccountID = u"77"_s;
    const int before = itemCount();
    MessageRecorder rec;
    TfrmPaymentEditForm dlg;
    dlg.Mode = 0;
    dlg.KeyValue = u"9"_s;
    dlg.show();
    // This item has an end, so the To date starts enabled.
    QVERIFY(!child<QCheckBox>(dlg, u"chkEnd"_s)->isChecked());
    QVERIFY(child<QDateEdit>(dlg, u"dtpEnd"_s)->isEnabled());
    QCOMPARE(child<QDateEdit>(dlg, u"dtpEnd"_s)->date(), QDate(2029, 4, 30));

    child<QLineEdit>(dlg, u"edtDescription"_s)->setText(u"Car loan (refinanced)"_s);
    typeAmount(dlg, u"301.25"_s);
    child<QRadioButton>(dlg, u"rbtnIncome"_s)->setChecked(true);
    // No End is checked, yet the expected row keeps the stored To date and writes HasEnd 0.
    child<QCheckBox>(dlg, u"chkEnd"_s)->setChecked(true);
    pickGroup(dlg, u"Business"_s);
    pickFrequency(dlg, u"Yearly"_s);
    dlg.btnSaveClick();
    QCOMPARE(rec.count(), 0);
    QCOMPARE(itemCount(), before);
    // Expected: the new description and amount, Type 1 for income, both dates kept, HasEnd 0,
    // Business as group 3, Yearly as frequency 10, and account 1 unchanged.
    QCOMPARE(rawRow(u"9"_s),
             u"9|'Car loan (refinanced)'|301.25|'1'|'2024-05-31'|'2029-04-30'|'0'|3|'10'|1"_s);
}

void TestPaymentEditor::pickerSearch_data()
{
    QTest::addColumn<bool>("group");
    QTest::addColumn<QString>("text");
    // The pattern bound to the search's mark.
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QStringList>("names");

    // The quote is matched literally, because the pattern is bound as a parameter.
    QTest::newRow("group with a quote") << true << u"O'Brien"_s << u"%O'Brien%"_s
                                        << QStringList{u"O'Brien"_s};
    // Upper-case SAL still finds Salary.
    QTest::newRow("group, any case") << true << u"SAL"_s << u"%SAL%"_s
                                     << QStringList{u"Salary"_s};
    // %% matches every name, but the group with a NULL name matches nothing, so seven names come
    // from eight records.
    QTest::newRow("empty group search lists every named group")
        << true << QString() << u"%%"_s
        << QStringList{u"Household"_s, u"Salary"_s, u"Business"_s, u"Car"_s, u"Insurance"_s, u"Leisure"_s,
                       u"O'Brien"_s};
    // Frequencies are searched by DueName, while the list shows the Frequency column.
    QTest::newRow("frequency by DueName") << false << u"month"_s << u"%month%"_s
                                          << QStringList{u"Monthly"_s, u"Every 2 months"_s, u"Every 4 months"_s};
    QTest::newRow("frequency with a quote") << false << u"it's"_s << u"%it's%"_s
                                            << QStringList{};
}

void TestPaymentEditor::pickerSearch()
{
    QFETCH(bool, group);
    QFETCH(QString, text);
    QFETCH(QString, pattern);
    QFETCH(QStringList, names);

    // Adds a group with a quote in its name and one with no name, making eight groups.
    dm->adc->Execute(u"insert into xt_tc_Group (GroupName) values ('O''Brien')"_s);
    dm->adc->Execute(u"insert into xt_tc_Group (GroupName) values (null)"_s);
    TfrmPaymentEditForm dlg;
    dlg.show();
    if (group)
        dlg.btnSelectGroupClick(QPoint(250, 100));
    else
        dlg.selectFrequency(QPoint(250, 300));
    // A new pick starts unfiltered.
    QVERIFY(dlg.SelectFilter().isEmpty());
    // Before any search, all eight groups or all ten frequencies are listed.
    QCOMPARE(dlg.aqSelect()->RecordCount(), group ? 8 : 10);

    auto *search = child<QLineEdit>(dlg, u"edtSearch"_s);
    QTest::keyClicks(search, text);
    QTest::mouseClick(child<QPushButton>(dlg, u"btnSearch"_s), Qt::LeftButton);
    // The search appends a like clause with the pattern bound to ? and backslash as the escape
    // character; the server form uses ILIKE under the tm_fold collation.
    const SqlClause filter{(group ? u" and GroupName like "_s : u" and DueName like "_s) + u"? escape '\\'"_s,
                           {pattern},
                           (group ? u" and GroupName ILIKE "_s : u" and DueName ILIKE "_s) + u"? collate tm_fold escape '\\'"_s};
    QCOMPARE(dlg.SelectFilter(), filter);
    QStringList found;
    Query *q = dlg.aqSelect();
    for (int r = 0; r < q->RecordCount(); ++r)
        found << q->value(r, q->fieldIndex(group ? u"GroupName"_s : u"Frequency"_s)).toString();
    QCOMPARE(found, names);
    // The count label follows the filtered list.
    QCOMPARE(child<QLabel>(dlg, u"lblRecordCount"_s)->text(), u"record count:"_s + QString::number(names.size()));
    // Focus stays in the search box after the button is clicked.
    QCOMPARE(dlg.focusWidget(), search);

    // Opening the other list again clears the search.
    dlg.btnSelectGroupClick(QPoint(250, 100));
    // In the group rows this reopens the same list, which is cleared just the same.
    QVERIFY(search->text().isEmpty());
    QVERIFY(dlg.SelectFilter().isEmpty());
}

void TestPaymentEditor::frequencyPickerByStep_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("names");
    // With no search the list runs by step, shortest first, with Once last.
    QTest::newRow("all, by step, once last")
        << QString()
        << QStringList{u"Weekly"_s,         u"Every 2 weeks"_s, u"Every 4 weeks"_s, u"Monthly"_s, u"Every 2 months"_s,
                       u"Quarterly"_s,      u"Every 4 months"_s, u"Half-yearly"_s,  u"Yearly"_s,  u"Once"_s};
    // A name equal to the search, ignoring case, comes first.
    QTest::newRow("the name typed in full first") << u"yearly"_s << QStringList{u"Yearly"_s, u"Half-yearly"_s};
    // Names beginning with the search come next, ahead of names that only contain it.
    QTest::newRow("names beginning with it next") << u"year"_s << QStringList{u"Yearly"_s, u"Half-yearly"_s};
    // Names that match equally well keep the step order.
    QTest::newRow("then by step") << u"week"_s << QStringList{u"Weekly"_s, u"Every 2 weeks"_s, u"Every 4 weeks"_s};
}

// The frequency picker lists the names alone, by their step, and a search
// puts the best match first.
void TestPaymentEditor::frequencyPickerByStep()
{
    QFETCH(QString, text);
    QFETCH(QStringList, names);
    TfrmPaymentEditForm dlg;
    dlg.show();
    dlg.selectFrequency(QPoint(250, 300));
    if (!text.isEmpty()) {
        QTest::keyClicks(child<QLineEdit>(dlg, u"edtSearch"_s), text);
        dlg.btnSearchClick();
    }
    auto *grid = child<DataGrid>(dlg, u"grdSelect"_s);
    QStringList shown;
    QStringList visible;
    for (int c = 0; c < grid->columnCount(); ++c)
        if (grid->columnVisible(c))
            visible << grid->column(c).fieldName;
    // Without layout keys, only the Frequency column shows.
    QCOMPARE(visible, QStringList{u"Frequency"_s});
    const int column = grid->columnByField(u"Frequency"_s);
    const QFontMetrics metrics(grid->view()->font());
    for (int r = 0; r < grid->view()->model()->rowCount(); ++r) {
        shown << grid->cellText(r, column);
        // Each name fits its column with 8 pixels to spare.
        QVERIFY2(metrics.horizontalAdvance(shown.last()) + 8 <= grid->columnWidth(column), qPrintable(shown.last()));
    }
    QCOMPARE(shown, names);
    // The row double-clicked is the row shown.
    dlg.grdSelectDblClick(0);
    // The first row shown is the first name expected, so the edit must show that name.
    QCOMPARE(child<QLineEdit>(dlg, u"edtDueName"_s)->text(), names.first());
}

void TestPaymentEditor::pickerUsesItsLayoutKeys()
{
    // The customer file lists which columns each list shows, one key per column, under a section
    // built from the table name and the form name; the width file holds widths under the same
    // sections.
    IniFile customer(CustomerIniFile());
    QVERIFY(customer.WriteString(u"xt_tc_groupfrmPaymentEditForm"_s, u"GroupName"_s, QString()));
    QVERIFY(customer.WriteString(u"xt_tc_duefrmPaymentEditForm"_s, u"Frequency"_s, QString()));
    // Listing DueName as well makes both frequency columns visible, as checked below.
    QVERIFY(customer.WriteString(u"xt_tc_duefrmPaymentEditForm"_s, u"DueName"_s, QString()));
    QVERIFY(IniFile(WidthIniFile()).WriteString(u"xt_tc_groupfrmPaymentEditForm"_s, u"GroupName"_s, u"181"_s));

    TfrmPaymentEditForm dlg;
    dlg.show();
    auto *grid = child<DataGrid>(dlg, u"grdSelect"_s);
    auto visible = [grid] {
        QStringList names;
        for (int c = 0; c < grid->columnCount(); ++c)
            if (grid->columnVisible(c))
                names << grid->column(c).fieldName;
        return names;
    };
    dlg.btnSelectGroupClick(QPoint(250, 100));
    QCOMPARE(dlg.SelectTable(), u"xt_tc_group"_s);
    QCOMPARE(visible(), QStringList{u"GroupName"_s});
    // The group width comes from the width file.
    QCOMPARE(grid->columnWidth(grid->columnByField(u"GroupName"_s)), 181);
    dlg.selectFrequency(QPoint(250, 300));
    QCOMPARE(dlg.SelectTable(), u"xt_tc_due"_s);
    QCOMPARE(visible(), (QStringList{u"Frequency"_s, u"DueName"_s}));

    // A width change is stored under the list's own key.
    grid->setColumnWidth(grid->columnByField(u"Frequency"_s), 143);
    // Sends the signal the grid emits after a resize; handling it saves the widths under the
    // current list's section.
    Q_EMIT grid->ChangedColumnsWidth();
    QCOMPARE(IniFile(WidthIniFile()).ReadString(u"xt_tc_duefrmPaymentEditForm"_s, u"Frequency"_s, QString()),
             u"143"_s);
    // The group list's width stays as written.
    QCOMPARE(IniFile(WidthIniFile()).ReadString(u"xt_tc_groupfrmPaymentEditForm"_s, u"GroupName"_s, QString()),
             u"181"_s);
}

void TestPaymentEditor::pickerPlacement_data()
{
    QTest::addColumn<bool>("group");
    QTest::addColumn<QPoint>("mouse");

    // The group panel is centred on the mouse, with its top at the mouse; the frequency panel sits
    // above the mouse by its height plus 10 pixels.
    QTest::newRow("group: centred on the mouse, top at it") << true << QPoint(280, 110);
    QTest::newRow("frequency: above the mouse") << false << QPoint(280, 300);
    // Points near the edges exercise the clamping into the dialog.
    QTest::newRow("group near the right and bottom edges") << true << QPoint(520, 330);
    QTest::newRow("frequency near the left and top edges") << false << QPoint(15, 60);
}

void TestPaymentEditor::pickerPlacement()
{
    QFETCH(bool, group);
    QFETCH(QPoint, mouse);

    TfrmPaymentEditForm dlg;
    dlg.show();
    QWidget *panel = picker(dlg);
    // The size is read before opening, so the expectation relies on opening not resizing the
    // panel.
    const int w = panel->width();
    const int h = panel->height();
    if (group)
        dlg.btnSelectGroupClick(mouse);
    else
        dlg.selectFrequency(mouse);
    // For a group click at x 280, the left edge is 280 minus half the panel's width.
    const QPoint wanted(mouse.x() - w / 2, group ? mouse.y() : mouse.y() - h - 10);
    // Inside the dialog and below its header.
    const int top = child<QWidget>(dlg, u"pelTop"_s)->geometry().bottom() + 1;
    // Clamped so the panel stays inside the dialog and below pelTop.
    const QPoint inside(std::clamp(wanted.x(), 0, dlg.width() - w), std::clamp(wanted.y(), top, dlg.height() - h));
    QVERIFY(panel->isVisible());
    QCOMPARE(panel->pos(), inside);
    QVERIFY(dlg.rect().contains(panel->geometry()));
    QVERIFY(panel->y() >= top);
    // Opening the panel puts focus in its search box.
    QCOMPARE(dlg.focusWidget(), child<QWidget>(dlg, u"edtSearch"_s));
    QCOMPARE(child<QLabel>(dlg, u"lblDblClickHint"_s)->text(), u"Double Click The Grid To Select data"_s);
}

void TestPaymentEditor::pickerChooseAndClose()
{
    TfrmPaymentEditForm dlg;
    dlg.show();
    auto *grid = child<DataGrid>(dlg, u"grdSelect"_s);

    // A real double click on the "Leisure" row.
    dlg.btnSelectGroupClick(QPoint(250, 100));
    const int leisure = rowNamed(dlg, u"GroupName"_s, u"Leisure"_s);
    QVERIFY(leisure >= 0);
    QTableView *view = grid->view();
    const QRect cell = view->visualRect(view->model()->index(leisure, grid->columnByField(u"GroupName"_s)));
    QVERIFY(cell.isValid());
    // Sends a real double click at the cell's centre, through the view's viewport, as the mouse
    // would.
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, cell.center());
    QCOMPARE(child<QLineEdit>(dlg, u"edtGroupName"_s)->text(), u"Leisure"_s);
    // Leisure is group 6 in the seeded book.
    QCOMPARE(dlg.GroupID().toLongLong(), 6);
    QVERIFY(!picker(dlg)->isVisible());

    dlg.selectFrequency(QPoint(250, 300));
    dlg.grdSelectDblClick(rowNamed(dlg, u"Frequency"_s, u"Every 2 weeks"_s));
    QCOMPARE(child<QLineEdit>(dlg, u"edtDueName"_s)->text(), u"Every 2 weeks"_s);
    // Every 2 weeks has id 03.
    QCOMPARE(dlg.FrequencyID().toString(), u"03"_s);
    // The group chosen before stays.
    QCOMPARE(child<QLineEdit>(dlg, u"edtGroupName"_s)->text(), u"Leisure"_s);

    // The close image hides the panel and chooses nothing.
    dlg.selectFrequency(QPoint(250, 300));
    QVERIFY(picker(dlg)->isVisible());
    // The close image is a tool button.
    QTest::mouseClick(child<QToolButton>(dlg, u"imgClose"_s), Qt::LeftButton);
    QVERIFY(!picker(dlg)->isVisible());
    QCOMPARE(child<QLineEdit>(dlg, u"edtDueName"_s)->text(), u"Every 2 weeks"_s);
}

void TestPaymentEditor::emptyPickerChoosesNothing()
{
    MessageRecorder rec;
    TfrmPaymentEditForm dlg;
    dlg.show();
    child<QLineEdit>(dlg, u"edtDescription"_s)->setText(u"Gym"_s);
    pickGroup(dlg, u"Leisure"_s);
    typeAmount(dlg, u"30"_s);
    pickFrequency(dlg, u"Monthly"_s);

    // Runs a search that matches nothing, after Leisure was already chosen.
    dlg.btnSelectGroupClick(QPoint(250, 100));
    child<QLineEdit>(dlg, u"edtSearch"_s)->setText(u"no such group"_s);
    dlg.btnSearchClick();
    QVERIFY(dlg.aqSelect()->IsEmpty());
    // A double click with no row on an empty list hides the panel and clears the earlier group, so
    // the save then asks for a group.
    dlg.grdSelectDblClick(-1);
    QVERIFY(!picker(dlg)->isVisible());
    QVERIFY(child<QLineEdit>(dlg, u"edtGroupName"_s)->text().isEmpty());
    QVERIFY(dlg.GroupID().isNull());

    const int before = itemCount();
    dlg.btnSaveClick();
    QCOMPARE(rec.texts(), QStringList{u"Please select a group !"_s});
    QCOMPARE(itemCount(), before);
}

void TestPaymentEditor::newGroupOnlyWhileGroupsShow()
{
    TfrmPaymentEditForm dlg;
    dlg.show();
    auto *button = child<QPushButton>(dlg, u"btnNewGroup"_s);
    QVERIFY(button);
    QCOMPARE(button->text(), u"New group"_s);
    dlg.btnSelectGroupClick(QPoint(250, 100));
    // The button shows only while the group list is open, and it comes back when that list is
    // reopened.
    QVERIFY(button->isVisible());
    // The panel stays open while it switches to the frequencies.
    dlg.selectFrequency(QPoint(250, 300));
    QVERIFY(picker(dlg)->isVisible());
    QVERIFY(!button->isVisible());
    dlg.btnSelectGroupClick(QPoint(250, 100));
    QVERIFY(button->isVisible());
}

void TestPaymentEditor::newGroupBecomesCurrent()
{
    TfrmPaymentEditForm dlg;
    dlg.show();
    // A search that would hide the new group.
    dlg.btnSelectGroupClick(QPoint(250, 100));
    child<QLineEdit>(dlg, u"edtSearch"_s)->setText(u"Car"_s);
    dlg.btnSearchClick();
    // Only Car is listed, so the new group would be filtered out.
    QCOMPARE(dlg.aqSelect()->RecordCount(), 1);

    const int before = groupCount();
    int mode = -1;
    QWidget *owner = nullptr;
    // Each dialog the editor would run goes to this function, and its return value serves as the
    // dialog's result; any dialog other than the group editor is rejected unanswered.
    dlg.SetDialogRunner([&](QDialog *dialog) {
        auto *editor = qobject_cast<TfrmGroupEditForm *>(dialog);
        if (!editor)
            return int(QDialog::Rejected);
        // The group editor must open in Mode 1, as a new group, with the payment editor as its
        // parent.
        mode = editor->Mode;
        owner = editor->parentWidget();
        editor->show();
        if (!QTest::qWaitForWindowActive(editor))
            qWarning("group editor did not become active");
        QTest::keyClicks(editor->edtGroupName(), u"Travel"_s);
        // Ctrl+S in the group editor saves and closes it, and its result goes back through the
        // runner.
        QTest::keyClick(editor->edtGroupName(), Qt::Key_S, Qt::ControlModifier);
        return editor->result();
    });
    QTest::mouseClick(child<QPushButton>(dlg, u"btnNewGroup"_s), Qt::LeftButton);
    QCOMPARE(mode, 1);
    QCOMPARE(owner, &dlg);
    QCOMPARE(groupCount(), before + 1);

    // The whole list again, with the new group current but not yet chosen.
    QVERIFY(picker(dlg)->isVisible());
    QVERIFY(child<QLineEdit>(dlg, u"edtSearch"_s)->text().isEmpty());
    // The search is cleared, so the whole list shows again, with the new group as the current row.
    QCOMPARE(dlg.aqSelect()->RecordCount(), before + 1);
    QCOMPARE(dlg.aqSelect()->text(u"GroupName"_s), u"Travel"_s);
    QCOMPARE(child<QLabel>(dlg, u"lblRecordCount"_s)->text(), u"record count:"_s + QString::number(before + 1));
    QVERIFY(child<QLineEdit>(dlg, u"edtGroupName"_s)->text().isEmpty());

    // -1 takes the current row, which here is the new group.
    dlg.grdSelectDblClick(-1);
    QCOMPARE(child<QLineEdit>(dlg, u"edtGroupName"_s)->text(), u"Travel"_s);
    // The new group gets an id above the seeded ids used here.
    QVERIFY(dlg.GroupID().toLongLong() > 6);
    QVERIFY(!picker(dlg)->isVisible());
}

void TestPaymentEditor::newGroupCancelAddsNothing()
{
    MessageRecorder rec;
    // Answers Yes to the cancel question that Esc raises in the group editor.
    rec.answer(QMessageBox::Yes);
    TfrmPaymentEditForm dlg;
    dlg.show();
    dlg.btnSelectGroupClick(QPoint(250, 100));
    const int current = rowNamed(dlg, u"GroupName"_s, u"Leisure"_s);
    // Sets a current row so the test can check that it survives the cancelled insert.
    dlg.aqSelect()->setRow(current);

    const int before = groupCount();
    dlg.SetDialogRunner([&](QDialog *dialog) {
        auto *editor = qobject_cast<TfrmGroupEditForm *>(dialog);
        // Any other dialog counts as accepted.
        if (!editor)
            return int(QDialog::Accepted);
        editor->show();
        if (!QTest::qWaitForWindowActive(editor))
            qWarning("group editor did not become active");
        QTest::keyClicks(editor->edtGroupName(), u"Travel"_s);
        QTest::keyClick(editor->edtGroupName(), Qt::Key_Escape);
        return editor->result();
    });
    child<QPushButton>(dlg, u"btnNewGroup"_s)->click();
    QCOMPARE(rec.texts(), QStringList{u"Do you wish to cancel the operation?"_s});
    QCOMPARE(groupCount(), before);
    QVERIFY(picker(dlg)->isVisible());
    QCOMPARE(dlg.aqSelect()->RecordCount(), before);
    // The current row is back on Leisure.
    QCOMPARE(dlg.aqSelect()->row(), current);
    QVERIFY(child<QLineEdit>(dlg, u"edtGroupName"_s)->text().isEmpty());
}

void TestPaymentEditor::dragCaptionMovesPicker()
{
    TfrmPaymentEditForm dlg;
    dlg.show();
    // Opened near the top, which leaves room to drag downward.
    dlg.btnSelectGroupClick(QPoint(260, 60));
    QWidget *panel = picker(dlg);
    QWidget *strip = child<QWidget>(dlg, u"pelSelectCaption"_s);
    const QPoint start = panel->pos();

    // Builds each mouse event from the local point and its global point at the moment of sending,
    // and delivers it to the strip directly.
    auto send = [strip](QEvent::Type type, QPoint local, Qt::MouseButton button, Qt::MouseButtons buttons) {
        QMouseEvent e(type, QPointF(local), QPointF(strip->mapToGlobal(local)), button, buttons, Qt::NoModifier);
        QCoreApplication::sendEvent(strip, &e);
    };
    // Positions are taken as global points: the strip moves with the panel while dragging.
    const QPoint grab(40, 6);
    const QPoint grabGlobal = strip->mapToGlobal(grab);
    send(QEvent::MouseButtonPress, grab, Qt::LeftButton, Qt::LeftButton);
    // Mapped from global again, because the strip has moved with the panel.
    send(QEvent::MouseMove, strip->mapFromGlobal(grabGlobal + QPoint(-30, 25)), Qt::NoButton, Qt::LeftButton);
    QCOMPARE(panel->pos(), start + QPoint(-30, 25));
    // Dragged far away, it stops at the dialog's edge.
    send(QEvent::MouseMove, strip->mapFromGlobal(grabGlobal + QPoint(5000, 5000)), Qt::NoButton, Qt::LeftButton);
    // Clamped at the dialog's bottom-right corner.
    QCOMPARE(panel->pos(), QPoint(dlg.width() - panel->width(), dlg.height() - panel->height()));
    send(QEvent::MouseButtonRelease, strip->mapFromGlobal(grabGlobal), Qt::LeftButton, Qt::NoButton);
    const QPoint dropped = panel->pos();
    // With no button held, a move does nothing.
    send(QEvent::MouseMove, QPoint(1, 1), Qt::NoButton, Qt::NoButton);
    QCOMPARE(panel->pos(), dropped);
}

void TestPaymentEditor::cancelQuestion_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<bool>("yes");

    // Esc, the Close button and the window's close box all ask the same question; only Yes closes.
    QTest::newRow("Esc, No stays") << u"esc"_s << false;
    QTest::newRow("Esc, Yes cancels") << u"esc"_s << true;
    QTest::newRow("Close button, Yes cancels") << u"button"_s << true;
    QTest::newRow("close box, No stays") << u"closebox"_s << false;
    QTest::newRow("close box, Yes cancels") << u"closebox"_s << true;
}

void TestPaymentEditor::cancelQuestion()
{
    QFETCH(QString, how);
    QFETCH(bool, yes);

    const int before = itemCount();
    MessageRecorder rec;
    // Rows without yes set no answer, and then the dialog must stay open, just as after No.
    if (yes)
        rec.answer(QMessageBox::Yes);
    TfrmPaymentEditForm dlg;
    dlg.show();
    QVERIFY(QTest::qWaitForWindowActive(&dlg));
    child<QLineEdit>(dlg, u"edtDescription"_s)->setText(u"Half done"_s);
    pickGroup(dlg, u"Car"_s);
    typeAmount(dlg, u"10"_s);
    pickFrequency(dlg, u"Weekly"_s);

    // Esc goes to the description box, so the dialog must act on it even while an edit has focus;
    // close() sends the same close event as the close box.
    if (how == u"esc"_s)
        QTest::keyClick(child<QLineEdit>(dlg, u"edtDescription"_s), Qt::Key_Escape);
    else if (how == u"button"_s)
        QTest::mouseClick(child<QPushButton>(dlg, u"btnClose"_s), Qt::LeftButton);
    else
        dlg.close();

    QCOMPARE(rec.count(), 1);
    const MessageRequest &m = rec.messages().first();
    QCOMPARE(m.text, u"Do you wish to cancel the operation?"_s);
    QCOMPARE(m.caption, u"Message"_s);
    QCOMPARE(m.icon, QMessageBox::Information);
    QCOMPARE(m.buttons, QMessageBox::Yes | QMessageBox::No);
    // No is the default button, so pressing Enter keeps the work.
    QCOMPARE(m.defaultButton, QMessageBox::No);
    QCOMPARE(dlg.isVisible(), !yes);
    if (yes) {
        QCOMPARE(dlg.result(), int(QDialog::Rejected));
        // Yes cancels the pending insert; No leaves it pending so the item can still be saved.
        QCOMPARE(dlg.aqPayment()->state(), Query::State::Browse);
    } else {
        QCOMPARE(dlg.aqPayment()->state(), Query::State::Insert);
    }
    QCOMPARE(itemCount(), before);
}

void TestPaymentEditor::ctrlSSaves()
{
    const int before = itemCount();
    MessageRecorder rec;
    TfrmPaymentEditForm dlg;
    dlg.show();
    QVERIFY(QTest::qWaitForWindowActive(&dlg));
    child<QLineEdit>(dlg, u"edtDescription"_s)->setText(u"Books"_s);
    pickGroup(dlg, u"Leisure"_s);
    typeAmount(dlg, u"19.9"_s);
    pickFrequency(dlg, u"Once"_s);
    // Ctrl+S works while focus is in the amount box.
    QTest::keyClick(child<QLineEdit>(dlg, u"edtAmount"_s), Qt::Key_S, Qt::ControlModifier);
    QCOMPARE(rec.count(), 0);
    QCOMPARE(dlg.result(), int(QDialog::Accepted));
    QCOMPARE(itemCount(), before + 1);
    // 19.9 is stored as typed, and the item is income, the default.
    QVERIFY(rawRow(lastIncId()).contains(u"'Books'|19.9|'1'|"_s));
}

// A new item from the keyboard alone: Tab and Space reach the pickers, Space
// chooses a row, Ctrl+S saves.
void TestPaymentEditor::keyboardAlone()
{
    const int before = itemCount();
    MessageRecorder rec;
    TfrmPaymentEditForm dlg;
    dlg.show();
    QVERIFY(QTest::qWaitForWindowActive(&dlg));
    auto key = [](Qt::Key k, Qt::KeyboardModifiers modifiers = {}) {
        QTest::keyClick(QApplication::focusWidget(), k, modifiers);
    };
    auto focusName = [] { return QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString(); };
    // A new editor puts focus on the description.
    QCOMPARE(focusName(), u"edtDescription"_s);
    QTest::keyClicks(QApplication::focusWidget(), u"Bus pass"_s);
    key(Qt::Key_Tab);
    // Two Tabs lead to the group button.
    key(Qt::Key_Tab);
    QCOMPARE(focusName(), u"btnSelectGroup"_s);
    key(Qt::Key_Space);
    QVERIFY(picker(dlg)->isVisible());
    QCOMPARE(focusName(), u"edtSearch"_s);
    QTest::keyClicks(QApplication::focusWidget(), u"Car"_s);
    // Return in the search box moves focus to the search button; Space then runs the search and
    // puts focus back in the box.
    key(Qt::Key_Return);
    QCOMPARE(focusName(), u"btnSearch"_s);
    key(Qt::Key_Space);
    QCOMPARE(dlg.aqSelect()->RecordCount(), 1);
    QCOMPARE(focusName(), u"edtSearch"_s);
    // Past the search button, "Custom" and "New group" to the rows.
    for (int i = 0; i < 4; ++i)
        key(Qt::Key_Tab);
    // view is the grid's table view.
    QCOMPARE(focusName(), u"view"_s);
    // Space on the view chooses the current row, closes the panel and returns focus to the group
    // button.
    key(Qt::Key_Space);
    QVERIFY(!picker(dlg)->isVisible());
    QCOMPARE(child<QLineEdit>(dlg, u"edtGroupName"_s)->text(), u"Car"_s);
    QCOMPARE(focusName(), u"btnSelectGroup"_s);

    key(Qt::Key_Tab);
    QCOMPARE(focusName(), u"edtAmount"_s);
    QTest::keyClicks(QApplication::focusWidget(), u"45"_s);
    // Bounded at 20 presses, so a broken tab order fails at the comparison instead of looping.
    for (int i = 0; i < 20 && focusName() != u"SpeedButton2"_s; ++i)
        key(Qt::Key_Tab);
    QCOMPARE(focusName(), u"SpeedButton2"_s);
    key(Qt::Key_Space);
    QVERIFY(picker(dlg)->isVisible());
    // "New group" is not offered for frequencies.
    for (int i = 0; i < 3; ++i)
        key(Qt::Key_Tab);
    QCOMPARE(focusName(), u"view"_s);
    // Down arrows from the first row reach Once, since the rows follow the query order.
    const int once = rowNamed(dlg, u"Frequency"_s, u"Once"_s);
    for (int r = 0; r < once; ++r)
        key(Qt::Key_Down);
    key(Qt::Key_Space);
    QCOMPARE(child<QLineEdit>(dlg, u"edtDueName"_s)->text(), u"Once"_s);

    // Ctrl+S goes to whichever widget has focus after the choice.
    key(Qt::Key_S, Qt::ControlModifier);
    QCOMPARE(rec.count(), 0);
    QCOMPARE(dlg.result(), int(QDialog::Accepted));
    QCOMPARE(itemCount(), before + 1);
    QVERIFY(rawRow(lastIncId()).contains(u"'Bus pass'|45|'1'|"_s));
}

void TestPaymentEditor::failedPostKeepsEveryValue()
{
    // Makes the book refuse inserts into the item table with this message, under the name
    // lock_items.
    AddRefusal(dm->adc, u"lock_items"_s, u"xt_td_Payment"_s, u"insert"_s, u"Items are closed for the audit"_s);
    CurrentAccountID = u"42"_s;
    const int before = itemCount();
    MessageRecorder rec;
    TfrmPaymentEditForm dlg;
    dlg.show();
    QVERIFY(QTest::qWaitForWindowActive(&dlg));
    auto *description = child<QLineEdit>(dlg, u"edtDescription"_s);
    description->setText(u"Storage unit"_s);
    pickGroup(dlg, u"Insurance"_s);
    typeAmount(dlg, u"1234.5678"_s);
    child<QRadioButton>(dlg, u"rbtnExpense"_s)->setChecked(true);
    child<QDateEdit>(dlg, u"dtpBegin"_s)->setDate(QDate(2025, 2, 3));
    child<QDateEdit>(dlg, u"dtpEnd"_s)->setDate(QDate(2026, 1, 31));
    child<QCheckBox>(dlg, u"chkEnd"_s)->setChecked(true);
    pickFrequency(dlg, u"Quarterly"_s);
    // Takes a snapshot of every shown value before the failed save.
    const QStringList typed = shownValues(dlg);

    QTest::keyClick(description, Qt::Key_S, Qt::ControlModifier);
    QCOMPARE(rec.count(), 1);
    // The database's own message reaches the user; it is checked with SaysDatabaseMessage rather
    // than compared whole.
    QVERIFY2(SaysDatabaseMessage(rec.texts().first(), u"Items are closed for the audit"_s), qPrintable(rec.lastText()));
    QVERIFY(dlg.isVisible());
    QVERIFY(dlg.result() != QDialog::Accepted);
    QCOMPARE(shownValues(dlg), typed);
    // The insert stays pending, so the same save can be tried again.
    QCOMPARE(dlg.aqPayment()->state(), Query::State::Insert);
    QCOMPARE(itemCount(), before);

    // The same row goes in once the cause is gone.
    DropRefusal(dm->adc, u"lock_items"_s, u"xt_td_Payment"_s);
    // Sends the same keys again; the recorder's count stays at 1 because this save shows no
    // message.
    QTest::keyClick(description, Qt::Key_S, Qt::ControlModifier);
    QCOMPARE(rec.count(), 1);
    QCOMPARE(dlg.result(), int(QDialog::Accepted));
    QCOMPARE(itemCount(), before + 1);
    // The section from 1 on skips the new IncID; HasEnd is 0 because no End is checked, and the To
    // date is still stored.
    QCOMPARE(rawRow(lastIncId()).section(u'|', 1),
             u"'Storage unit'|1234.5678|'0'|'2025-02-03'|'2026-01-31'|'0'|5|'07'|42"_s);
}

void TestPaymentEditor::chosenRowDeletedMeanwhile_data()
{
    QTest::addColumn<QString>("deleteIt");
    QTest::addColumn<QString>("what");
    // The chosen row is deleted directly in the book after the editor chose it.
    QTest::newRow("group") << u"delete from xt_tc_Group where GroupName = 'Insurance'"_s << u"group"_s;
    QTest::newRow("frequency") << u"delete from xt_tc_Due where FrequencyID = '07'"_s << u"frequency"_s;
}

// Someone else deletes the group or frequency after it was chosen: the save
// is refused naming it, nothing is stored, what was typed stays; with another
// choice it saves.
void TestPaymentEditor::chosenRowDeletedMeanwhile()
{
    QFETCH(QString, deleteIt);
    QFETCH(QString, what);
    const int before = itemCount();
    MessageRecorder rec;
    TfrmPaymentEditForm dlg;
    dlg.Mode = 1;
    dlg.show();
    QVERIFY(QTest::qWaitForWindowActive(&dlg));
    auto *description = child<QLineEdit>(dlg, u"edtDescription"_s);
    description->setText(u"Storage unit"_s);
    pickGroup(dlg, u"Insurance"_s);
    typeAmount(dlg, u"12.5"_s);
    pickFrequency(dlg, u"Quarterly"_s);
    const QStringList typed = shownValues(dlg);
    dm->adc->Execute(deleteIt);

    QTest::keyClick(description, Qt::Key_S, Qt::ControlModifier);
    // The refusal names what is gone, in the text Query::ReferenceGoneText builds.
    QCOMPARE(rec.texts(), QStringList{Query::ReferenceGoneText(what)});
    QVERIFY(dlg.isVisible());
    QCOMPARE(shownValues(dlg), typed);
    QCOMPARE(itemCount(), before);

    // A fresh choice replaces only the deleted reference.
    if (what == u"group"_s)
        pickGroup(dlg, u"Car"_s);
    else
        pickFrequency(dlg, u"Monthly"_s);
    QTest::keyClick(description, Qt::Key_S, Qt::ControlModifier);
    // Still one message, because the second save shows none.
    QCOMPARE(rec.count(), 1);
    QCOMPARE(dlg.result(), int(QDialog::Accepted));
    QCOMPARE(itemCount(), before + 1);
}

void TestPaymentEditor::openFailureCloses_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("breakIt");
    QTest::addColumn<QString>("error");

    // A key with no item ends with this message and closes the editor.
    QTest::newRow("no item with that key")
        << u"999"_s << QString() << u"Either BOF or EOF is True, or the current record has been deleted."_s;
    // The row is already in edit when the second statement fails.
    // An empty error: the book's words for the missing view.
    QTest::newRow("item view missing") << u"3"_s << u"drop view xt_vd_payment"_s << QString();
}

void TestPaymentEditor::openFailureCloses()
{
    QFETCH(QString, key);
    QFETCH(QString, breakIt);
    QFETCH(QString, error);

    // Breaks the book before the editor opens.
    if (!breakIt.isEmpty())
        dm->adc->Execute(breakIt);
    const int before = itemCount();
    MessageRecorder rec;
    TfrmPaymentEditForm dlg;
    dlg.Mode = 0;
    dlg.KeyValue = key;
    dlg.show();
    // The editor closes itself after it is shown, so the check waits on the event loop.
    QTRY_VERIFY(!dlg.isVisible());
    QCOMPARE(dlg.result(), int(QDialog::Rejected));
    QCOMPARE(rec.count(), 1);
    // The missing-view message differs between books, so it is checked with SaysRelationMissing.
    if (error.isEmpty())
        QVERIFY2(SaysRelationMissing(rec.lastText(), u"xt_vd_payment"_s), qPrintable(rec.lastText()));
    else
        QCOMPARE(rec.texts(), QStringList{error});
    // The failed open leaves the query in Browse, not Edit.
    QCOMPARE(dlg.aqPayment()->state(), Query::State::Browse);
    QCOMPARE(itemCount(), before);
}

// QTEST_MAIN creates a QApplication, which the widgets need.
QTEST_MAIN(TestPaymentEditor)
#include "tst_paymenteditor.moc"
