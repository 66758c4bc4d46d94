/*
 * Qt Test suite for the contact list, edit and query forms, run against the sample address book
 * that init opens in a fresh temporary program directory before every test. Helpers read
 * xt_td_Contact directly through dm, so each test can compare what a form shows or saves with what
 * the table actually holds. Tests that open a dialog first install a runner on the list form; the
 * runner's lambda inspects and drives the modal dialog, then copies results into captured locals
 * for checking afterwards. MessageRecorder captures message boxes and hands out queued answers in
 * order, so no box blocks a test.
 */
#include "core/statements/ContactStatements.h"
#include "core/data/Connection.h"
#include "gui/catalogues/ContactEditForm.h"
#include "gui/catalogues/ContactListForm.h"
#include "gui/catalogues/ContactQueryForm.h"
#include "gui/base/DataGrid.h"
#include "core/data/Query.h"
#include "core/data/Tdm.h"
#include "ClauseText.h"
#include "TestSupport.h"
#include "core/values/TextLimit.h"

#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QSqlDriver>
#include <QTabWidget>
#include <QToolButton>
#include <QtTest>

#include <sqlite3.h>

#include <algorithm>
#include <functional>
#include <memory>

using namespace Qt::Literals::StringLiterals;

namespace {

// One row of xt_td_Contact, by its key.
QVariantMap contactRow(qint64 id)
{
    // The key is appended as a number, so the statement needs no quoting; column names come from
    // the query's fields, so the map's keys match the table's column names exactly.
    Query q(dm->adc);
    dm->RunSql(&q, u"select * from xt_td_Contact where ContactID="_s + QString::number(id), 1);
    QVariantMap row;
    // No matching row gives an empty map, and callers' row.value(...).toString() then yields an
    // empty string rather than failing.
    if (q.IsEmpty())
        return row;
    for (int c = 0; c < q.fieldCount(); ++c)
        row.insert(q.field(c).name, q.value(0, c));
    return row;
}

// Keys come back ascending, so last() is the highest key; tests use that to find a row they just
// inserted, because new rows are numbered above the seven sample keys.
QList<qint64> idsInBook()
{
    Query q(dm->adc);
    dm->RunSql(&q, u"select ContactID from xt_td_Contact order by ContactID"_s, 1);
    QList<qint64> ids;
    for (int r = 0; r < q.RecordCount(); ++r)
        ids << q.value(r, 0).toLongLong();
    return ids;
}

// Reads the form's own query rather than the table, and sorts the keys so that grid order does not
// affect comparisons with sampleIds.
QList<qint64> idsInList(const TfrmContactListForm &list)
{
    const Query *q = list.aq_Data();
    QList<qint64> ids;
    for (int r = 0; r < q->RecordCount(); ++r)
        ids << q->value(r, q->fieldIndex(u"ContactID"_s)).toLongLong();
    std::sort(ids.begin(), ids.end());
    return ids;
}

// Zero-based row in the list's query that holds the key, or -1 when the key is not loaded.
int rowOf(const TfrmContactListForm &list, qint64 id)
{
    const Query *q = list.aq_Data();
    for (int r = 0; r < q->RecordCount(); ++r)
        if (q->value(r, q->fieldIndex(u"ContactID"_s)).toLongLong() == id)
            return r;
    return -1;
}

// findChild searches all descendants by object name; a missing edit is logged before null is
// returned, so a renamed widget is named in the test output.
QLineEdit *edit(const QDialog *dialog, const QString &name)
{
    auto *e = dialog->findChild<QLineEdit *>(name);
    if (!e)
        qWarning("no edit %s", qPrintable(name));
    return e;
}

// A missing label yields a placeholder that names it, so a failed QCOMPARE shows which label was
// not found instead of an empty string.
QString shown(const QDialog *dialog, const QString &name)
{
    const auto *label = dialog->findChild<QLabel *>(name);
    return label ? label->text() : u"<missing %1>"_s.arg(name);
}

// Every column of the contact table and the edit that holds it.
const QList<std::pair<QString, QString>> &boundEdits()
{
    // Pairs each edit's object name with its column; 29 entries, built once on first call.
    // everyColumnIsBound types a distinct value into each edit in this order, and the order
    // matters because of the display entry below.
    static const QList<std::pair<QString, QString>> edits = {
        {u"edtFirst"_s, u"first"_s},
        {u"edtMiddle"_s, u"middle"_s},
        {u"edtLast"_s, u"last"_s},
        {u"edtTitle"_s, u"title"_s},
        {u"edtNickName"_s, u"nickName"_s},
        {u"edtEmail"_s, u"E-mail"_s},
        {u"edtRemark"_s, u"remark"_s},
        {u"edtHomeStreetAddr"_s, u"Home_StreetAddr"_s},
        {u"edtHomePhone"_s, u"Home_Phone"_s},
        {u"edtHomeFax"_s, u"Home_Fax"_s},
        {u"edtHomeMobile"_s, u"Home_Mobile"_s},
        {u"edtHomeCity"_s, u"Home_City"_s},
        {u"edtHomeState"_s, u"Home_State"_s},
        {u"edtHomeZipCode"_s, u"Home_ZipCode"_s},
        {u"edtHomeCountry"_s, u"Home_Country"_s},
        {u"edtHomeWebPage"_s, u"Home_WebPage"_s},
        {u"edtBusinessCompany"_s, u"Business_Company"_s},
        {u"edtBusinessJobTitle"_s, u"Business_JobTitle"_s},
        {u"edtBusinessDepartment"_s, u"Business_Department"_s},
        {u"edtBusinessOffice"_s, u"Business_Office"_s},
        {u"edtBusinessPhone"_s, u"Business_Phone"_s},
        {u"edtBusinessFax"_s, u"Business_Fax"_s},
        {u"edtBusinessIPPhone"_s, u"Business_IPPhone"_s},
        {u"edtBusinessCountry"_s, u"Business_Country"_s},
        {u"edtBusinessStreetAddr"_s, u"Business_StreetAddr"_s},
        {u"edtBusinessState"_s, u"Business_State"_s},
        {u"edtBusinessZipCode"_s, u"Business_ZipCode"_s},
        {u"edtBusinessWebPage"_s, u"Business_WebPage"_s},
        // After the name parts, so that it is not computed over.
        {u"edtDisplay"_s, u"display"_s},
    };
    return edits;
}

// Keys of the seven contacts in the sample book, in the order idsInBook and idsInList return them.
const QList<qint64> sampleIds{1, 2, 3, 4, 5, 6, 7};

}

class TestContacts : public QObject
{
    Q_OBJECT

private:
    // Recreated for every test, so each test starts from the untouched sample book whatever
    // earlier tests deleted or added.
    std::unique_ptr<TempProgramDir> m_dir;

private Q_SLOTS:
    void init()
    {
        // The directory is created and checked before the book is opened; a failed QVERIFY aborts
        // the test before its body runs.
        m_dir = std::make_unique<TempProgramDir>();
        QVERIFY(m_dir->isValid());
        QVERIFY(OpenTestBook());
    }

    void cleanup()
    {
        m_dir.reset();
    }

    // Checks the list form's fixed setup, its toolbar, its loaded rows, its status text, and how
    // it behaves on an empty book.
    void listWindow()
    {
        TfrmContactListForm list(nullptr, u"0"_s);
        list.setProperty("Hint", u"0301"_s);
        QCOMPARE(list.objectName(), u"frmContactListForm"_s);
        QCOMPARE(list.windowTitle(), u"Contact List"_s);
        QCOMPARE(list.HeaderTitle(), u"Address Book"_s);
        QCOMPARE(list.HeaderSubtitle(), u"Common contact information"_s);
        QCOMPARE(list.pageControl()->count(), 1);
        QCOMPARE(list.pageControl()->tabText(0), u"List"_s);
        QCOMPARE(list.ViewName, u"xt_vd_Contact"_s);
        QCOMPARE(list.TableName, u"xt_td_Contact"_s);
        QCOMPARE(list.KeyField, u"ContactID"_s);

        QStringList visible;
        // isHidden is used rather than isVisible because the form is never shown, so isVisible
        // would be false for every button; only buttons not explicitly hidden are collected, as
        // "objectName text".
        QLayout *bar = list.findChild<QWidget *>(u"plToolbar"_s)->layout();
        for (int i = 0; i < bar->count(); ++i)
            if (auto *b = qobject_cast<QToolButton *>(bar->itemAt(i)->widget()); b && !b->isHidden())
                visible << b->objectName() + u' ' + b->text();
        QCOMPARE(visible, QStringList({u"SBAdd New(&A)"_s, u"SBEdit Edit(&E)"_s, u"RzToolButton2 Delete(&D)"_s,
                                       u"SBPrint Search(&Q)"_s, u"BtnBullets Custom(&U)"_s,
                                       u"RzToolButton3 Close(&C)"_s}));

        // The view's columns, the Sample's seven contacts.
        QCOMPARE(list.aq_Data()->sql(), u"select * from xt_vd_Contact where 1=1 "_s);
        QVERIFY(list.aq_Data()->fieldIndex(u"ContactID"_s) >= 0);
        // All but the row version.
        QCOMPARE(list.grdData()->columnCount(), list.aq_Data()->fieldCount() - 1);
        QCOMPARE(idsInList(list), sampleIds);
        QCOMPARE(list.StatusText(), u"Record count:7."_s);
        // setRow is zero-based: row 4 is reported as "current record5", so the status counts
        // records from one.
        list.aq_Data()->setRow(4);
        QCOMPARE(list.StatusText(), u" Total 7 records,the current record5"_s);

        // An empty address book: the count says 0 and Edit has no row to open.
        dm->adc->Execute(u"delete from xt_td_Contact"_s);
        list.LoadList();
        QCOMPARE(list.StatusText(), u"Record count:0."_s);
        QCOMPARE(list.grdData()->columnCount(), list.aq_Data()->fieldCount() - 1);
        MessageRecorder messages;
        // Any dialog opening here fails the test: with no rows, Edit must show the "No Data"
        // message instead of opening an editor.
        list.SetDialogRunner([](QDialog *) {
            QTest::qFail("no editor on an empty list", __FILE__, __LINE__);
            return int(QDialog::Rejected);
        });
        list.SBEditClick();
        QCOMPARE(messages.count(), 1);
        QCOMPARE(messages.messages().first().text, u"No Data"_s);
        QCOMPARE(messages.messages().first().caption, u"message"_s);
        QCOMPARE(messages.messages().first().icon, QMessageBox::Information);
    }

    void deleteContacts()
    {
        // Records the statements run on dm->adc so that the exact delete statements can be
        // checked.
        StatementLog log(dm->adc);
        QVERIFY(log.isValid());
        TfrmContactListForm list(nullptr, u"0"_s);
        MessageRecorder messages;

        // With nothing selected, the delete is refused with a message and the table keeps all
        // seven keys.
        list.grdData()->clearSelection();
        list.deleteSelectedRows();
        QCOMPARE(messages.texts(), QStringList{u"Select the record to be deleted"_s});
        QCOMPARE(messages.messages().first().caption, u"message"_s);
        QCOMPARE(idsInBook(), sampleIds);

        messages.clear();
        // The queued Yes answers the delete confirmation that the toolbar button raises.
        messages.answer(QMessageBox::Yes);
        list.grdData()->selectRow(rowOf(list, 2));
        // The second selectRow call passes true, adding key 5 to the selection that already holds
        // key 2.
        list.grdData()->selectRow(rowOf(list, 5), true);
        list.findChild<QToolButton *>(u"RzToolButton2"_s)->click();
        QCOMPARE(messages.texts(), QStringList{u"do you want to delete the record?\r\r"_s});
        QCOMPARE(messages.messages().first().caption, u"message"_s);
        // One delete per selected row, each narrowed by its key after the "1=1" base clause.
        QCOMPARE(log.startingWith(u"delete"_s),
                 QStringList({u"delete from xt_td_Contact where 1=1  and ContactID=2"_s,
                              u"delete from xt_td_Contact where 1=1  and ContactID=5"_s}));
        QCOMPARE(idsInBook(), QList<qint64>({1, 3, 4, 6, 7}));
        QCOMPARE(idsInList(list), QList<qint64>({1, 3, 4, 6, 7}));
    }

    void newContact()
    {
        TfrmContactListForm list(nullptr, u"0"_s);
        MessageRecorder messages;
        int mode = -1;
        QString sql, title, display;
        // Starts true and mode starts at -1, so the later checks fail if the runner never ran.
        bool summaryOffered = true;
        // Names only: the dialog and its widgets are gone once it has run.
        QString page, focus;
        list.SetDialogRunner(runner([&](QDialog *dialog) {
            auto *editor = qobject_cast<TfrmContactEditForm *>(dialog);
            QVERIFY(editor);
            mode = editor->Mode;
            sql = ClauseText({editor->aq_Data()->sql(), editor->aq_Data()->values()});
            title = shown(editor, u"Label1"_s);
            // Tab 0 of the page control is hidden when adding, so the editor opens on TabSheet2
            // with focus in the first-name edit.
            summaryOffered = editor->pgContact()->isTabVisible(0);
            page = editor->pgContact()->currentWidget()->objectName();
            if (QWidget *w = QApplication::focusWidget())
                focus = w->objectName();
            QTest::keyClicks(editor->edtFirst(), u"Ann"_s);
            QTest::keyClicks(editor->edtLast(), u"Lee"_s);
            display = editor->edtDisplay()->text();
            // Ctrl+S saves from within the dialog; no message box may appear.
            QTest::keyClick(editor->edtLast(), Qt::Key_S, Qt::ControlModifier);
        }));
        list.findChild<QToolButton *>(u"SBAdd"_s)->click();
        QCOMPARE(mode, 1);
        // "where 1=2" matches no row, so the editor starts from an empty result set for the new
        // contact.
        QCOMPARE(sql, u"select * from xt_td_Contact where 1=2 "_s);
        QCOMPARE(title, u"Add Contact"_s);
        QVERIFY(!summaryOffered);
        QCOMPARE(page, u"TabSheet2"_s);
        QCOMPARE(focus, u"edtFirst"_s);
        // The display name joins first, middle and last with one blank each: "Ann" + " " + "" + "
        // " + "Lee" gives "Ann  Lee" when the middle name is empty.
        QCOMPARE(display, u"Ann  Lee"_s);
        QCOMPARE(messages.count(), 0);

        // Numbered by the database, and current in the reloaded list.
        const QList<qint64> ids = idsInBook();
        QCOMPARE(ids.size(), 8);
        const qint64 id = ids.last();
        QVERIFY(id > 7);
        const QVariantMap row = contactRow(id);
        QCOMPARE(row.value(u"first"_s).toString(), u"Ann"_s);
        QCOMPARE(row.value(u"last"_s).toString(), u"Lee"_s);
        QCOMPARE(row.value(u"display"_s).toString(), u"Ann  Lee"_s);
        QCOMPARE(list.aq_Data()->RecordCount(), 8);
        QCOMPARE(list.aq_Data()->value(u"ContactID"_s).toLongLong(), id);
        QCOMPARE(list.aq_Data()->text(u"Display"_s), u"Ann  Lee"_s);
    }

    // The display name is recomputed whenever a name part changes, and a display name typed over
    // by hand lasts only until the next change to a name part.
    void displayFollowsTheNameParts()
    {
        MessageRecorder messages;
        TfrmContactEditForm editor;
        editor.Mode = 1;
        editor.show();
        QVERIFY(QTest::qWaitForWindowExposed(&editor));
        QTest::keyClicks(editor.edtMiddle(), u"M"_s);
        // Only the middle name is set, so the empty first and last names leave a blank on each
        // side: " M ".
        QCOMPARE(editor.edtDisplay()->text(), u" M "_s);
        QTest::keyClicks(editor.edtFirst(), u"Ann"_s);
        QTest::keyClicks(editor.edtLast(), u"Lee"_s);
        QCOMPARE(editor.edtDisplay()->text(), u"Ann M Lee"_s);

        // Typed over, the display name stays until a name part changes again.
        editor.edtDisplay()->setText(u"Dr. Lee"_s);
        // A title change does not recompute the display name, so the hand-typed "Dr. Lee" survives
        // it.
        edit(&editor, u"edtTitle"_s)->setText(u"Dr"_s);
        QCOMPARE(editor.edtDisplay()->text(), u"Dr. Lee"_s);
        // Deleting the middle name is a name-part change, so the display is rebuilt as "Ann  Lee"
        // and the hand-typed value is lost.
        QTest::keyClick(editor.edtMiddle(), Qt::Key_Backspace);
        QCOMPARE(editor.edtDisplay()->text(), u"Ann  Lee"_s);
        editor.edtDisplay()->setText(u"Annie"_s);

        // Action1Execute saves directly and accepts the dialog; the later hand-typed "Annie" is
        // what gets stored.
        editor.Action1Execute();
        QCOMPARE(editor.result(), int(QDialog::Accepted));
        const QVariantMap row = contactRow(idsInBook().last());
        QCOMPARE(row.value(u"display"_s).toString(), u"Annie"_s);
        QCOMPARE(row.value(u"middle"_s).toString(), QString());
    }

    // Puts v1 to v29 into the edits in boundEdits order, so an edit bound to the wrong column
    // shows up as a value mismatch after saving.
    void everyColumnIsBound()
    {
        MessageRecorder messages;
        TfrmContactEditForm editor;
        editor.Mode = 1;
        editor.show();
        QVERIFY(QTest::qWaitForWindowExposed(&editor));
        QMap<QString, QString> typed;
        int n = 0;
        for (const auto &[name, column] : boundEdits()) {
            QLineEdit *field = edit(&editor, name);
            QVERIFY(field);
            typed.insert(column, u"v%1"_s.arg(++n));
            field->setText(typed.value(column));
        }
        // Button1 saves; the dialog must accept without any message box.
        editor.findChild<QPushButton *>(u"Button1"_s)->click();
        QCOMPARE(messages.count(), 0);
        QCOMPARE(editor.result(), int(QDialog::Accepted));

        const QVariantMap row = contactRow(idsInBook().last());
        // Every column of the table but the key and the row version has its edit.
        QCOMPARE(row.size(), boundEdits().size() + 2);
        for (auto it = typed.cbegin(); it != typed.cend(); ++it)
            QCOMPARE(row.value(it.key()).toString(), it.value());
    }

    // Opens key 2 by double-clicking its grid row, checks the summary tab and the loaded values,
    // changes two fields, and saves.
    void editContact()
    {
        TfrmContactListForm list(nullptr, u"0"_s);
        const int ben = rowOf(list, 2);
        list.aq_Data()->setRow(ben);
        int mode = -1;
        QString key, sql, title;
        bool summaryCurrent = false;
        QStringList summary, names;
        list.SetDialogRunner(runner([&](QDialog *dialog) {
            // Unchecked cast: the only dialog this runner sees is the one opened by the
            // double-click.
            auto *editor = static_cast<TfrmContactEditForm *>(dialog);
            mode = editor->Mode;
            key = editor->KeyValue;
            sql = ClauseText({editor->aq_Data()->sql(), editor->aq_Data()->values()});
            title = shown(editor, u"Label1"_s);
            summaryCurrent =
                editor->pgContact()->isTabVisible(0) && editor->pgContact()->currentWidget()->objectName() == u"TabSheet1"_s;
            for (const QString &name : {u"txtDisplay"_s, u"txtEmail"_s, u"txtHomePhone"_s, u"txtHomeMobile"_s,
                                        u"txtHomeWebPage"_s, u"txtBusinessPhone"_s, u"txtBusinessFax"_s,
                                        u"txtBusinessJobTitle"_s, u"txtBusinessDepartment"_s, u"txtBusinessOffice"_s,
                                        u"txtBusinessCompany"_s, u"txtBusinessWebPage"_s})
                summary << shown(editor, name);
            for (const QString &name : {u"edtFirst"_s, u"edtMiddle"_s, u"edtLast"_s, u"edtTitle"_s, u"edtDisplay"_s,
                                        u"edtEmail"_s, u"edtRemark"_s})
                names << edit(editor, name)->text();

            edit(editor, u"edtHomeCity"_s)->setText(u"Shelbyville"_s);
            edit(editor, u"edtBusinessOffice"_s)->setText(u"Room 4"_s);
            // The summary follows what is typed.
            QCOMPARE(shown(editor, u"txtBusinessOffice"_s), u"Room 4"_s);
            editor->findChild<QPushButton *>(u"Button1"_s)->click();
        }));
        // The grid's DblClick signal is emitted directly for key 2's row, opening the editor in
        // mode 0 with the key as text.
        Q_EMIT list.grdData()->DblClick(ben);

        QCOMPARE(mode, 0);
        QCOMPARE(key, u"2"_s);
        QCOMPARE(sql, u"select * from xt_td_Contact where ContactID=2"_s);
        QCOMPARE(title, u"Add Contact"_s);
        // On edit, tab 0 is both visible and current, the reverse of the add case in newContact.
        QVERIFY(summaryCurrent);
        // Summary labels in the order queried above; an empty string stands where the sample row
        // has no value for that field.
        QCOMPARE(summary, QStringList({u"Ben Keller"_s, u"ben.keller@example.com"_s, u"0171 2204 118"_s,
                                       u"0151 7719 0034"_s, QString(), u"0171 2290 015"_s, QString(),
                                       u"Assistant"_s, u"Lending"_s, QString(), u"Springfield Public Library"_s,
                                       QString()}));
        // The stored display name, not one made from the parts (that would have two blanks).
        QCOMPARE(names, QStringList({u"Ben"_s, QString(), u"Keller"_s, u"Mr"_s, u"Ben Keller"_s,
                                     u"ben.keller@example.com"_s, u"Part-time at the library"_s}));

        const QVariantMap row = contactRow(2);
        QCOMPARE(row.value(u"Home_City"_s).toString(), u"Shelbyville"_s);
        QCOMPARE(row.value(u"Business_Office"_s).toString(), u"Room 4"_s);
        QCOMPARE(row.value(u"display"_s).toString(), u"Ben Keller"_s);
        QCOMPARE(row.value(u"Business_Company"_s).toString(), u"Springfield Public Library"_s);
        // After the save, the list is reloaded and stays on key 2, which shows the changed city.
        QCOMPARE(list.aq_Data()->value(u"ContactID"_s).toLongLong(), 2);
        QCOMPARE(list.aq_Data()->text(u"Home_City"_s), u"Shelbyville"_s);
    }

    // A contact with no name at all is saved without any message and gets a key above 7.
    void contactWithoutNameIsSaved()
    {
        TfrmContactListForm list(nullptr, u"0"_s);
        MessageRecorder messages;
        list.SetDialogRunner(runner([](QDialog *dialog) {
            // Ctrl+S is sent to the dialog itself rather than to an edit, so the shortcut must
            // work whichever widget has focus.
            QTest::keyClick(dialog, Qt::Key_S, Qt::ControlModifier);
        }));
        list.SBAddClick();
        QCOMPARE(messages.count(), 0);
        const QList<qint64> ids = idsInBook();
        QCOMPARE(ids.size(), 8);
        QVERIFY(ids.last() > 7);
        // The reloaded list matches the table, and its current record is the new row.
        QCOMPARE(idsInList(list), ids);
        QCOMPARE(list.aq_Data()->value(u"ContactID"_s).toLongLong(), ids.last());
    }

    void escapeAsksFirst_data()
    {
        // Mode 1 opens the editor through Add, and mode 0 opens key 4 through Edit.
        QTest::addColumn<int>("mode");
        QTest::newRow("new contact") << 1;
        QTest::newRow("edit contact") << 0;
    }

    void escapeAsksFirst()
    {
        QFETCH(int, mode);
        TfrmContactListForm list(nullptr, u"0"_s);
        list.aq_Data()->setRow(rowOf(list, 4));
        MessageRecorder messages;
        // Answers are used in order: No to the first Escape keeps the editor open, and Yes to the
        // second closes it without saving.
        messages.answer(QMessageBox::No);
        messages.answer(QMessageBox::Yes);
        QStringList kept;
        bool stayed = false;
        list.SetDialogRunner(runner([&](QDialog *dialog) {
            auto *editor = static_cast<TfrmContactEditForm *>(dialog);
            editor->pgContact()->setCurrentWidget(editor->findChild<QWidget *>(u"TabSheet2"_s));
            editor->edtFirst()->setText(u"Ann"_s);
            edit(editor, u"edtHomeCity"_s)->setText(u"Dayton"_s);
            QTest::keyClick(editor->edtFirst(), Qt::Key_Escape);
            // Read after the first Escape, so it shows that the No answer kept the editor and
            // every typed value.
            stayed = editor->isVisible();
            kept = {editor->edtFirst()->text(), editor->edtDisplay()->text(), edit(editor, u"edtHomeCity"_s)->text()};
            QTest::keyClick(editor->edtFirst(), Qt::Key_Escape);
        }));
        if (mode == 1)
            list.SBAddClick();
        else
            list.SBEditClick();
        QCOMPARE(messages.count(), 2);
        for (const MessageRequest &m : messages.messages()) {
            QCOMPARE(m.text, u"Do you wish to cancel the operation?"_s);
            QCOMPARE(m.buttons, QMessageBox::Yes | QMessageBox::No);
            QCOMPARE(m.defaultButton, QMessageBox::No);
        }
        QVERIFY(stayed);
        // The display is recomputed from the name parts in both modes: "Ann" with empty middle and
        // last gives "Ann  ", while with key 4's stored "J." and "Whitaker" it gives "Ann J.
        // Whitaker".
        QCOMPARE(kept, QStringList({u"Ann"_s, mode == 1 ? u"Ann  "_s : u"Ann J. Whitaker"_s, u"Dayton"_s}));
        // The cancelled editor wrote nothing: no new key, and key 4 still has first name Tom and
        // city Springfield.
        QCOMPARE(idsInBook(), sampleIds);
        QCOMPARE(contactRow(4).value(u"first"_s).toString(), u"Tom"_s);
        QCOMPARE(contactRow(4).value(u"Home_City"_s).toString(), u"Springfield"_s);
    }

    void valuesAreHeldToTheColumnLength()
    {
        MessageRecorder messages;
        TfrmContactEditForm editor;
        editor.Mode = 1;
        editor.show();
        QVERIFY(QTest::qWaitForWindowExposed(&editor));
        // setText is cut as well as typing: 60 characters become 50.
        editor.edtFirst()->setText(QString(60, u'f'));
        editor.edtMiddle()->setText(QString(50, u'm'));
        editor.edtLast()->setText(QString(50, u'l'));
        // 23 characters go in and the first 20 are kept, ending before the last "-89".
        edit(&editor, u"edtHomeZipCode"_s)->setText(u"12345-6789-0123-4567-89"_s);
        QCOMPARE(editor.edtFirst()->text(), QString(50, u'f'));
        // 50 + 1 + 50 + 1 + 50 characters made, 150 kept.
        QCOMPARE(editor.edtDisplay()->text(), QString(50, u'f') + u' ' + QString(50, u'm') + u' ' + QString(48, u'l'));
        editor.Action1Execute();
        QCOMPARE(messages.count(), 0);
        const QVariantMap row = contactRow(idsInBook().last());
        QCOMPARE(row.value(u"first"_s).toString(), QString(50, u'f'));
        QCOMPARE(row.value(u"display"_s).toString().size(), 150);
        QCOMPARE(row.value(u"Home_ZipCode"_s).toString(), u"12345-6789-0123-4567"_s);
    }

    // The remark is free text: a 100,000-character paste keeps its first
    // FreeTextLength characters, the emoji at the cut whole, and says so.
    void aLongRemarkIsCutAtAWholeCharacter()
    {
        MessageRecorder messages;
        TfrmContactEditForm editor;
        editor.Mode = 1;
        editor.show();
        QVERIFY(QTest::qWaitForWindowExposed(&editor));
        // The emoji is one character but two UTF-16 code units, so kept.size() is FreeTextLength +
        // 1; the cut must keep both units rather than split the pair.
        const QString kept = QString(FreeTextLength - 1, u'r') + u"\U0001F600"_s;
        QLineEdit *remark = edit(&editor, u"edtRemark"_s);
        // insert stands in for a paste of 100,000 code units in total.
        remark->insert(kept + QString(100000 - kept.size(), u'x'));
        QCOMPARE(remark->text(), kept);
        QVERIFY(remark->toolTip().contains(u"32767 characters"_s));
        editor.Action1Execute();
        QCOMPARE(messages.count(), 0);
        QCOMPARE(contactRow(idsInBook().last()).value(u"remark"_s).toString(), kept);
        // The long remark must not widen the editor beyond the screen's available width.
        QVERIFY(editor.frameGeometry().width() <= editor.screen()->availableGeometry().width());
    }

    void searchClauses_data()
    {
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("middle");
        QTest::addColumn<QString>("last");
        QTest::addColumn<QString>("where");
        QTest::addColumn<QString>("words");

        // Each non-empty part adds one "and [column] like '%value%' escape '\\'" clause, in first,
        // middle, last order; WhereWords joins "Name contains 'value'" pieces with ", ".
        QTest::newRow("first only") << u"an"_s << QString() << QString() << u" and [first] like '%an%' escape '\\'"_s
                                    << u"First contains 'an'"_s;
        QTest::newRow("middle only") << QString() << u"Maria"_s << QString() << u" and [Middle] like '%Maria%' escape '\\'"_s
                                     << u"Middle contains 'Maria'"_s;
        QTest::newRow("first and last") << u"an"_s << QString() << u"lee"_s
                                        << u" and [first] like '%an%' escape '\\' and [Last] like '%lee%' escape '\\'"_s
                                        << u"First contains 'an', Last contains 'lee'"_s;
        QTest::newRow("all three") << u"Anna"_s << u"M"_s << u"Keller"_s
                                   << u" and [first] like '%Anna%' escape '\\' and [Middle] like '%M%' escape '\\' and [Last] like '%Keller%' escape '\\'"_s
                                   << u"First contains 'Anna', Middle contains 'M', Last contains 'Keller'"_s;
        // The quote is doubled inside the SQL literal ("O''Brien") but shown once in the words.
        QTest::newRow("quote doubled") << QString() << QString() << u"O'Brien"_s
                                       << u" and [Last] like '%O''Brien%' escape '\\'"_s << u"Last contains 'O'Brien'"_s;
        // With all three parts empty, both the clause and the words are empty.
        QTest::newRow("all empty") << QString() << QString() << QString() << QString() << QString();
    }

    void searchClauses()
    {
        QFETCH(QString, first);
        QFETCH(QString, middle);
        QFETCH(QString, last);
        QFETCH(QString, where);
        QFETCH(QString, words);
        // The statement helper and the query dialog must produce the same clause, compared as text
        // through ClauseText.
        QCOMPARE(ClauseText(ContactStatements::ContactQueryWhereText(first, middle, last)), where);

        TfrmContactQueryForm dialog;
        dialog.edtFirst()->setText(first);
        dialog.edtMiddle()->setText(middle);
        dialog.edtLast()->setText(last);
        dialog.btnOk()->click();
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QCOMPARE(ClauseText(dialog.WhereText), where);
        QCOMPARE(dialog.WhereWords, words);
    }

    void searchThroughTheList_data()
    {
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("middle");
        QTest::addColumn<QString>("last");
        QTest::addColumn<QList<qint64>>("found");

        // Lower-case "keller" finds keys 1 and 2, since SQLite's LIKE ignores case for ASCII
        // letters.
        QTest::newRow("last, any case") << QString() << QString() << u"keller"_s << QList<qint64>({1, 2});
        QTest::newRow("first and last") << u"an"_s << QString() << u"Kel"_s << QList<qint64>({1});
        QTest::newRow("middle") << QString() << u"J."_s << QString() << QList<qint64>({4});
        QTest::newRow("Chinese last name") << QString() << QString() << u"王"_s << QList<qint64>({6});
        QTest::newRow("quote in the name") << QString() << QString() << u"O'Brien"_s << QList<qint64>({8});
        // Empty parts add no condition, so every row is found: the seven sample keys plus the
        // inserted key 8.
        QTest::newRow("all empty") << QString() << QString() << QString() << sampleIds + QList<qint64>{8};
    }

    void searchThroughTheList()
    {
        QFETCH(QString, first);
        QFETCH(QString, middle);
        QFETCH(QString, last);
        QFETCH(QList<qint64>, found);

        // Inserted before the list is built, so key 8 is in the list and in every search.
        dm->adc->Execute(u"insert into xt_td_Contact (ContactID, first, last, display) "
                         "values (8, 'Sean', 'O''Brien', 'Sean O''Brien')"_s);
        TfrmContactListForm list(nullptr, u"0"_s);
        QStringList texts;
        list.SetDialogRunner(runner([&](QDialog *dialog) {
            auto *query = qobject_cast<TfrmContactQueryForm *>(dialog);
            QVERIFY(query);
            texts = QStringList{query->Label1()->text(), query->Label2()->text(), query->btnOk()->text(),
                                query->btnCancel()->text(), shown(query, u"Label3"_s), shown(query, u"Label4"_s),
                                shown(query, u"Label5"_s)};
            // The query dialog must open with focus in the first-name edit.
            QCOMPARE(QApplication::focusWidget(), query->edtFirst());
            // Key clicks cannot type the Chinese name.
            query->edtFirst()->setText(first);
            query->edtMiddle()->setText(middle);
            query->edtLast()->setText(last);
            // Return in the last-name edit accepts the dialog, just as the OK button does.
            QTest::keyClick(query->edtLast(), Qt::Key_Return);
        }));
        list.findChild<QToolButton *>(u"SBPrint"_s)->click();
        QCOMPARE(texts, QStringList({u"Intruduction"_s, u"Find a contact"_s, u"OK(&Ent)"_s, u"Close(&ESC)"_s,
                                     u"First:"_s, u"Middle:"_s, u"Last:"_s}));
        // The list takes the dialog's clause unchanged, appends its text after "where 1=1 ", and
        // passes its values along with it.
        QCOMPARE(list.WhereText, ContactStatements::ContactQueryWhereText(first, middle, last));
        QCOMPARE(list.aq_Data()->sql(), u"select * from xt_vd_Contact where 1=1 "_s + list.WhereText.text);
        QCOMPARE(list.aq_Data()->values(), list.WhereText.values);
        QCOMPARE(idsInList(list), found);
    }
};

// QTEST_MAIN creates the application and runs every private slot, calling init before and cleanup
// after each test and each data row.
QTEST_MAIN(TestContacts)
#include "tst_contacts.moc"
