/*
 * Exercises the group list window, its edit dialog and its search dialog against the test book's
 * six sample groups. The list form owns a query (aq_Data) and a grid. Tests replace its dialog
 * runner with a callback that drives the editor or query form during the modal call, then check
 * the book, the list's rows, the current row, the selection and the status text. MessageRecorder
 * captures message boxes and hands out queued answers in order, so a test can both script choices
 * and check each prompt's text, caption, buttons and icon. Free helpers read group names either
 * straight from the book or from the list's query.
 */
#include "core/data/Connection.h"
#include "gui/base/DataGrid.h"
#include "gui/payments/GroupEditForm.h"
#include "gui/payments/GroupListForm.h"
#include "gui/payments/GroupQueryForm.h"
#include "core/base/ProgramDir.h"
#include "core/data/Query.h"
#include "core/data/Tdm.h"
#include "TestEngine.h"
#include "TestSupport.h"

#include <QFile>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>
#include <QtTest>

#include <functional>
#include <memory>

using namespace Qt::Literals::StringLiterals;

namespace {

// Reads column 0 of every row a statement returns from the book; by default it lists group names
// by GroupID, which puts groups added by these tests after the samples.
QStringList namesInBook(const QString &sql = u"select GroupName from xt_tc_group order by GroupID"_s)
{
    Query q(dm->adc);
    dm->RunSql(&q, sql, 1);
    QStringList names;
    for (int r = 0; r < q.RecordCount(); ++r)
        names << q.value(r, 0).toString();
    return names;
}

// Reads names from the list form's own query rather than the book, so it shows what the window
// holds after its last load; comparing both sides tells a missed reload from a missed delete.
QStringList namesInList(const TfrmgroupListForm &list)
{
    QStringList names;
    const Query *q = list.aq_Data();
    for (int r = 0; r < q->RecordCount(); ++r)
        names << q->value(r, q->fieldIndex(u"GroupName"_s)).toString();
    return names;
}

// Returns the index of name among the list's rows, or -1 when it is absent; the cast narrows the
// qsizetype from indexOf.
int rowOf(const TfrmgroupListForm &list, const QString &name)
{
    return int(namesInList(list).indexOf(name));
}

}

class TestGroups : public QObject
{
    Q_OBJECT

private:
    // Temporary program directory for the running slot, made in init and released in cleanup.
    std::unique_ptr<TempProgramDir> m_dir;

    // Appends a group straight through a query: the 1=2 condition returns no rows, giving an empty
    // set to append to, and GroupID is left unset.
    static void addGroup(const QString &name)
    {
        Query q(dm->adc);
        dm->RunSql(&q, u"select * from xt_tc_group where 1=2 "_s, 1);
        q.Append();
        q.setValue(u"GroupName"_s, name);
        q.Post();
    }

private Q_SLOTS:
    void init()
    {
        m_dir = std::make_unique<TempProgramDir>();
        QVERIFY(m_dir->isValid());
        QVERIFY(OpenTestBook());
    }

    void cleanup()
    {
        m_dir.reset();
    }

    // Checks the static layout of the group list: captions, toolbar buttons in layout order, the
    // query text, the grid columns and the status line.
    void listWindow()
    {
        TfrmgroupListForm list(nullptr, u"0"_s);
        list.setProperty("Hint", u"0102"_s);
        QCOMPARE(list.objectName(), u"frmgroupListForm"_s);
        QCOMPARE(list.windowTitle(), u"group List"_s);
        QCOMPARE(list.findChild<QLabel *>(u"Label3"_s)->text(), u"Group list"_s);
        QCOMPARE(list.findChild<QLabel *>(u"Label1"_s)->text(), u"Grouped and filtered for categorization"_s);
        auto *pages = list.findChild<QTabWidget *>(u"RzPageControl1"_s);
        QCOMPARE(pages->count(), 1);
        QCOMPARE(pages->tabText(0), u"List"_s);

        // Captions and hints are collected for every toolbar button, but shown only for visible
        // ones; Custom and Help are present but hidden.
        QStringList captions, hints, shown;
        QLayout *bar = list.findChild<QWidget *>(u"plToolbar"_s)->layout();
        for (int i = 0; i < bar->count(); ++i)
            if (auto *b = qobject_cast<QToolButton *>(bar->itemAt(i)->widget())) {
                captions << b->text();
                hints << b->toolTip();
                if (!b->isHidden())
                    shown << b->text();
            }
        QCOMPARE(captions, QStringList({u"New(&A)"_s, u"Edit(&E)"_s, u"Delete(&D)"_s, u"Search(&Q)"_s,
                                        u"Custom(&U)"_s, u"Help(&F)"_s, u"Close(&C)"_s}));
        QCOMPARE(hints, QStringList({u"Alt+A"_s, u"Alt+E"_s, u"Alt+D"_s, u"Alt+Q"_s, u"Alt+U"_s, u"Alt+F"_s,
                                     u"Alt+C"_s}));
        QCOMPARE(shown, QStringList({u"New(&A)"_s, u"Edit(&E)"_s, u"Delete(&D)"_s, u"Search(&Q)"_s,
                                     u"Close(&C)"_s}));

        // The base query ends in 'where 1=1 ', so a filter starting with ' and ' can be appended
        // as is.
        QCOMPARE(list.aq_Data()->sql(), u"select * from xt_tc_group where 1=1 "_s);
        QCOMPARE(list.grdData()->columnCount(), 2);
        QCOMPARE(list.grdData()->column(0).fieldName, u"GroupID"_s);
        QCOMPARE(list.grdData()->column(1).fieldName, u"GroupName"_s);
        QVERIFY(list.grdData()->multiSelect());
        // Before the current row is moved the status reads the count; after setRow(2) it names the
        // record 1-based, so row 2 shows as record3.
        QCOMPARE(list.StatusText(), u"Record count:6."_s);
        list.aq_Data()->setRow(2);
        QCOMPARE(list.StatusText(), u" Total 6 records,the current record3"_s);

        // Widths are filed under the table name and the window's name.
        Q_EMIT list.grdData()->ChangedColumnsWidth();
        // The section name is the table name followed by the window's object name: xt_tc_group
        // plus frmgroupListForm.
        QFile widths(ProgramDir() + u"ini/Width.ini"_s);
        QVERIFY(widths.open(QIODevice::ReadOnly));
        QVERIFY(widths.readAll().contains("[xt_tc_groupfrmgroupListForm]"));
    }

    // The Close button (RzToolButton3) must delete a list window made on the heap; QPointer turns
    // null on deletion, and QTRY_VERIFY polls because the deletion may run through the event loop.
    void closeFreesTheWindow()
    {
        QPointer<TfrmgroupListForm> list = new TfrmgroupListForm(nullptr, u"0"_s);
        list->show();
        list->findChild<QToolButton *>(u"RzToolButton3"_s)->click();
        QTRY_VERIFY(list.isNull());
    }

    // selected names the rows to mark, answer is the reply to the delete question and occupied is
    // how many of the selected groups are in use; the other columns describe the list after the
    // delete.
    void deleteKeepsGroupsInUse_data()
    {
        QTest::addColumn<QStringList>("selected");
        QTest::addColumn<int>("answer");
        QTest::addColumn<int>("occupied");
        QTest::addColumn<QStringList>("remaining");
        QTest::addColumn<int>("currentAfter");
        QTest::addColumn<QList<int>>("selectionAfter");

        const QStringList sample{u"Household"_s, u"Salary"_s, u"Business"_s, u"Car"_s, u"Insurance"_s, u"Leisure"_s};
        // Household is in use and stays, Spare is deleted, and the current row ends on Unused at
        // index 6, which is also the only selected row.
        QTest::newRow("one in use, one free")
            << QStringList({u"Household"_s, u"Spare"_s}) << int(QMessageBox::Yes) << 1
            << sample + QStringList({u"Unused"_s}) << 6 << QList<int>({6});
        // Car and Insurance stay, Spare and Unused go, and the list falls back to row 0.
        QTest::newRow("two in use, two free; old row gone")
            << QStringList({u"Car"_s, u"Spare"_s, u"Insurance"_s, u"Unused"_s}) << int(QMessageBox::Yes) << 2
            << sample << 0 << QList<int>({0});
        // Answering No leaves every row, and the selection of Spare and Unused stays at rows 6 and
        // 7.
        QTest::newRow("answer No deletes nothing")
            << QStringList({u"Spare"_s, u"Unused"_s}) << int(QMessageBox::No) << 0
            << sample + QStringList({u"Spare"_s, u"Unused"_s}) << 7 << QList<int>({6, 7});
    }

    void deleteKeepsGroupsInUse()
    {
        QFETCH(QStringList, selected);
        QFETCH(int, answer);
        QFETCH(int, occupied);
        QFETCH(QStringList, remaining);
        QFETCH(int, currentAfter);
        QFETCH(QList<int>, selectionAfter);

        // The two extra groups have no items, so they can be deleted; the sample groups named in
        // the rows are in use.
        addGroup(u"Spare"_s);
        addGroup(u"Unused"_s);
        TfrmgroupListForm list(nullptr, u"0"_s);
        list.setProperty("Hint", u"0102"_s);
        bool first = true;
        // selectRow's second argument is false only for the first name, so the selection is
        // started fresh and then extended.
        for (const QString &name : std::as_const(selected)) {
            list.grdData()->selectRow(rowOf(list, name), !first);
            first = false;
        }
        QCOMPARE(list.grdData()->selectedRows().size(), selected.size());

        MessageRecorder messages;
        messages.answer(QMessageBox::StandardButton(answer));
        // RzToolButton2 runs the delete.
        list.findChild<QToolButton *>(u"RzToolButton2"_s)->click();

        // The first message is the Yes/No question; each selected group that is in use adds one
        // more message after it, hence 1 + occupied.
        QVERIFY(messages.count() >= 1);
        const MessageRequest question = messages.messages().first();
        QCOMPARE(question.text, u"do you want to delete the record?\r\r"_s);
        QCOMPARE(question.caption, u"message"_s);
        QCOMPARE(question.buttons, QMessageBox::Yes | QMessageBox::No);
        QCOMPARE(question.defaultButton, QMessageBox::Yes);
        QCOMPARE(messages.count(), 1 + occupied);
        for (int i = 1; i < messages.count(); ++i) {
            QCOMPARE(messages.messages().at(i).text, u"To remove the group is occupied!"_s);
            QCOMPARE(messages.messages().at(i).caption, u"Message"_s);
        }
        // Book and list are both compared, so a delete that skipped the reload would show.
        QCOMPARE(namesInBook(), remaining);
        QCOMPARE(namesInList(list), remaining);
        QCOMPARE(list.aq_Data()->row(), currentAfter);
        QCOMPARE(list.grdData()->selectedRows(), selectionAfter);
    }

    // Delete with nothing selected warns and removes nothing; on an empty list it shows no message
    // at all.
    void deleteGuards()
    {
        TfrmgroupListForm list(nullptr, u"0"_s);
        MessageRecorder messages;
        list.grdData()->clearSelection();
        list.deleteSelectedRows();
        QCOMPARE(messages.texts(), QStringList({u"Select the record to be deleted"_s}));
        QCOMPARE(messages.messages().first().caption, u"message"_s);
        QCOMPARE(namesInBook().size(), 6);

        messages.clear();
        // A clause of 1=0 with no bound values empties the list once LoadList runs.
        list.WhereText = {u" and 1=0"_s, {}};
        list.LoadList();
        QCOMPARE(list.StatusText(), u"Record count:0."_s);
        list.deleteSelectedRows();
        QCOMPARE(messages.count(), 0);
    }

    // Adds a new group through SBAdd: the runner callback works the editor during the modal call,
    // first saving with an empty name and then with Travel.
    void newGroup()
    {
        TfrmgroupListForm list(nullptr, u"0"_s);
        MessageRecorder messages;
        int mode = -1;
        QString sql, caption, line;
        bool stayedOpen = false;
        // runner wraps the callback as the list's dialog runner, so it is called with each dialog
        // the list opens; what it records is checked after the click returns.
        list.SetDialogRunner(runner([&](QDialog *dialog) {
            auto *editor = qobject_cast<TfrmGroupEditForm *>(dialog);
            QVERIFY(editor);
            mode = editor->Mode;
            sql = editor->aq_Data()->sql();
            caption = editor->findChild<QLabel *>(u"lblCaption"_s)->text();
            line = editor->findChild<QLabel *>(u"lblSubCaption"_s)->text();
            // The name field has focus as soon as the editor opens.
            QCOMPARE(QApplication::focusWidget(), editor->edtGroupName());
            // Ctrl+S with an empty name is refused: the editor stays visible with result 0 and a
            // message is recorded.
            QTest::keyClick(editor->edtGroupName(), Qt::Key_S, Qt::ControlModifier);
            stayedOpen = editor->isVisible() && editor->result() == 0;
            QTest::keyClicks(editor->edtGroupName(), u"Travel"_s);
            QTest::keyClick(editor->edtGroupName(), Qt::Key_S, Qt::ControlModifier);
        }));
        list.findChild<QToolButton *>(u"SBAdd"_s)->click();
        // Mode 1 is the new-group mode, and the editor's query selects no rows (1=2) to append to.
        QCOMPARE(mode, 1);
        QCOMPARE(sql, u"select * from xt_tc_group where 1=2 "_s);
        QCOMPARE(caption, u"New group"_s);
        QCOMPARE(line, u"Add or edit a group"_s);
        QVERIFY(stayedOpen);
        QCOMPARE(messages.texts(), QStringList({u"Please enter group name!"_s}));
        QCOMPARE(messages.messages().first().caption, u"Message"_s);

        // After saving, the list reloads with 7 rows and sits on the new row at index 6, shown as
        // record7; the book gave the new group an id above the six samples.
        QCOMPARE(namesInBook().last(), u"Travel"_s);
        QCOMPARE(list.aq_Data()->RecordCount(), 7);
        QCOMPARE(list.aq_Data()->row(), 6);
        QCOMPARE(list.aq_Data()->text(u"GroupName"_s), u"Travel"_s);
        QVERIFY(list.aq_Data()->value(u"GroupID"_s).toInt() > 6);
        QCOMPARE(list.StatusText(), u" Total 7 records,the current record7"_s);
    }

    // A name of spaces only counts as blank: Action1Execute is refused with the same message as
    // Ctrl+S, then Action2Execute asks to cancel, and the queued answers Ok and Yes are used in
    // that order.
    void blankNameIsRefused()
    {
        TfrmgroupListForm list(nullptr, u"0"_s);
        MessageRecorder messages;
        messages.answer(QMessageBox::Ok);
        messages.answer(QMessageBox::Yes);
        list.SetDialogRunner(runner([](QDialog *dialog) {
            auto *editor = static_cast<TfrmGroupEditForm *>(dialog);
            editor->edtGroupName()->setText(u"   "_s);
            editor->Action1Execute();
            editor->Action2Execute();
        }));
        list.SBAddClick();
        QCOMPARE(messages.texts(),
                 QStringList({u"Please enter group name!"_s, u"Do you wish to cancel the operation?"_s}));
        // No group was added.
        QCOMPARE(namesInBook().size(), 6);
    }

    void escapeAsksFirst_data()
    {
        QTest::addColumn<int>("mode");
        QTest::newRow("new group") << 1;
        QTest::newRow("edit group") << 0;
    }

    // Escape on the editor asks before cancelling, for a new group and an edited one alike: the
    // first answer, No, keeps the editor and its text, and the second answer, Yes, closes it.
    void escapeAsksFirst()
    {
        QFETCH(int, mode);
        TfrmgroupListForm list(nullptr, u"0"_s);
        // Car is at row 3 of the sample order, the row an edit opens and the row checked at the
        // end.
        list.aq_Data()->setRow(rowOf(list, u"Car"_s));
        MessageRecorder messages;
        messages.answer(QMessageBox::No);
        messages.answer(QMessageBox::Yes);
        bool stayedWithText = false;
        list.SetDialogRunner(runner([&](QDialog *dialog) {
            auto *editor = static_cast<TfrmGroupEditForm *>(dialog);
            editor->edtGroupName()->setText(u"Boat"_s);
            QTest::keyClick(editor->edtGroupName(), Qt::Key_Escape);
            stayedWithText = editor->isVisible() && editor->edtGroupName()->text() == u"Boat"_s;
            QTest::keyClick(editor->edtGroupName(), Qt::Key_Escape);
        }));
        if (mode == 1)
            list.SBAddClick();
        else
            list.SBEditClick();
        QCOMPARE(messages.count(), 2);
        for (const MessageRequest &m : messages.messages()) {
            QCOMPARE(m.text, u"Do you wish to cancel the operation?"_s);
            QCOMPARE(m.caption, u"Message"_s);
            QCOMPARE(m.buttons, QMessageBox::Yes | QMessageBox::No);
            // Both questions default to No.
            QCOMPARE(m.defaultButton, QMessageBox::No);
        }
        QVERIFY(stayedWithText);
        QCOMPARE(namesInBook(),
                 QStringList({u"Household"_s, u"Salary"_s, u"Business"_s, u"Car"_s, u"Insurance"_s, u"Leisure"_s}));
        // Cancelled: the list is not reloaded and stays on its row.
        QCOMPARE(list.aq_Data()->row(), 3);
    }

    // Double-clicking a grid row opens the editor in Mode 0 with that row's id as KeyValue;
    // Button1 saves the new name.
    void editGroup()
    {
        TfrmgroupListForm list(nullptr, u"0"_s);
        const int car = rowOf(list, u"Car"_s);
        list.aq_Data()->setRow(car);
        const QString id = list.aq_Data()->text(u"groupID"_s);
        int mode = -1;
        QString key, shown, sql;
        QVariantList bound;
        list.SetDialogRunner(runner([&](QDialog *dialog) {
            auto *editor = static_cast<TfrmGroupEditForm *>(dialog);
            mode = editor->Mode;
            key = editor->KeyValue;
            shown = editor->edtGroupName()->text();
            sql = editor->aq_Data()->sql();
            bound = editor->aq_Data()->values();
            editor->edtGroupName()->setText(u"Vehicle"_s);
            editor->findChild<QPushButton *>(u"Button1"_s)->click();
        }));
        // DblClick is emitted directly with Car's row; the signal carries the row number.
        Q_EMIT list.grdData()->DblClick(car);
        QCOMPARE(mode, 0);
        QCOMPARE(key, id);
        QCOMPARE(shown, u"Car"_s);
        // The key reaches the editor's statement only as a bound ? value, converted to a number:
        // id '4' binds 4.
        QCOMPARE(sql, u"select * from xt_tc_group where groupID=?"_s);
        QCOMPARE(bound, QVariantList{id.toLongLong()});
        // Reloaded and back on the edited group.
        QCOMPARE(list.aq_Data()->row(), car);
        QCOMPARE(list.aq_Data()->text(u"GroupName"_s), u"Vehicle"_s);
        // The status is 1-based, so Car at row 3 reads record4.
        QCOMPARE(list.StatusText(), u" Total 6 records,the current record"_s + QString::number(car + 1));
        // Items see the new name through the view.
        const QStringList viewNames =
            namesInBook(u"select distinct GroupName from xt_vd_Payment where GroupID="_s + id);
        QCOMPARE(viewNames, QStringList({u"Vehicle"_s}));
    }

    // Edit on an empty list opens no editor and shows an information box saying No Data.
    void editOnEmptyListSaysNoData()
    {
        TfrmgroupListForm list(nullptr, u"0"_s);
        list.WhereText = {u" and 1=0"_s, {}};
        list.LoadList();
        bool opened = false;
        // A plain lambda returning Rejected serves as the runner and records only whether any
        // dialog was opened.
        list.SetDialogRunner([&](QDialog *) {
            opened = true;
            return int(QDialog::Rejected);
        });
        MessageRecorder messages;
        list.findChild<QToolButton *>(u"SBEdit"_s)->click();
        QVERIFY(!opened);
        QCOMPARE(messages.texts(), QStringList({u"No Data"_s}));
        QCOMPARE(messages.messages().first().caption, u"message"_s);
        QCOMPARE(messages.messages().first().icon, QMessageBox::Information);
    }

    // SBPrint opens the group query form, not a print; the runner reads the typed text and the
    // cancel flag by reference, so changing them between clicks steers each later search.
    void search()
    {
        addGroup(u"O'Neil's fund"_s);
        TfrmgroupListForm list(nullptr, u"0"_s);
        QString typed;
        bool cancel = false;
        QStringList headings;
        list.SetDialogRunner(runner([&](QDialog *dialog) {
            auto *query = qobject_cast<TfrmGroupQueryForm *>(dialog);
            QVERIFY(query);
            // Collects the query form's labels and button captions for the comparison below.
            headings = QStringList{query->Label1()->text(), query->Label2()->text(), query->btnOk()->text(),
                                   query->btnCancel()->text()};
            query->edtGroupName()->setFocus();
            QTest::keyClicks(query->edtGroupName(), typed);
            QTest::keyClick(query->edtGroupName(), cancel ? Qt::Key_Escape : Qt::Key_Return);
        }));

        typed = u"O'Neil"_s;
        list.findChild<QToolButton *>(u"SBPrint"_s)->click();
        QCOMPARE(headings, QStringList({u"Intruduction"_s, u"Search group"_s, u"OK(&Ent)"_s, u"Close(&ESC)"_s}));
        // The quote in O'Neil stays inside the bound pattern, and the clause keeps an ILIKE form
        // with tm_fold collation next to the like form.
        const SqlClause oNeil{u" and groupName like ? escape '\\'"_s, {u"%O'Neil%"_s},
                              u" and groupName ILIKE ? collate tm_fold escape '\\'"_s};
        QCOMPARE(list.WhereText, oNeil);
        // The base text ends with a space and the clause starts with one, so the statement holds
        // two spaces before 'and'.
        QCOMPARE(list.aq_Data()->sql(), u"select * from xt_tc_group where 1=1  and groupName like ? escape '\\'"_s);
        QCOMPARE(namesInList(list), QStringList({u"O'Neil's fund"_s}));
        QCOMPARE(list.StatusText(), u"Record count:1."_s);

        // Escape leaves the previous filter and its rows in place.
        cancel = true;
        typed = u"Car"_s;
        list.SBPrintClick();
        QCOMPARE(list.WhereText, oNeil);
        QCOMPARE(namesInList(list), QStringList({u"O'Neil's fund"_s}));

        // An empty search clears the filter and shows all seven groups: the six samples plus
        // O'Neil's fund.
        cancel = false;
        typed.clear();
        list.SBPrintClick();
        QVERIFY(list.WhereText.isEmpty());
        QCOMPARE(namesInList(list).size(), 7);
        QCOMPARE(list.StatusText(), u"Record count:7."_s);
    }

    void editorOpenFailureCloses_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("breakIt");
        QTest::addColumn<QString>("error");

        // An empty error: the book's words for the missing table.
        QTest::newRow("group table renamed away") << 1 << QString()
                                                  << u"alter table xt_tc_group rename to xt_tc_group_old"_s
                                                  << QString();
        // A key is a value, never a piece of the statement.
        QTest::newRow("key with SQL in it names no row")
            << 0 << u"4 or 1=1"_s << QString() << u"Either BOF or EOF is True, or the current record has been deleted."_s;
    }

    // The editor is opened without a list; with a table it cannot read, or a key that names no
    // row, it shows one Critical message and closes itself as Rejected.
    void editorOpenFailureCloses()
    {
        QFETCH(int, mode);
        QFETCH(QString, key);
        QFETCH(QString, breakIt);
        QFETCH(QString, error);

        // Only rows that give a statement break the book first.
        if (!breakIt.isEmpty())
            dm->adc->Execute(breakIt);
        MessageRecorder messages;
        TfrmGroupEditForm editor;
        editor.Mode = mode;
        editor.KeyValue = key;
        editor.show();
        // The editor hides itself after the failure, so the test polls for it.
        QTRY_VERIFY(!editor.isVisible());
        QCOMPARE(editor.result(), int(QDialog::Rejected));
        QCOMPARE(messages.count(), 1);
        // An empty expected error stands for the database's own wording about the missing table,
        // which is checked by SaysRelationMissing instead of exact text.
        if (error.isEmpty())
            QVERIFY2(SaysRelationMissing(messages.texts().first(), u"xt_tc_group"_s), qPrintable(messages.texts().first()));
        else
            QCOMPARE(messages.texts(), QStringList{error});
        QCOMPARE(messages.messages().first().icon, QMessageBox::Critical);
    }

    // A save the database refuses leaves the editor open with the typed name and the query still
    // inserting, so the same row can be posted again once the refusal is lifted.
    void editorFailedPostKeepsTheName()
    {
        // AddRefusal makes the book refuse inserts into xt_tc_group with the given text;
        // DropRefusal below lifts it.
        AddRefusal(dm->adc, u"lock_groups"_s, u"xt_tc_group"_s, u"insert"_s, u"Groups are closed for the audit"_s);
        MessageRecorder messages;
        TfrmGroupEditForm editor;
        editor.show();
        QVERIFY(QTest::qWaitForWindowActive(&editor));
        QTest::keyClicks(editor.edtGroupName(), u"Travel"_s);
        QTest::keyClick(editor.edtGroupName(), Qt::Key_S, Qt::ControlModifier);
        QCOMPARE(messages.count(), 1);
        QVERIFY2(SaysDatabaseMessage(messages.texts().first(), u"Groups are closed for the audit"_s),
                 qPrintable(messages.texts().first()));
        QVERIFY(editor.isVisible());
        QVERIFY(editor.result() != QDialog::Accepted);
        QCOMPARE(editor.edtGroupName()->text(), u"Travel"_s);
        // The query is still in Insert state: the failed post did not cancel the new row.
        QCOMPARE(editor.aq_Data()->state(), Query::State::Insert);
        QCOMPARE(namesInBook().size(), 6);

        DropRefusal(dm->adc, u"lock_groups"_s, u"xt_tc_group"_s);
        // Button1 retries the post: no new message appears, the form is accepted and closed, and
        // the book now has Travel as its seventh group.
        editor.findChild<QPushButton *>(u"Button1"_s)->click();
        QCOMPARE(messages.count(), 1);
        QCOMPARE(editor.result(), int(QDialog::Accepted));
        QVERIFY(!editor.isVisible());
        QCOMPARE(namesInBook().size(), 7);
        QCOMPARE(namesInBook().last(), u"Travel"_s);
    }

    void editorCloseBoxAsks_data()
    {
        QTest::addColumn<bool>("yes");
        QTest::newRow("No stays") << false;
        QTest::newRow("Yes cancels") << true;
    }

    // Closing by the window's close box asks whether to cancel, and close() returns whether the
    // editor actually closed.
    void editorCloseBoxAsks()
    {
        QFETCH(bool, yes);
        const QStringList before = namesInBook();
        MessageRecorder messages;
        messages.answer(yes ? QMessageBox::Yes : QMessageBox::No);
        TfrmGroupEditForm editor;
        editor.Mode = 0;
        // Key 4 is Car in the sample book.
        editor.KeyValue = u"4"_s;
        editor.show();
        QCOMPARE(editor.edtGroupName()->text(), u"Car"_s);
        editor.edtGroupName()->setText(u"Boat"_s);
        QCOMPARE(editor.close(), yes);
        QCOMPARE(messages.texts(), QStringList{u"Do you wish to cancel the operation?"_s});
        QCOMPARE(messages.messages().first().buttons, QMessageBox::Yes | QMessageBox::No);
        QCOMPARE(messages.messages().first().defaultButton, QMessageBox::No);
        QCOMPARE(editor.isVisible(), !yes);
        // Yes cancels the edit back to Browse and rejects; No leaves the query in Edit with Boat
        // still typed. The book is unchanged either way.
        QCOMPARE(editor.aq_Data()->state(), yes ? Query::State::Browse : Query::State::Edit);
        if (yes)
            QCOMPARE(editor.result(), int(QDialog::Rejected));
        else
            QCOMPARE(editor.edtGroupName()->text(), u"Boat"_s);
        QCOMPARE(namesInBook(), before);
    }

    // The 50-character limit counts characters, not UTF-16 units: the emoji takes two QChars but
    // counts as one.
    void groupNameIsHeldToItsLengthInCharacters()
    {
        const QString emoji = u"\U0001F600"_s;
        TfrmGroupEditForm editor;
        editor.Mode = 1;
        editor.show();
        QVERIFY(QTest::qWaitForWindowExposed(&editor));
        QLineEdit *name = editor.edtGroupName();

        // The 50th character may be one outside the basic plane: it stays whole.
        name->setText(QString(49, u'a') + emoji);
        // 49 a's plus the emoji make 50 characters, or 51 UTF-16 units, and are kept whole with no
        // warning.
        QCOMPARE(name->text(), QString(49, u'a') + emoji);
        QVERIFY(name->toolTip().isEmpty());

        // Longer text is cut at the 50th character, and the field says so.
        name->setText(QString(49, u'b') + emoji + u"tail"_s);
        // The tail is removed after the emoji, so no half of the emoji is left behind.
        QCOMPARE(name->text(), QString(49, u'b') + emoji);
        QVERIFY(name->toolTip().contains(u"50 characters"_s));

        MessageRecorder messages;
        // Saving stores the cut name; in UTF-8 that is 49 one-byte letters plus 4 bytes for the
        // emoji, 53 bytes in all.
        editor.Action1Execute();
        QCOMPARE(namesInBook().last(), QString(49, u'b') + emoji);
        QCOMPARE(namesInBook().last().toUtf8().size(), 49 + 4);
    }
};

// QTEST_MAIN supplies main; the moc include is needed because the Q_OBJECT class is declared in
// this file.
QTEST_MAIN(TestGroups)
#include "tst_groups.moc"
