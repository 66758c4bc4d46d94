/*
 * Drives two filter dialogs against a freshly opened test book. The payment item query form turns
 * a description, a type and a frequency into a where fragment with bound values and a readable
 * summary. The group selection form reports the ticked groups as comma-joined ids and names. init
 * gives every slot a new temporary program directory and opens the book, and cleanup drops it, so
 * rows a test inserts, such as the 'X:9' frequency, stay with that test. Each data-driven slot
 * pairs a _data table with a body that sets the widgets, clicks OK and compares the form's public
 * results.
 */
#include "core/data/Connection.h"
#include "gui/payments/PaymentQueryForm.h"
#include "gui/payments/SelectGroupForm.h"
#include "core/data/Tdm.h"
#include "TestSupport.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QtTest>

#include <memory>

using namespace Qt::Literals::StringLiterals;

class TestFilters : public QObject
{
    Q_OBJECT

private:
    // Temporary program directory for the running slot; it is created in init and released in
    // cleanup, so no slot sees another slot's directory.
    std::unique_ptr<TempProgramDir> m_dir;

    // Lists the item texts of a combo in index order, so a whole list, including its leading All
    // entry, can be checked with one QCOMPARE.
    static QStringList comboItems(const QComboBox *combo)
    {
        QStringList items;
        for (int i = 0; i < combo->count(); ++i)
            items << combo->itemText(i);
        return items;
    }

    // Reads one column from the top-level items only, in tree order; child items are not visited,
    // so the group tree is compared as a flat list.
    static QStringList nodeColumn(const QTreeWidget *tree, int column)
    {
        QStringList texts;
        for (int i = 0; i < tree->topLevelItemCount(); ++i)
            texts << tree->topLevelItem(i)->text(column);
        return texts;
    }

    // Checks every top-level item whose group name equals name; an unknown name ticks nothing and
    // raises no failure, so a misspelt row shows up later as a missing id in the results.
    static void tick(QTreeWidget *tree, const QString &name)
    {
        for (int i = 0; i < tree->topLevelItemCount(); ++i)
            if (tree->topLevelItem(i)->text(TfrmSelectGroupForm::ColGroupName) == name)
                tree->topLevelItem(i)->setCheckState(TfrmSelectGroupForm::ColSelect, Qt::Checked);
    }

private Q_SLOTS:
    // Runs before each slot: the directory is made and checked first and the book is opened after
    // it, so a failed setup stops the slot before any form is built.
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

    // Checks the item query form on opening: its captions, the type list with no entry chosen, and
    // a frequency list built from the book's frequency table.
    void itemQueryShowsTheFrequenciesOfTheBook()
    {
        // An id with a colon of its own, to see the list entry and the cut apart.
        dm->adc->Execute(u"insert into xt_tc_Due (FrequencyID, Frequency, DueName, [Offset], DaysType, LoopTime) "
                         "values ('X:9', 'Odd', 'Odd', 1, 'W', '0')"_s);
        // The row is inserted before the form is constructed, so the form's frequency list already
        // includes it.
        TfrmPaymentQueryForm form;
        form.show();
        QCOMPARE(form.Label1()->text(), u"Intruduction"_s);
        QCOMPARE(form.Label2()->text(), u"Find Item"_s);
        QCOMPARE(form.btnOk()->text(), u"OK(&Ent)"_s);
        QCOMPARE(form.btnCancel()->text(), u"Close(&ESC)"_s);
        QCOMPARE(comboItems(form.cboType()), QStringList({u"All"_s, u"Income"_s, u"Expense"_s}));
        // Index -1 means no type is chosen and All shows only as placeholder text; the where-text
        // table below treats -1 and 0 alike as no type filter.
        QCOMPARE(form.cboType()->currentIndex(), -1);
        QCOMPARE(form.cboType()->placeholderText(), u"All"_s);
        const QStringList frequencies = comboItems(form.cboFrequency());
        // Entries read id:name after a leading All; the count of 12 is All plus the book's
        // frequencies, including the added 'X:9' row.
        QCOMPARE(frequencies.value(0), u"All"_s);
        QVERIFY(frequencies.contains(u"05:Monthly"_s));
        QVERIFY(frequencies.contains(u"X:9:Odd"_s));
        QCOMPARE(frequencies.size(), 12);
        // All is the chosen frequency at start, unlike the type list.
        QCOMPARE(form.cboFrequency()->currentIndex(), 0);
        // No where clause exists before OK is pressed.
        QVERIFY(form.WhereText.isEmpty());
    }

    // Each row sets up the form and gives the expected where fragment, its values as strings and
    // the summary words; fragments join in the order description, type, frequency, and each starts
    // with ' and ' so it can follow a base where clause.
    void itemQueryWhereText_data()
    {
        QTest::addColumn<QString>("description");
        QTest::addColumn<int>("type");
        // An entry to choose, or a text typed into the frequency list.
        QTest::addColumn<QString>("chosenFrequency");
        QTest::addColumn<QString>("typedFrequency");
        QTest::addColumn<QString>("where");
        // The values bound to the marks of where, in order.
        QTest::addColumn<QStringList>("values");
        QTest::addColumn<QString>("words");

        // The description filter matches anywhere in the text, with backslash declared as the
        // escape character for the bound pattern.
        const QString like = u" and Description like ? escape '\\'"_s;
        QTest::newRow("initial state gives no filter")
            << QString() << -1 << QString() << QString() << QString() << QStringList() << QString();
        QTest::newRow("type All adds nothing")
            << QString() << 0 << u"All"_s << QString() << QString() << QStringList() << QString();
        // Type index 2 (Expense) binds '0' and index 1 (Income) binds '1'; the pattern wraps the
        // typed text in % on both sides.
        QTest::newRow("description and Expense")
            << u"rent"_s << 2 << QString() << QString() << like + u" and Type =?"_s
            << QStringList{u"%rent%"_s, u"0"_s} << u"Description contains 'rent', Expense"_s;
        // A quote stays inside the bound value as typed, with no doubling, since the statement
        // holds only a ? mark.
        QTest::newRow("quote in the description is a value")
            << u"O'Brien's"_s << -1 << QString() << QString() << like << QStringList{u"%O'Brien's%"_s}
            << u"Description contains 'O'Brien's'"_s;
        // Worked example: 5%_a\b becomes %5\%\_a\\b%; each %, _ and backslash gets a backslash in
        // front so it matches literally, then % is added at both ends, while the summary words
        // show the text unescaped.
        QTest::newRow("wildcards in the description are escaped")
            << u"5%_a\\b"_s << -1 << QString() << QString() << like << QStringList{u"%5\\%\\_a\\\\b%"_s}
            << u"Description contains '5%_a\\b'"_s;
        QTest::newRow("Income") << QString() << 1 << QString() << QString() << u" and Type =?"_s
                                << QStringList{u"1"_s} << u"Income"_s;
        QTest::newRow("frequency chosen") << QString() << -1 << u"05:Monthly"_s << QString()
                                          << u" and FrequencyID=?"_s << QStringList{u"05"_s} << u"frequency Monthly"_s;
        // The bound id is the text before the first colon, so 'X:9:Odd' binds X, while the words
        // use the frequency name Odd for a chosen entry.
        QTest::newRow("id with its own colon is cut at the first")
            << QString() << -1 << u"X:9:Odd"_s << QString() << u" and FrequencyID=?"_s << QStringList{u"X"_s}
            << u"frequency Odd"_s;
        // Typed text with no colon binds an empty id, not the text; for typed text the words
        // repeat it whole, as the next two rows show with 07:whatever.
        QTest::newRow("typed frequency without colon")
            << QString() << -1 << QString() << u"Monthly"_s << u" and FrequencyID=?"_s << QStringList{QString()}
            << u"frequency Monthly"_s;
        QTest::newRow("typed text up to the colon")
            << QString() << -1 << QString() << u"07:whatever"_s << u" and FrequencyID=?"_s << QStringList{u"07"_s}
            << u"frequency 07:whatever"_s;
        // A quote in a typed id is bound as a value like any other character.
        QTest::newRow("typed id with a quote") << QString() << -1 << QString() << u"a'b:c"_s
                                               << u" and FrequencyID=?"_s << QStringList{u"a'b"_s}
                                               << u"frequency a'b:c"_s;
        QTest::newRow("income, frequency Monthly")
            << QString() << 1 << u"05:Monthly"_s << QString() << u" and Type =? and FrequencyID=?"_s
            << QStringList{u"1"_s, u"05"_s} << u"Income, frequency Monthly"_s;
        // With all three filters together the fragments keep their fixed order and the words are
        // comma-joined.
        QTest::newRow("all three")
            << u"Salary"_s << 1 << u"02:Weekly"_s << QString() << like + u" and Type =? and FrequencyID=?"_s
            << QStringList{u"%Salary%"_s, u"1"_s, u"02"_s} << u"Description contains 'Salary', Income, frequency Weekly"_s;
    }

    // Sets the description, type and frequency in that order, clicks OK, then checks the accepted
    // form's clause text, its bound values and its words.
    void itemQueryWhereText()
    {
        QFETCH(QString, description);
        QFETCH(int, type);
        QFETCH(QString, chosenFrequency);
        QFETCH(QString, typedFrequency);
        QFETCH(QString, where);
        QFETCH(QStringList, values);
        QFETCH(QString, words);

        // Adds the same extra frequency as the opening test, so the chosen entry X:9:Odd exists in
        // the list.
        dm->adc->Execute(u"insert into xt_tc_Due (FrequencyID, Frequency, DueName, [Offset], DaysType, LoopTime) "
                         "values ('X:9', 'Odd', 'Odd', 1, 'W', '0')"_s);
        TfrmPaymentQueryForm form;
        form.show();
        form.edtDescription()->setText(description);
        form.cboType()->setCurrentIndex(type);
        // A chosen entry must exist in the list; if findText returns -1 the row fails before OK is
        // clicked.
        if (!chosenFrequency.isEmpty()) {
            const int index = form.cboFrequency()->findText(chosenFrequency);
            QVERIFY(index >= 0);
            form.cboFrequency()->setCurrentIndex(index);
        }
        // Typed text is written into the combo's line edit after any choice, so it replaces the
        // shown text without adding an item.
        if (!typedFrequency.isEmpty())
            form.cboFrequency()->lineEdit()->setText(typedFrequency);
        form.btnOk()->click();
        QCOMPARE(form.result(), int(QDialog::Accepted));
        QCOMPARE(form.WhereText.text, where);
        QStringList bound;
        // Bound values are compared as strings, so the expected type value '1' matches whatever
        // variant type the form binds.
        for (const QVariant &v : std::as_const(form.WhereText.values))
            bound << v.toString();
        QCOMPARE(bound, values);
        QCOMPARE(form.WhereWords, words);
    }

    // Keyboard path: Return in the description field accepts the form and Escape rejects it.
    void itemQueryKeys()
    {
        TfrmPaymentQueryForm form;
        form.show();
        // Waiting for activation lets the simulated keys reach the focused field.
        QVERIFY(QTest::qWaitForWindowActive(&form));
        form.edtDescription()->setFocus();
        QTest::keyClicks(form.edtDescription(), u"rent"_s);
        QTest::keyClick(form.edtDescription(), Qt::Key_Return);
        QCOMPARE(form.result(), int(QDialog::Accepted));
        // The expected clause also carries an ILIKE form with the tm_fold collation beside the
        // like form, both using the same bound pattern.
        QCOMPARE(form.WhereText, SqlClause(u" and Description like ? escape '\\'"_s, {u"%rent%"_s},
                                                  u" and Description ILIKE ? collate tm_fold escape '\\'"_s));

        // A second form checks that Escape discards typed text: the result is Rejected and no
        // clause is kept.
        TfrmPaymentQueryForm closed;
        closed.show();
        QVERIFY(QTest::qWaitForWindowActive(&closed));
        closed.edtDescription()->setFocus();
        QTest::keyClicks(closed.edtDescription(), u"rent"_s);
        QTest::keyClick(closed.edtDescription(), Qt::Key_Escape);
        QCOMPARE(closed.result(), int(QDialog::Rejected));
        QVERIFY(closed.WhereText.isEmpty());
    }

    // Checks the group selection form on opening: the headers, the hidden id column, and the six
    // sample groups in book order, all unticked.
    void groupFilterListsTheGroups()
    {
        TfrmSelectGroupForm form;
        form.show();
        QCOMPARE(form.windowTitle(), u"Select Group"_s);
        QTreeWidget *tree = form.tlGroup();
        QCOMPARE(tree->headerItem()->text(TfrmSelectGroupForm::ColSelect), u"select"_s);
        QCOMPARE(tree->headerItem()->text(TfrmSelectGroupForm::ColGroupId), u"GroupId"_s);
        QCOMPARE(tree->headerItem()->text(TfrmSelectGroupForm::ColGroupName), u"Group Name"_s);
        // Ids stay in the tree for the results but are hidden from view.
        QVERIFY(tree->isColumnHidden(TfrmSelectGroupForm::ColGroupId));
        QVERIFY(!tree->isColumnHidden(TfrmSelectGroupForm::ColGroupName));
        QCOMPARE(nodeColumn(tree, TfrmSelectGroupForm::ColGroupName),
                 QStringList({u"Household"_s, u"Salary"_s, u"Business"_s, u"Car"_s, u"Insurance"_s, u"Leisure"_s}));
        for (int i = 0; i < tree->topLevelItemCount(); ++i)
            QCOMPARE(tree->topLevelItem(i)->checkState(TfrmSelectGroupForm::ColSelect), Qt::Unchecked);
        QCOMPARE(form.chkSelectAll()->text(), u"select all"_s);
        // Buttons are found by object name, so these lookups depend on btnOk, btnClose and
        // lblTitle keeping those names.
        QCOMPARE(form.findChild<QPushButton *>(u"btnOk"_s)->text(), u"OK"_s);
        QCOMPARE(form.findChild<QPushButton *>(u"btnClose"_s)->text(), u"Close"_s);
        QCOMPARE(form.findChild<QLabel *>(u"lblTitle"_s)->text(), u"Select Group"_s);
    }

    // Each row states how the ticks are made and gives the expected comma-joined ids and names.
    void groupFilterResults_data()
    {
        QTest::addColumn<bool>("selectAll");
        QTest::addColumn<bool>("thenClearAll");
        QTest::addColumn<QStringList>("ticked");
        QTest::addColumn<QString>("ids");
        QTest::addColumn<QString>("names");

        QTest::newRow("none ticked gives empty lists") << false << false << QStringList() << QString() << QString();
        QTest::newRow("select all gives every id in tree order")
            << true << false << QStringList() << u"1,2,3,4,5,6"_s
            << u"Household,Salary,Business,Car,Insurance,Leisure"_s;
        QTest::newRow("unchecking select all clears every tick")
            << true << true << QStringList() << QString() << QString();
        // Ticking Leisure before Salary still yields 2,6 and Salary,Leisure, because the results
        // follow tree order, where Salary has id 2 and Leisure id 6.
        QTest::newRow("two ticked, in tree order not tick order")
            << false << false << QStringList({u"Leisure"_s, u"Salary"_s}) << u"2,6"_s << u"Salary,Leisure"_s;
    }

    void groupFilterResults()
    {
        QFETCH(bool, selectAll);
        QFETCH(bool, thenClearAll);
        QFETCH(QStringList, ticked);
        QFETCH(QString, ids);
        QFETCH(QString, names);

        TfrmSelectGroupForm form;
        form.show();
        // A second click on select all unchecks it and clears every tick made by the first.
        if (selectAll)
            form.chkSelectAll()->click();
        if (thenClearAll)
            form.chkSelectAll()->click();
        for (const QString &name : std::as_const(ticked))
            tick(form.tlGroup(), name);
        form.findChild<QPushButton *>(u"btnOk"_s)->click();
        QCOMPARE(form.result(), int(QDialog::Accepted));
        QCOMPARE(form.GroupIds, ids);
        QCOMPARE(form.GroupNames, names);
    }

    // Close after select all: the rejected form leaves both result strings empty even though every
    // group was ticked.
    void groupFilterCloseCancels()
    {
        TfrmSelectGroupForm form;
        form.show();
        form.chkSelectAll()->click();
        form.findChild<QPushButton *>(u"btnClose"_s)->click();
        QCOMPARE(form.result(), int(QDialog::Rejected));
        QVERIFY(form.GroupIds.isEmpty());
        QVERIFY(form.GroupNames.isEmpty());
    }
};

// QTEST_MAIN supplies main for this test class; the moc include is needed because the Q_OBJECT
// class is declared in this .cpp file.
QTEST_MAIN(TestFilters)
#include "tst_filters.moc"
