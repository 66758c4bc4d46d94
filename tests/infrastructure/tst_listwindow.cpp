/*
 * Tests the list-window family through TfrmgroupListForm and TfrmPaymentListForm over a test book
 * set up afresh for each test: init makes a temporary program folder, opens the book and adds two
 * groups no item uses; cleanup drops the folder. Each test drives a window the way a user would,
 * selecting grid rows, pressing keys and clicking toolbar buttons. Modal parts are replaced by
 * hooks: SetMessageHook records each message box and answers Yes, and SetDialogRunner stands in
 * for the edit and search dialogs. Outcomes are compared as keysInList snapshots, the key of each
 * row in display order, taken before and after an action.
 */
#include "gui/shell/ChildWindows.h"
#include "core/data/Connection.h"
#include "gui/base/DataGrid.h"
#include "gui/base/EditForm.h"
#include "gui/payments/GroupEditForm.h"
#include "gui/payments/GroupListForm.h"
#include "gui/shell/MainForm.h"
#include "gui/payments/PaymentListForm.h"
#include "core/data/Query.h"
#include "core/data/RowVersion.h"
#include "gui/base/QueryForm.h"
#include "core/data/Tdm.h"
#include "TestEngine.h"
#include "TestSupport.h"
#include "TwoPeople.h"

#include <QAction>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QScrollBar>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>
#include <QLayout>
#include <QtTest>

#include <functional>
#include <memory>

using namespace Qt::Literals::StringLiterals;

namespace {

using MakeWindow = std::function<TListWindow *()>;

// Reads the KeyField column of the window's query row by row, as text, so a list's contents before
// and after an action compare as simple string lists.
QStringList keysInList(const TListWindow &list)
{
    QStringList keys;
    const Query *q = list.aq_Data();
    for (int r = 0; r < q->RecordCount(); ++r)
        keys << q->value(r, q->fieldIndex(list.KeyField)).toString();
    return keys;
}

} // namespace

// Registers the window factory type so it can travel as a QTest data column.
Q_DECLARE_METATYPE(MakeWindow)

// The list-window family, driven through two of its members.
class TestListWindow : public QObject
{
    Q_OBJECT

private:
    // Owns the temporary program folder for one test; init makes a new one and cleanup resets it.
    std::unique_ptr<TempProgramDir> m_dir;

private Q_SLOTS:
    void init()
    {
        m_dir = std::make_unique<TempProgramDir>();
        QVERIFY(m_dir->isValid());
        QVERIFY(OpenTestBook());
        // Two groups that no item uses, so the group list may delete them.
        dm->adc->Execute(u"insert into xt_tc_group (GroupName) values ('Spare')"_s);
        dm->adc->Execute(u"insert into xt_tc_group (GroupName) values ('Unused')"_s);
    }

    void cleanup()
    {
        m_dir.reset();
    }

    void failingDeleteReloadsBeforeTheErrorBox_data()
    {
        QTest::addColumn<MakeWindow>("make");
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("keyField");
        QTest::addColumn<QStringList>("selected");

        // Groups use keys 7 and 8, items 3 and 4; the second key of each pair is the one whose
        // delete is refused.
        QTest::newRow("groups") << MakeWindow([] { return new TfrmgroupListForm(nullptr, u"0"_s); })
                                << u"xt_tc_group"_s << u"groupID"_s << QStringList({u"7"_s, u"8"_s});
        QTest::newRow("items") << MakeWindow([] { return new TfrmPaymentListForm(nullptr, u"0"_s); })
                               << u"xt_td_Payment"_s << u"IncID"_s << QStringList({u"3"_s, u"4"_s});
    }

    void failingDeleteReloadsBeforeTheErrorBox()
    {
        QFETCH(MakeWindow, make);
        QFETCH(QString, table);
        QFETCH(QString, keyField);
        QFETCH(QStringList, selected);

        // The second row's delete fails after the first one went through.
        AddRefusal(dm->adc, u"keep"_s, table, u"delete"_s, u"row kept by a trigger"_s,
                   u"old.%1=%2"_s.arg(keyField, selected.last()));
        // The factory builds the window with no parent; the unique_ptr is its only owner.
        std::unique_ptr<TListWindow> list(make());
        // Clearing WA_DeleteOnClose keeps a close from deleting the widget the unique_ptr will
        // delete at the end of the test.
        list->setAttribute(Qt::WA_DeleteOnClose, false);
        const QStringList before = keysInList(*list);
        // The second selectRow passes true to add to the selection, so both rows are selected.
        list->grdData()->selectRow(int(before.indexOf(selected.first())));
        list->grdData()->selectRow(int(before.indexOf(selected.last())), true);
        list->show();

        QStringList keysAtError;
        QStringList errors;
        // The hook answers Yes to the delete question too, but only a critical box counts as an
        // error; for that one it snapshots the list as it stands while the box is up.
        SetMessageHook([&](const MessageRequest &r) {
            if (r.icon == QMessageBox::Critical) {
                errors << r.text;
                keysAtError = keysInList(*list);
            }
            return QMessageBox::Yes;
        });
        // The toolbar click runs the whole delete synchronously, so the hook is removed at once
        // afterwards.
        list->toolButton(ListButton::Delete)->click();
        SetMessageHook({});

        QCOMPARE(errors.size(), 1);
        QVERIFY2(SaysDatabaseMessage(errors.first(), u"row kept by a trigger"_s), qPrintable(errors.first()));
        QStringList expected = before;
        expected.removeAll(selected.first());
        // While the error box was up the first row was already missing, so the list had been
        // reloaded before the error was shown, not after.
        QCOMPARE(keysAtError, expected);
        QCOMPARE(keysInList(*list), expected);
        // The failed delete leaves the window open.
        QVERIFY(list->isVisible());
    }

    // Someone else changed or deleted a selected row since the list was read:
    // that row is not deleted unseen, the others go, and the refusal is told
    // over the reloaded list.
    void deleteChecksWhatTheListRead_data()
    {
        QTest::addColumn<MakeWindow>("make");
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("keyField");
        QTest::addColumn<QStringList>("selected");
        QTest::addColumn<bool>("gone");

        const MakeWindow groups([] { return new TfrmgroupListForm(nullptr, u"0"_s); });
        const MakeWindow items([] { return new TfrmPaymentListForm(nullptr, u"0"_s); });
        // "changed" bumps the first selected row's RowVersion from the second connection; "gone"
        // deletes that row there instead.
        QTest::newRow("group changed") << groups << u"xt_tc_group"_s << u"groupID"_s
                                       << QStringList({u"7"_s, u"8"_s}) << false;
        QTest::newRow("group gone") << groups << u"xt_tc_group"_s << u"groupID"_s << QStringList({u"7"_s, u"8"_s})
                                    << true;
        QTest::newRow("item changed") << items << u"xt_td_Payment"_s << u"IncID"_s << QStringList({u"3"_s, u"4"_s})
                                      << false;
    }

    void deleteChecksWhatTheListRead()
    {
        QFETCH(MakeWindow, make);
        QFETCH(QString, table);
        QFETCH(QString, keyField);
        QFETCH(QStringList, selected);
        QFETCH(bool, gone);

        // The window reads its rows here, before the other person acts, so it holds the old
        // versions.
        std::unique_ptr<TListWindow> list(make());
        list->setAttribute(Qt::WA_DeleteOnClose, false);
        const QStringList before = keysInList(*list);
        list->grdData()->selectRow(int(before.indexOf(selected.first())));
        list->grdData()->selectRow(int(before.indexOf(selected.last())), true);
        list->show();
        // The other person, on the same book.
        TwoPeople people;
        // A second connection to the same book plays the other person.
        QVERIFY(OpenTwoPeopleWith(dm->adc->connectionString(), &people));
        // The key value is pasted straight into the SQL text, e.g. " where groupID = 7".
        const QString where = u" where "_s + keyField + u" = "_s + selected.first();
        people.second->Execute(gone ? u"delete from "_s + table + where
                                    : u"update "_s + table + u" set RowVersion = RowVersion + 1"_s + where);

        QStringList keysAtError;
        QStringList errors;
        SetMessageHook([&](const MessageRequest &r) {
            if (r.icon == QMessageBox::Critical) {
                errors << r.text;
                keysAtError = keysInList(*list);
            }
            return QMessageBox::Yes;
        });
        list->toolButton(ListButton::Delete)->click();
        SetMessageHook({});

        // Exactly one error is shown, the RowVersion text matching the case.
        QCOMPARE(errors, QStringList({gone ? RowVersion::DeleteGoneText() : RowVersion::DeleteChangedText()}));
        QStringList expected = before;
        // The last selected row, untouched by the other person, is always deleted; the first stays
        // listed when merely changed and disappears only because the other connection deleted it.
        expected.removeAll(selected.last());
        if (gone)
            expected.removeAll(selected.first());
        QCOMPARE(keysAtError, expected);
        QCOMPARE(keysInList(*list), expected);
    }

    // The row framed as current after any keyboard move is the row shown
    // selected, and the one Edit opens and Delete removes, in sight.
    void keyMovesTakeTheSelection_data()
    {
        // Each entry is a key with its modifiers packed by toCombined, so Ctrl+End fits in a
        // QList<int> beside plain Down.
        QTest::addColumn<QList<int>>("keys"); // key combinations
        QTest::addColumn<bool>("scrollAway");
        const int down = Qt::Key_Down;
        const int ctrlEnd = (Qt::ControlModifier | Qt::Key_End).toCombined();
        QTest::newRow("Ctrl+End") << QList<int>{down, down, ctrlEnd} << false;
        QTest::newRow("Ctrl+Home") << QList<int>{ctrlEnd, Qt::Key_Up, (Qt::ControlModifier | Qt::Key_Home).toCombined()}
                                   << false;
        QTest::newRow("Ctrl+Down") << QList<int>{down, (Qt::ControlModifier | Qt::Key_Down).toCombined()} << false;
        QTest::newRow("PgDown") << QList<int>{down, Qt::Key_PageDown} << false;
        QTest::newRow("PgUp") << QList<int>{ctrlEnd, down, Qt::Key_PageUp} << false;
        QTest::newRow("Ctrl+PgDown") << QList<int>{down, (Qt::ControlModifier | Qt::Key_PageDown).toCombined()}
                                     << false;
        // Two Down presses, then the view is scrolled so the framed row is out of sight before
        // Edit and Delete.
        QTest::newRow("selected row scrolled out of sight") << QList<int>{down, down} << true;
    }

    void keyMovesTakeTheSelection()
    {
        QFETCH(QList<int>, keys);
        QFETCH(bool, scrollAway);
        // Forty more groups, none in use, so that any row may go.
        dm->adc->Execute(u"delete from xt_td_Payment"_s);
        for (int i = 0; i < 40; ++i)
            dm->adc->Execute(u"insert into xt_tc_group (GroupName) values ('Spare %1')"_s.arg(i));
        TfrmgroupListForm list(nullptr, u"0"_s);
        list.setAttribute(Qt::WA_DeleteOnClose, false);
        // A fixed window height keeps 48 rows from fitting at once, so the page keys and scrolling
        // have room to move.
        list.resize(600, 320);
        list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list));
        DataGrid *grid = list.grdData();
        const QStringList before = keysInList(list);

        for (int combined : std::as_const(keys)) {
            const QKeyCombination key = QKeyCombination::fromCombined(combined);
            // Keys go to the grid's view, where keyboard navigation is handled.
            QTest::keyClick(grid->view(), key.key(), key.keyboardModifiers());
        }
        const int framed = grid->currentRow();
        QVERIFY(framed >= 0);
        // Exactly one row is selected, and it is the current row.
        QCOMPARE(grid->selectedRows(), QList<int>{framed});
        if (scrollAway) {
            QScrollBar *bar = grid->view()->verticalScrollBar();
            bar->setValue(bar->maximum());
            // After scrolling to the end, the framed row is the only selected row out of view.
            QCOMPARE(grid->rowsOutOfView(), QList<int>{framed});
        }
        const QString framedKey = before.at(framed);

        QString edited;
        // The runner records which key the edit dialog was opened on and rejects it, so nothing is
        // saved.
        list.SetDialogRunner([&edited](QDialog *dialog) {
            edited = static_cast<TEditForm *>(dialog)->KeyValue;
            return int(QDialog::Rejected);
        });
        list.toolButton(ListButton::Edit)->click();
        QCOMPARE(edited, framedKey);

        // Starts non-empty so that a hook that never ran fails the isEmpty check below.
        QList<int> outOfViewAtQuestion{-1};
        SetMessageHook([&](const MessageRequest &) {
            outOfViewAtQuestion = grid->rowsOutOfView();
            return QMessageBox::Yes;
        });
        list.toolButton(ListButton::Delete)->click();
        SetMessageHook({});
        // Delete brought the framed row back into view before asking.
        QVERIFY(outOfViewAtQuestion.isEmpty());
        QStringList expected = before;
        expected.removeAll(framedKey);
        QCOMPARE(keysInList(list), expected);
    }

    // Rows that cannot all be seen while Delete asks are named in its question,
    // under the question's own text; rows in sight are not.
    void deleteNamesRowsOutOfSight_data()
    {
        QTest::addColumn<QStringList>("selected"); // group names
        QTest::addColumn<bool>("scrollToEnd");
        QTest::addColumn<QStringList>("named");
        // Each named entry reads "- N | name", listed in ascending N whatever order the rows were
        // selected in.
        QTest::newRow("one row in sight") << QStringList{u"Salary"_s} << false << QStringList();
        // A single selected row is scrolled back into sight, so it is never named.
        QTest::newRow("one row scrolled out of sight")
            << QStringList{u"Salary"_s} << true << QStringList();
        QTest::newRow("two rows too far apart")
            << QStringList{u"Spare 39"_s, u"Salary"_s} << false
            << QStringList{u"- 2 | Salary"_s, u"- 48 | Spare 39"_s};
        QTest::newRow("three rows, the view at the end")
            << QStringList{u"Household"_s, u"Spare 20"_s, u"Spare 39"_s} << true
            << QStringList{u"- 1 | Household"_s, u"- 29 | Spare 20"_s, u"- 48 | Spare 39"_s};
    }

    void deleteNamesRowsOutOfSight()
    {
        QFETCH(QStringList, selected);
        QFETCH(bool, scrollToEnd);
        QFETCH(QStringList, named);
        dm->adc->Execute(u"delete from xt_td_Payment"_s);
        // Same 48-row list as in keyMovesTakeTheSelection, so rows far apart cannot all be in
        // view.
        for (int i = 0; i < 40; ++i)
            dm->adc->Execute(u"insert into xt_tc_group (GroupName) values ('Spare %1')"_s.arg(i));
        TfrmgroupListForm list(nullptr, u"0"_s);
        list.setAttribute(Qt::WA_DeleteOnClose, false);
        list.resize(600, 320);
        list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list));
        DataGrid *grid = list.grdData();
        const QStringList before = keysInList(list);
        // Finds a row by its group name; -1 if absent, which fails the check below.
        const auto rowOf = [&](const QString &name) {
            const Query *q = list.aq_Data();
            for (int r = 0; r < q->RecordCount(); ++r)
                if (q->value(r, q->fieldIndex(u"GroupName"_s)).toString() == name)
                    return r;
            return -1;
        };
        QStringList goneKeys;
        for (qsizetype i = 0; i < selected.size(); ++i) {
            const int row = rowOf(selected.at(i));
            QVERIFY(row >= 0);
            // The first selection replaces any current one; later ones add to it.
            grid->selectRow(row, i > 0);
            goneKeys << before.at(row);
        }
        QScrollBar *bar = grid->view()->verticalScrollBar();
        bar->setValue(scrollToEnd ? bar->maximum() : 0);

        QStringList questions;
        SetMessageHook([&](const MessageRequest &r) {
            questions << r.text;
            return QMessageBox::Yes;
        });
        list.toolButton(ListButton::Delete)->click();
        SetMessageHook({});

        QCOMPARE(questions.size(), 1);
        // The question is this fixed text, two carriage returns, then the named rows joined by
        // '\n'; with none named the fixed text stands alone after the two returns.
        const QString plain = u"do you want to delete the record?\r\r"_s;
        QCOMPARE(questions.first(), plain + named.join(u'\n'));
        QStringList expected = before;
        for (const QString &key : std::as_const(goneKeys))
            expected.removeAll(key);
        QCOMPARE(keysInList(list), expected);
    }

    void membersShowTheirTexts_data()
    {
        QTest::addColumn<MakeWindow>("make");
        QTest::addColumn<QString>("component");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("page");
        QTest::addColumn<QStringList>("visibleButtons");
        QTest::addColumn<QString>("countText");
        QTest::addColumn<QString>("scrollText");

        QTest::newRow("groups") << MakeWindow([] { return new TfrmgroupListForm(nullptr, u"0"_s); })
                                << u"frmgroupListForm"_s << u"group List"_s << u"List"_s
                                << QStringList({u"New(&A)"_s, u"Edit(&E)"_s, u"Delete(&D)"_s, u"Search(&Q)"_s,
                                                u"Close(&C)"_s})
                                << u"Record count:8."_s << u" Total 8 records,the current record2"_s;
        QTest::newRow("items") << MakeWindow([] { return new TfrmPaymentListForm(nullptr, u"0"_s); })
                               << u"frmPaymentListForm"_s << u"Income & Expense"_s << u"Income and Expense"_s
                               << QStringList({u"New(&A)"_s, u"Edit(&E)"_s, u"Delete(&D)"_s, u"Search(&Q)"_s,
                                               u"Custom(&U)"_s, u"Export(&X)"_s, u"Close(&C)"_s})
                               << u"Record count:19."_s << u" Record count: 19"_s;
    }

    void membersShowTheirTexts()
    {
        QFETCH(MakeWindow, make);
        QFETCH(QString, component);
        QFETCH(QString, caption);
        QFETCH(QString, page);
        QFETCH(QStringList, visibleButtons);
        QFETCH(QString, countText);
        QFETCH(QString, scrollText);

        std::unique_ptr<TListWindow> list(make());
        list->setAttribute(Qt::WA_DeleteOnClose, false);
        list->show();
        QCOMPARE(list->objectName(), component);
        QCOMPARE(list->windowTitle(), caption);
        QCOMPARE(list->pageControl()->tabText(0), page);
        // Only visible buttons are taken, so hidden toolbar buttons of either window are left out.
        QStringList shown; // in the order the toolbar lays them out
        QLayout *bar = list->findChild<QWidget *>(u"plToolbar"_s)->layout();
        for (int i = 0; i < bar->count(); ++i)
            if (auto *b = qobject_cast<QToolButton *>(bar->itemAt(i)->widget()); b && b->isVisible())
                shown << b->text();
        QCOMPARE(shown, visibleButtons);
        QCOMPARE(list->StatusText(), countText);
        // setRow(1) makes the second row current; the group list then reports "current record2",
        // the position counted from 1.
        list->aq_Data()->setRow(1);
        QCOMPARE(list->StatusText(), scrollText);
    }

    void refusedSearchKeepsThePreviousFilter_data()
    {
        QTest::addColumn<QString>("clause");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("exact");
        // exact marks messages worded by the program; a database's own message is only checked to
        // contain the column name.
        QTest::newRow("unknown column") << u" and no_such_column=1"_s << u"no_such_column"_s << false;
        // The database's limits are told in the user's words, not the database's.
        // A server takes a pattern of any length and nests deeper than SQLite.
        if (!TestOnServer())
            QTest::newRow("pattern too long") << u" and GroupName like '%1'"_s.arg(QString(60000, u'%'))
                                              << u"The search is too complex; shorten it"_s << true;
        // A server's parser takes any depth a search of bound values can have.
        if (!TestOnServer())
            QTest::newRow("too deep") << u" and "_s + QString(5000, u'(') + u"1=1"_s + QString(5000, u')')
                                      << u"The search is too complex; shorten it"_s << true;
    }

    void refusedSearchKeepsThePreviousFilter()
    {
        QFETCH(QString, clause);
        QFETCH(QString, message);
        QFETCH(bool, exact);
        TfrmgroupListForm list(nullptr, u"0"_s);
        list.setAttribute(Qt::WA_DeleteOnClose, false);
        // The pattern is a bound value, not part of the SQL text.
        const SqlClause startsWithS{u" and GroupName like ?"_s, {u"S%"_s}};
        list.WhereText = startsWithS;
        list.LoadList();
        const QStringList filtered = keysInList(list);
        // Filtered to two rows before the failing search is tried.
        QCOMPARE(filtered.size(), 2); // Salary, Spare
        list.show();

        // A search dialog that hands back a clause the database refuses.
        list.SetDialogRunner([clause](QDialog *dialog) {
            // The refused clause carries no bound values.
            static_cast<TQueryForm *>(dialog)->WhereText = {clause, {}};
            return int(QDialog::Accepted);
        });
        MessageRecorder messages;
        list.toolButton(ListButton::Search)->click();
        QCOMPARE(messages.count(), 1);
        if (exact)
            QCOMPARE(messages.lastText(), message);
        else
            QVERIFY2(messages.lastText().contains(message), qPrintable(messages.lastText()));
        // After the refusal the previous clause, rows and status text are all unchanged.
        QCOMPARE(list.WhereText, startsWithS);
        QCOMPARE(keysInList(list), filtered);
        QCOMPARE(list.StatusText(), u"Record count:2."_s);

        // Coming back to the list later works without a second error.
        messages.clear();
        // Reloading raises no second error, so the refused clause was not kept as the filter.
        list.LoadList();
        QCOMPARE(messages.count(), 0);
        QCOMPARE(keysInList(list), filtered);
    }

    void filterInForceIsShownAndCanBeCleared()
    {
        TfrmgroupListForm list(nullptr, u"0"_s);
        list.setAttribute(Qt::WA_DeleteOnClose, false);
        list.show();
        // No filter at first: the status shows no filter words and the clear button is hidden.
        QVERIFY(list.FilterText().isEmpty());
        QToolButton *showAll = list.findChild<QToolButton *>(u"btnClearFilter"_s);
        QVERIFY(showAll && !showAll->isVisible());

        // The search dialog says what it searched for; the status bar shows
        // those words, not the SQL.
        list.SetDialogRunner([](QDialog *dialog) {
            auto *search = static_cast<TQueryForm *>(dialog);
            // Typing "a" and pressing OK runs the dialog's own accept path, so its result is what
            // the runner returns.
            search->SearchEdit(0)->setText(u"a"_s);
            search->btnOkClick();
            return search->result();
        });
        list.toolButton(ListButton::Search)->click();
        // The clause binds the typed text wrapped in '%' and carries a second ILIKE form beside
        // the LIKE one.
        QCOMPARE(list.WhereText, SqlClause(u" and groupName like ? escape '\\'"_s, {u"%a%"_s}, u" and groupName ILIKE ? collate tm_fold escape '\\'"_s));
        QCOMPARE(list.FilterText(), u"Filter: Group Name contains 'a'"_s);
        QVERIFY(showAll->isVisible());
        const int filtered = list.aq_Data()->RecordCount();
        // The filter narrows the list below the full 8 groups.
        QVERIFY(filtered < 8);

        // Clearing empties both the SQL clause and the words shown for it, hides the button and
        // reloads all 8 rows.
        showAll->click();
        QVERIFY(list.WhereText.isEmpty());
        QVERIFY(list.WhereWords.isEmpty());
        QVERIFY(list.FilterText().isEmpty());
        QVERIFY(!showAll->isVisible());
        QCOMPARE(list.aq_Data()->RecordCount(), 8);
        QCOMPARE(list.StatusText(), u"Record count:8."_s);
    }

    void sortSurvivesReloadsWithItsArrow()
    {
        TfrmgroupListForm list(nullptr, u"0"_s);
        list.setAttribute(Qt::WA_DeleteOnClose, false);
        list.show();
        DataGrid *grid = list.grdData();
        const int name = grid->columnByField(u"GroupName"_s);
        // Emitting ColumnClick stands in for a header click and sorts by GroupName ascending.
        Q_EMIT grid->ColumnClick(name);

        list.SetDialogRunner([](QDialog *dialog) {
            auto *editor = static_cast<TfrmGroupEditForm *>(dialog);
            dialog->show();
            // "Aardvark" sorts before every existing name, so after the add it becomes the first
            // row.
            editor->edtGroupName()->setText(u"Aardvark"_s);
            editor->Action1Execute();
            return dialog->result();
        });
        // The add runs the dialog runner above, saves the new group and reloads the list.
        list.SBAddClick();

        QCOMPARE(grid->sortState(grid->columnByField(u"GroupName"_s)), GridSortOrder::Ascending);
        const Query *q = list.aq_Data();
        QStringList names;
        for (int r = 0; r < q->RecordCount(); ++r)
            names << q->value(r, q->fieldIndex(u"GroupName"_s)).toString();
        QStringList sorted = names;
        std::sort(sorted.begin(), sorted.end());
        // The reloaded rows are still in ascending name order, not in the order the database
        // returned them.
        QCOMPARE(names, sorted);
        // The new row is current, though it is the first one.
        QCOMPARE(q->text(u"GroupName"_s), u"Aardvark"_s);

        // A plain reload keeps the sort column and its arrow.
        list.LoadList();
        QCOMPARE(grid->sortState(grid->columnByField(u"GroupName"_s)), GridSortOrder::Ascending);
    }

    void openedListHasItsRowsFocused_data()
    {
        QTest::addColumn<QString>("action");
        // Main-window actions that open the groups, items and contacts lists.
        QTest::newRow("groups") << u"dxBarButton40"_s;
        QTest::newRow("items") << u"dxBarButton105"_s;
        QTest::newRow("contacts") << u"dxBarButton62"_s;
    }

    // Opened from the main window, a list has its rows focused: the arrow keys move at once.
    void openedListHasItsRowsFocused()
    {
        QFETCH(QString, action);
        TfrmMainForm main;
        main.show();
        QVERIFY(QTest::qWaitForWindowActive(&main));
        main.action(action)->trigger();
        // The action opened exactly one child window.
        QCOMPARE(main.childFrames().size(), 1);
        auto *list = qobject_cast<TListWindow *>(main.childFrames().first()->widget());
        QVERIFY(list);
        // Focus arrives through queued events, hence the retrying compare.
        QTRY_COMPARE(QApplication::focusWidget(), list->grdData()->view());
        const int before = list->grdData()->currentRow();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
        QCOMPARE(list->grdData()->currentRow(), before + 1);
    }

    // Tab takes the toolbar in the order it shows, an extra button included.
    void tabFollowsTheToolbar()
    {
        TfrmPaymentListForm list(nullptr, u"0"_s);
        list.show();
        QVERIFY(QTest::qWaitForWindowActive(&list));
        QStringList order;
        list.toolButton(ListButton::New)->setFocus();
        QTRY_VERIFY(list.toolButton(ListButton::New)->hasFocus());
        // Six Tab presses starting from New; BtnBullets is the extra button, placed where the
        // toolbar shows it.
        for (int i = 0; i < 6; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            order << QApplication::focusWidget()->objectName();
        }
        QCOMPARE(order, QStringList({u"SBEdit"_s, u"RzToolButton2"_s, u"SBPrint"_s, u"BtnBullets"_s, u"SBExport"_s,
                                     u"RzToolButton3"_s}));
    }

    // The pages turn from the keyboard, both ways round.
    void ctrlPageKeysTurnThePages()
    {
        TfrmPaymentListForm list(nullptr, u"0"_s);
        list.show();
        QVERIFY(QTest::qWaitForWindowActive(&list));
        QTabWidget *pages = list.pageControl();
        QCOMPARE(pages->count(), 2);
        QCOMPARE(pages->currentIndex(), 0);
        // From the grid, Ctrl+PageDown goes to the second page; on the last page it wraps back to
        // the first, and Ctrl+PageUp from the first wraps to the last.
        QTest::keyClick(list.grdData()->view(), Qt::Key_PageDown, Qt::ControlModifier);
        QCOMPARE(pages->currentIndex(), 1);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_PageDown, Qt::ControlModifier);
        QCOMPARE(pages->currentIndex(), 0);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_PageUp, Qt::ControlModifier);
        QCOMPARE(pages->currentIndex(), 1);
    }

    void windowThatCannotLoadDoesNotStayOpen()
    {
        // With the table renamed, loading the group list fails.
        dm->adc->Execute(u"alter table xt_tc_group rename to xt_tc_group_gone"_s);
        TfrmMainForm main;
        main.show();
        MessageRecorder messages;
        main.action(u"dxBarButton40"_s)->trigger();
        QCOMPARE(messages.count(), 1);
        QCOMPARE(messages.messages().first().icon, QMessageBox::Critical);
        // The single critical box names the table that could not be read.
        QVERIFY(messages.lastText().contains(u"xt_tc_group"_s));
        // The failed window is not left among the main window's children.
        QVERIFY(main.childFrames().isEmpty());
    }
};

QTEST_MAIN(TestListWindow)
#include "tst_listwindow.moc"
