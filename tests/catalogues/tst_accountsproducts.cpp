/*
 * Tests the account and product catalogue windows: list windows, edit dialogs, query dialogs and
 * the where-clause builders behind them. init gives each test a fresh program directory and opens
 * the test book, so every case starts from the book's sample rows. The helpers in the anonymous
 * namespace read values back through dm->adc. Message boxes are captured and answered by
 * MessageRecorder, and StatementLog shows the SQL that was sent. Data-driven cases pass window
 * factories as std::function columns, so one test body runs against both catalogues.
 */
#include "core/statements/CatalogueStatements.h"
#include "gui/catalogues/AccountEditForm.h"
#include "gui/catalogues/AccountListForm.h"
#include "gui/catalogues/AccountQueryForm.h"
#include "core/data/Connection.h"
#include "gui/base/DataGrid.h"
#include "core/values/Money.h"
#include "gui/catalogues/ProductEditForm.h"
#include "gui/catalogues/ProductListForm.h"
#include "gui/catalogues/ProductQueryForm.h"
#include "core/data/Query.h"
#include "core/data/Tdm.h"
#include "ClauseText.h"
#include "TestSupport.h"

#include <QClipboard>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlDriver>
#include <QTabWidget>
#include <QToolButton>
#include <QtTest>

#include <sqlite3.h>

#include <functional>
#include <memory>

using namespace Qt::Literals::StringLiterals;

namespace {

using MakeList = std::function<TListWindow *()>;
using MakeEditor = std::function<TEditForm *()>;

// Runs the statement through dm->RunSql with the bound values and returns the first column of
// every row as text. With no rows it returns an empty list.
QStringList column(const QString &sql, const QVariantList &bound = {})
{
    Query q(dm->adc);
    dm->RunSql(&q, sql, 1, bound);
    QStringList values;
    for (int r = 0; r < q.RecordCount(); ++r)
        values << q.value(r, 0).toString();
    return values;
}

// Returns the first column of the first row, or an invalid QVariant when there is no row. This
// lets tests tell a missing row from a stored NULL.
QVariant valueInBook(const QString &sql)
{
    Query q(dm->adc);
    dm->RunSql(&q, sql, 1);
    return q.IsEmpty() ? QVariant() : q.value(0, 0);
}

// Walks the list's query row by row, comparing the KeyField value as text. Returns -1 when no row
// has the key.
int rowOfKey(const TListWindow &list, const QString &key)
{
    const Query *q = list.aq_Data();
    for (int r = 0; r < q->RecordCount(); ++r)
        if (q->value(r, q->fieldIndex(list.KeyField)).toString() == key)
            return r;
    return -1;
}

// Waits for activation so focus checks see the dialog. On a timeout it only warns, and the test
// goes on.
void showAndWait(QDialog *dialog)
{
    dialog->show();
    if (!QTest::qWaitForWindowActive(dialog))
        qWarning("dialog did not become active");
}

} // namespace

// QFETCH can only carry types known to the meta-type system, so the factory types are declared
// here.
Q_DECLARE_METATYPE(MakeList)
Q_DECLARE_METATYPE(MakeEditor)

class TestAccountsProducts : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<TempProgramDir> m_dir;

private Q_SLOTS:
    void init()
    {
        m_dir = std::make_unique<TempProgramDir>();
        QVERIFY(m_dir->isValid());
        // Every test starts from the same sample book in its own directory.
        QVERIFY(OpenTestBook());
    }

    void cleanup()
    {
        m_dir.reset();
    }

    // Each row describes one list window: its texts, the visible toolbar buttons, the message
    // boxes in order, and a row with a quoted or numeric key to delete.
    void listMembers_data()
    {
        QTest::addColumn<MakeList>("make");
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<QStringList>("buttons");
        QTest::addColumn<QStringList>("messages");
        QTest::addColumn<QString>("insertRow");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("deleteStatement");
        QTest::addColumn<QStringList>("dialogs");

        // texts: component, caption, title, subtitle, page, count text, scroll text at the second row,
        // count text after the delete.
        // messages: text and caption of the no-selection box, the delete question and the no-data box.
        QTest::newRow("accounts")
            << MakeList([] { return new TfrmAccountListForm(nullptr, u"0"_s); })
            << QStringList({u"frmAccountListForm"_s, u"Account List"_s, u"Account Info"_s,
                            u"Management your account basic information"_s, u"List"_s, u"Record count:5."_s,
                            u" Total 5 records,the current record2"_s, u"Record count:4."_s})
            << QStringList({u"New(&A)"_s, u"Edit(&E)"_s, u"Delete(&D)"_s, u"Search(&Q)"_s, u"Close(&C)"_s})
            << QStringList({u"please select the data you want to delete."_s, u"Message"_s,
                            u"do you want to delete the record?\r\r"_s, u"Message"_s, u"No Data"_s, u"message"_s})
            << u"insert into xt_tc_Account (AccountID, AccountName) values ('O''1', 'Quoted')"_s << u"O'1"_s
            << u"delete from xt_tc_Account where 1=1  and AccountID='O''1'"_s
            << QStringList({u"TfrmAccountEditForm"_s, u"TfrmAccountQueryForm"_s});
        QTest::newRow("products")
            << MakeList([] { return new TfrmProductListForm(nullptr, u"0"_s); })
            << QStringList({u"frmProductListForm"_s, u"产品资料"_s, u"产品资料"_s,
                            u"设置产品的常规信息，如名称、规格等。"_s, u"列表"_s, u"记录数:8条."_s,
                            u" 共【8】条数据,第【2】条。"_s, u"记录数:7条."_s})
            << QStringList({u"添加(&A)"_s, u"修改(&E)"_s, u"删除(&D)"_s, u"查询(&Q)"_s, u"关闭(&C)"_s})
            << QStringList({u"请选择要删除 的数据?"_s, u"提示信息"_s, u"确实要删除此记录吗?\r\r"_s, u"提示信息"_s,
                            u"无数据"_s, u"提示信息"_s})
            << u"insert into product (产品编码, 产品名称) values (40, '样品')"_s << u"40"_s
            << u"delete from product where 1=1  and 产品编码=40"_s
            << QStringList({u"TfrmProductEditForm"_s, u"TfrmProductQueryForm"_s});
    }

    void listMembers()
    {
        QFETCH(MakeList, make);
        QFETCH(QStringList, texts);
        QFETCH(QStringList, buttons);
        QFETCH(QStringList, messages);
        QFETCH(QString, insertRow);
        QFETCH(QString, key);
        QFETCH(QString, deleteStatement);
        QFETCH(QStringList, dialogs);

        // The extra row is inserted before the window loads, so it is counted. The accounts list
        // then shows 5 rows, and 4 after the delete.
        dm->adc->Execute(insertRow);
        std::unique_ptr<TListWindow> list(make());
        // The unique_ptr owns the window, so deleting it on close would free it twice.
        list->setAttribute(Qt::WA_DeleteOnClose, false);
        list->show();
        QCOMPARE(list->objectName(), texts.at(0));
        QCOMPARE(list->windowTitle(), texts.at(1));
        QCOMPARE(list->HeaderTitle(), texts.at(2));
        QCOMPARE(list->HeaderSubtitle(), texts.at(3));
        QCOMPARE(list->pageControl()->tabText(0), texts.at(4));
        // Only visible buttons on the plToolbar panel count, in the order findChildren returns
        // them.
        QStringList shown;
        for (auto *b : list->findChildren<QToolButton *>())
            if (b->isVisible() && b->parentWidget()->objectName() == u"plToolbar")
                shown << b->text();
        QCOMPARE(shown, buttons);
        QCOMPARE(list->StatusText(), texts.at(5));
        // Row index 1 is the second record, which the scroll status text reports.
        list->aq_Data()->setRow(1);
        QCOMPARE(list->StatusText(), texts.at(6));

        const ListWindowDescription &d = list->description();
        // Only the class the factory makes is checked; mode 0 and key 7 just satisfy its
        // signature.
        QCOMPARE(QString::fromLatin1(d.editor(list.get(), 0, u"7"_s)->metaObject()->className()), dialogs.at(0));
        QCOMPARE(QString::fromLatin1(d.queryDialog(list.get())->metaObject()->className()), dialogs.at(1));

        MessageRecorder recorder;
        list->grdData()->clearSelection();
        // With nothing selected, the delete only shows the first message box.
        list->deleteSelectedRows();
        const int row = rowOfKey(*list, key);
        QVERIFY(row >= 0);
        list->grdData()->selectRow(row);
        recorder.answer(QMessageBox::Yes);
        // Collects every statement sent from here on; only the delete is compared, with its key
        // quoted. O'1 becomes 'O''1'.
        StatementLog log(dm->adc);
        QVERIFY(log.isValid());
        list->deleteSelectedRows();
        QCOMPARE(log.startingWith(u"delete"_s), QStringList{deleteStatement});

        // A clause that matches nothing empties the list, so the edit button shows the No Data
        // box, the third message.
        list->WhereText = {u" and 1=0"_s, {}};
        list->LoadList();
        list->SBEditClick();

        QStringList boxes;
        // Text and caption of each box, flattened in the order the boxes were shown.
        for (const MessageRequest &m : recorder.messages())
            boxes << m.text << m.caption;
        QCOMPARE(boxes, messages);
        QCOMPARE(recorder.messages().at(1).buttons, QMessageBox::Yes | QMessageBox::No);
        // The row went from the table, and with it from the list.
        list->WhereText.clear();
        list->LoadList();
        QCOMPARE(list->StatusText(), texts.at(7));
        QCOMPARE(rowOfKey(*list, key), -1);
    }

    // New codes follow the highest code and are padded to four digits. With no accounts the code
    // is 0001. With 0001 and 0041 it is 0042, not 0003. After 0009 the padding still holds: 0010.
    void newAccountCode_data()
    {
        QTest::addColumn<QStringList>("codes");
        QTest::addColumn<QString>("expected");

        QTest::newRow("no accounts") << QStringList() << u"0001"_s;
        QTest::newRow("up to 0041") << QStringList({u"0001"_s, u"0041"_s}) << u"0042"_s;
        QTest::newRow("after 0009") << QStringList({u"0009"_s}) << u"0010"_s;
    }

    void newAccountCode()
    {
        QFETCH(QStringList, codes);
        QFETCH(QString, expected);

        // Emptied first, so only the row's codes decide the next one.
        dm->adc->Execute(u"delete from xt_tc_Account"_s);
        for (const QString &code : std::as_const(codes))
            dm->adc->Execute(u"insert into xt_tc_Account (AccountID, AccountName) values ('%1', 'a')"_s.arg(code));
        MessageRecorder messages;
        TfrmAccountEditForm editor;
        showAndWait(&editor);
        QCOMPARE(editor.NewCode, expected);
        // The 1=2 condition opens an empty dataset that takes the new record.
        QCOMPARE(editor.aq_Data()->sql(), u"select * from xt_tc_account where 1=2 "_s);
        QCOMPARE(editor.findChild<QLabel *>(u"lblCaption"_s)->text(), u"New Account"_s);
        QCOMPARE(editor.findChild<QLabel *>(u"lblSubCaption"_s)->text(),
                 u"To create a new account,enter your Info,then click [Save] button"_s);
        QCOMPARE(QApplication::focusWidget(), editor.edtName());

        // The code was taken when the dialog opened; a later account does not move it.
        dm->adc->Execute(u"insert into xt_tc_Account (AccountID, AccountName) values ('9000', 'later')"_s);
        QTest::keyClicks(editor.edtName(), u"Travel fund"_s);
        QTest::keyClicks(editor.edtStartValue(), u"1250"_s);
        editor.edtRemark()->setText(u"for the summer"_s);
        editor.dtpCreateDate()->setDate(QDate(2024, 2, 29));
        // Ctrl+S saves from any field of the editor.
        QTest::keyClick(editor.edtName(), Qt::Key_S, Qt::ControlModifier);

        QCOMPARE(messages.texts(), QStringList());
        QCOMPARE(editor.result(), int(QDialog::Accepted));
        const QString where = u" from xt_tc_Account where AccountID='%1'"_s.arg(expected);
        QCOMPARE(valueInBook(u"select AccountName"_s + where).toString(), u"Travel fund"_s);
        // The typed 1250 is stored as whole units, 1250 times Money::Scale.
        QCOMPARE(valueInBook(u"select BeginBalance"_s + where).value<Money>(), Money::fromUnits(1250 * Money::Scale));
        QCOMPARE(valueInBook(u"select Remark"_s + where).toString(), u"for the summer"_s);
        // Stored as the item editor stores its dates, so the lists read a date.
        QCOMPARE(valueInBook(u"select CreateDate || ''"_s + where).toString(), u"2024-02-29"_s);
        // Read through the view, the stored text comes back as a QDate.
        QCOMPARE(valueInBook(u"select CreateDate from xt_vc_Account where AccountID='%1'"_s.arg(expected)).toDate(),
                 QDate(2024, 2, 29));
    }

    void editAccount_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QDate>("created");
        QTest::addColumn<QString>("balance");

        // The sample account has a balance with cents. The second row uses the account with a
        // quote in its code, inserted below, to show the doubled quote in the loading statement.
        QTest::newRow("sample account with cents")
            << u"0002"_s << u"select * from xt_tc_Account where AccountID='0002'"_s << QDate(2024, 1, 1)
            << u"3120.45"_s;
        QTest::newRow("code with a quote")
            << u"O'1"_s << u"select * from xt_tc_Account where AccountID='O''1'"_s << QDate(2023, 3, 3) << u"7"_s;
    }

    void editAccount()
    {
        QFETCH(QString, key);
        QFETCH(QString, sql);
        QFETCH(QDate, created);
        QFETCH(QString, balance);

        dm->adc->Execute(u"insert into xt_tc_Account (AccountID, AccountName, BeginBalance, CreateDate) "
                         "values ('O''1', 'Quoted', 7, '2023-03-03')"_s);
        // Counting before and after shows that an edit updates the row and adds none.
        const auto count = [] { return valueInBook(u"select count(*) from xt_tc_Account"_s).toInt(); };
        const int before = count();
        MessageRecorder messages;
        TfrmAccountEditForm editor;
        // Mode 0 with a KeyValue loads that one row, as the compared statement shows.
        editor.Mode = 0;
        editor.KeyValue = key;
        showAndWait(&editor);
        QCOMPARE(ClauseText({editor.aq_Data()->sql(), editor.aq_Data()->values()}), sql);
        QCOMPARE(editor.dtpCreateDate()->date(), created);
        QCOMPARE(editor.edtStartValue()->text(), balance);
        QCOMPARE(QApplication::focusWidget(), editor.edtName());

        editor.edtName()->setText(u"Renamed"_s);
        editor.dtpCreateDate()->setDate(QDate(2030, 5, 5));
        editor.findChild<QPushButton *>(u"Button1"_s)->click();

        QCOMPARE(messages.count(), 0);
        QCOMPARE(editor.result(), int(QDialog::Accepted));
        QCOMPARE(count(), before);
        // Reuses the already quoted key after '=', so O'1 stays 'O''1'.
        const QString where = u" from xt_tc_Account where AccountID="_s + sql.section(u'=', 1);
        QCOMPARE(valueInBook(u"select AccountName"_s + where).toString(), u"Renamed"_s);
        // The checked value is the date the row had, not the date put in the picker before saving.
        QCOMPARE(valueInBook(u"select CreateDate"_s + where).toDate(), created);
        // A stored balance with cents is kept whole, not turned into digits only.
        QCOMPARE(valueInBook(u"select BeginBalance"_s + where).value<Money>().toString(), balance);
    }

    // Typed keys and pastes that are not digits are refused whole, each with a
    // message naming what is taken: the field never holds another number.
    void openingBalanceKeys_data()
    {
        QTest::addColumn<QTestEventList>("keys");
        QTest::addColumn<QString>("clipboard");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QStringList>("refused");

        // Worked example: of the keys 1 2 . 5 0, only the point is refused and reported, so the
        // field shows 1250.
        QTestEventList decimals;
        decimals.addKeyClicks(u"12.50"_s);
        QTest::newRow("a point is refused") << decimals << QString() << u"1250"_s << QStringList{u"."_s};
        QTestEventList minus;
        minus.addKeyClicks(u"-5"_s);
        QTest::newRow("a minus is refused") << minus << QString() << u"5"_s << QStringList{u"-"_s};
        QTestEventList exponent;
        exponent.addKeyClicks(u"1e15"_s);
        QTest::newRow("an exponent is refused") << exponent << QString() << u"115"_s << QStringList{u"e"_s};
        // The blank, x and + are each refused with a message; 5 goes in, Backspace removes it, and
        // 6 leaves 46.
        QTestEventList letters;
        letters.addKeyClicks(u"4 x+5"_s);
        letters.addKeyClick(Qt::Key_Backspace);
        letters.addKeyClicks(u"6"_s);
        QTest::newRow("blanks and letters refused, backspace works")
            << letters << QString() << u"46"_s << QStringList{u" "_s, u"x"_s, u"+"_s};
        QTestEventList paste;
        paste.addKeyClicks(u"9"_s);
        paste.addKeyClick(Qt::Key_V, Qt::ControlModifier);
        QTest::newRow("a paste with separators is refused whole")
            << paste << u"1,234.56"_s << u"9"_s << QStringList{u"1,234.56"_s};
        QTest::newRow("a paste with a sign and letters is refused whole")
            << paste << u"-1,234.5 EUR"_s << u"9"_s << QStringList{u"-1,234.5 EUR"_s};
        QTest::newRow("a paste of digits goes in") << paste << u"0042"_s << u"90042"_s << QStringList();
        // After select-all, the refused keys neither type nor clear, so 125 stays selected and
        // unchanged.
        QTestEventList overSelection;
        overSelection.addKeyClicks(u"125"_s);
        overSelection.addKeyClick(Qt::Key_A, Qt::ControlModifier);
        overSelection.addKeyClicks(u"x."_s);
        QTest::newRow("a refused key keeps the selection")
            << overSelection << QString() << u"125"_s << QStringList{u"x"_s, u"."_s};
        QTestEventList pasteOverSelection;
        pasteOverSelection.addKeyClicks(u"77"_s);
        pasteOverSelection.addKeyClick(Qt::Key_A, Qt::ControlModifier);
        pasteOverSelection.addKeyClick(Qt::Key_V, Qt::ControlModifier);
        QTest::newRow("a refused paste keeps the selection")
            << pasteOverSelection << u"12.5"_s << u"77"_s << QStringList{u"12.5"_s};
    }

    void openingBalanceKeys()
    {
        QFETCH(QTestEventList, keys);
        QFETCH(QString, clipboard);
        QFETCH(QString, shown);
        QFETCH(QStringList, refused);

        // The paste rows need a working clipboard; where the text does not come back, the row is
        // skipped.
        if (!clipboard.isEmpty()) {
            QGuiApplication::clipboard()->setText(clipboard);
            if (QGuiApplication::clipboard()->text() != clipboard)
                QSKIP("no clipboard on this platform");
        }
        MessageRecorder messages;
        TfrmAccountEditForm editor;
        showAndWait(&editor);
        editor.edtStartValue()->setFocus();
        keys.simulate(editor.edtStartValue());
        // Lets queued events, such as the refusal messages, run before the checks.
        QCoreApplication::processEvents();
        QCOMPARE(editor.edtStartValue()->text(), shown);
        QCOMPARE(messages.count(), refused.size());
        for (int i = 0; i < refused.size(); ++i) {
            const QString text = messages.messages().at(i).text;
            // Each message names the allowed digits and quotes the exact refused key or pasted
            // text, in the order typed.
            QVERIFY2(text.contains(u"digits 0 to 9"_s) && text.contains(u'"' + refused.at(i) + u'"'), qPrintable(text));
        }
        // Enter goes on to the next field.
        QTest::keyClick(editor.edtStartValue(), Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), editor.edtRemark());
    }

    void openingBalanceOnSave_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("saved");
        QTest::addColumn<QString>("stored");

        // The limit is 14 digits: fourteen nines are saved, and a 15-digit value is refused. Empty
        // is saved as 0.
        QTest::newRow("empty starts at zero") << QString() << true << u"0"_s;
        QTest::newRow("largest amount") << u"99999999999999"_s << true << u"99999999999999"_s;
        QTest::newRow("too large") << u"100000000000000"_s << false << QString();
        QTest::newRow("far too large") << u"123456789012345678901234567890"_s << false << QString();
    }

    void openingBalanceOnSave()
    {
        QFETCH(QString, typed);
        QFETCH(bool, saved);
        QFETCH(QString, stored);

        MessageRecorder messages;
        TfrmAccountEditForm editor;
        showAndWait(&editor);
        editor.edtName()->setText(u"Spare"_s);
        QTest::keyClicks(editor.edtStartValue(), typed);
        // Saving from another field shows that a refusal moves the focus back to the balance
        // field.
        editor.edtName()->setFocus();
        QTest::keyClick(editor.edtName(), Qt::Key_S, Qt::ControlModifier);

        // 0005 is the code the editor gives the new account in the sample book.
        const QVariant balance =
            valueInBook(u"select BeginBalance from xt_tc_Account where AccountID='0005'"_s);
        if (saved) {
            QCOMPARE(messages.count(), 0);
            QCOMPARE(editor.result(), int(QDialog::Accepted));
            QVERIFY(!balance.isNull());
            QCOMPARE(balance.value<Money>().toString(), stored);
        } else {
            QCOMPARE(messages.texts(), QStringList{u"Please input an opening balance below 100,000,000,000,000!"_s});
            QCOMPARE(messages.messages().first().caption, u"Message"_s);
            QVERIFY(editor.isVisible());
            QCOMPARE(editor.edtStartValue()->text(), typed);
            QCOMPARE(QApplication::focusWidget(), editor.edtStartValue());
            // Invalid, not just null, means no row was written at all.
            QVERIFY(!balance.isValid());
        }
    }

    void cancelAsks_data()
    {
        QTest::addColumn<MakeEditor>("make");
        QTest::addColumn<QString>("question");

        QTest::newRow("account") << MakeEditor([] { return new TfrmAccountEditForm; })
                                 << u"Do you wish to cancel the operation?"_s;
        QTest::newRow("product") << MakeEditor([] { return new TfrmProductEditForm; })
                                 << u"是否取消产品资料登记操作?"_s;
    }

    void cancelAsks()
    {
        QFETCH(MakeEditor, make);
        QFETCH(QString, question);

        // Counts of both tables in one string show that neither catalogue changed.
        const QString tables = u"select (select count(*) from xt_tc_Account) || '/' || (select count(*) from product)"_s;
        const QString before = valueInBook(tables).toString();
        MessageRecorder messages;
        // Two answers are queued: No for the Escape question, which keeps the dialog and its text,
        // then Yes for the cancel button, which closes it rejected.
        messages.answer(QMessageBox::No);
        messages.answer(QMessageBox::Yes);
        std::unique_ptr<TEditForm> editor(make());
        showAndWait(editor.get());
        auto *name = editor->findChild<QLineEdit *>(u"edtName"_s);
        QTest::keyClicks(name, u"Half typed"_s);
        QTest::keyClick(name, Qt::Key_Escape);
        QVERIFY(editor->isVisible());
        QCOMPARE(name->text(), u"Half typed"_s);
        editor->findChild<QPushButton *>(u"Button2"_s)->click();

        QCOMPARE(messages.texts(), QStringList({question, question}));
        for (const MessageRequest &m : messages.messages()) {
            QCOMPARE(m.buttons, QMessageBox::Yes | QMessageBox::No);
            // Both questions default to No, so pressing Enter on them keeps the dialog.
            QCOMPARE(m.defaultButton, QMessageBox::No);
        }
        QVERIFY(!editor->isVisible());
        QCOMPARE(editor->result(), int(QDialog::Rejected));
        QCOMPARE(valueInBook(tables).toString(), before);
    }

    void newProductWithTypedUnit()
    {
        // Units in an order of their own, not sorted.
        dm->adc->Execute(u"delete from units"_s);
        dm->adc->Execute(u"insert into units (计量单位) values ('卷'), ('打'), ('对')"_s);
        StatementLog log(dm->adc);
        QVERIFY(log.isValid());
        MessageRecorder messages;
        TfrmProductEditForm editor;
        showAndWait(&editor);
        QCOMPARE(editor.aq_Data()->sql(), u"select * from product where 1=2 "_s);
        QCOMPARE(editor.findChild<QTabWidget *>()->tabText(0), u"产品资料登记"_s);
        // Filtering on "from " keeps only the selects. The new product opens its empty dataset
        // first and loads the units after.
        QCOMPARE(log.all().filter(u"from "_s),
                 QStringList({u"select * from product where 1=2 "_s, u"select 计量单位  from units "_s}));
        QCOMPARE(dm->AQ_Query->sql(), u"select 计量单位  from units "_s);
        // The shared AQ_Query fills the unit list and is closed again afterwards.
        QVERIFY(!dm->AQ_Query->Active());
        QStringList items;
        for (int i = 0; i < editor.cboUnit()->count(); ++i)
            items << editor.cboUnit()->itemText(i);
        QCOMPARE(items, QStringList({u"卷"_s, u"打"_s, u"对"_s}));
        // Filling the list chooses no unit for the new product.
        QCOMPARE(editor.cboUnit()->currentText(), QString());
        QCOMPARE(QApplication::focusWidget(), editor.edtName());

        editor.edtName()->setText(u"钢卷尺"_s);
        QTest::keyClicks(editor.edtAddr(), u"GJ-5M"_s);
        // A unit that is not in the list, typed as free text.
        editor.cboUnit()->setEditText(u"盒"_s);
        QTest::keyClick(editor.edtName(), Qt::Key_S, Qt::ControlModifier);

        QCOMPARE(messages.count(), 0);
        QCOMPARE(editor.result(), int(QDialog::Accepted));
        // The new product has the highest code, so it is the last row in code order.
        QCOMPARE(column(u"select 产品名称 || '|' || 型号 || '|' || 计量单位 from product order by 产品编码"_s).last(),
                 u"钢卷尺|GJ-5M|盒"_s);
        // A typed unit goes into the product only; the units stay as they were.
        QCOMPARE(column(u"select 计量单位 from units"_s), items);
    }

    void editProductLoadsUnitsFirst()
    {
        StatementLog log(dm->adc);
        QVERIFY(log.isValid());
        TfrmProductEditForm editor;
        editor.Mode = 0;
        editor.KeyValue = u"2"_s;
        showAndWait(&editor);
        // In edit mode the units are read before the product row, the opposite of the new-product
        // order. The row's unit then shows as the combo's current text.
        QCOMPARE(log.all().filter(u"from "_s),
                 QStringList({u"select 计量单位  from units "_s, u"select * from product where 产品编码=2"_s}));
        QCOMPARE(editor.edtName()->text(), u"电动螺丝刀"_s);
        QCOMPARE(editor.edtAddr()->text(), u"DL-12V"_s);
        QCOMPARE(editor.cboUnit()->currentText(), u"台"_s);
        // The sample book holds 10 units.
        QCOMPARE(editor.cboUnit()->count(), 10);
        QCOMPARE(QApplication::focusWidget(), editor.edtName());

        // Chooses an existing unit and saves with Button1.
        editor.cboUnit()->setCurrentIndex(editor.cboUnit()->findText(u"套"_s));
        editor.findChild<QPushButton *>(u"Button1"_s)->click();
        QCOMPARE(editor.result(), int(QDialog::Accepted));
        QCOMPARE(column(u"select 产品名称 || '|' || 计量单位 from product where 产品编码=2"_s),
                 QStringList{u"电动螺丝刀|套"_s});
    }

    void productNameRequired_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("empty") << QString();
        // Blanks alone count as no name.
        QTest::newRow("blanks only") << u"   "_s;
    }

    void productNameRequired()
    {
        QFETCH(QString, name);

        const QStringList before = column(u"select 产品编码 from product"_s);
        MessageRecorder messages;
        TfrmProductEditForm editor;
        showAndWait(&editor);
        editor.edtName()->setText(name);
        editor.edtAddr()->setText(u"X-1"_s);
        editor.cboUnit()->setEditText(u"个"_s);
        editor.edtAddr()->setFocus();
        // Saving is refused: the message names the field, focus returns to the name, and the other
        // fields and the product table stay as they were.
        QTest::keyClick(editor.edtAddr(), Qt::Key_S, Qt::ControlModifier);

        QCOMPARE(messages.texts(), QStringList{u"请输入产品名称!"_s});
        QCOMPARE(messages.messages().first().caption, u"Message"_s);
        QCOMPARE(messages.messages().first().icon, QMessageBox::Information);
        QVERIFY(editor.isVisible());
        QCOMPARE(editor.result(), 0);
        QCOMPARE(QApplication::focusWidget(), editor.edtName());
        QCOMPARE(editor.edtName()->text(), name);
        QCOMPARE(editor.edtAddr()->text(), u"X-1"_s);
        QCOMPARE(editor.cboUnit()->currentText(), u"个"_s);
        QCOMPARE(column(u"select 产品编码 from product"_s), before);
    }

    void clauses_data()
    {
        QTest::addColumn<bool>("account");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("model");
        QTest::addColumn<QString>("where");

        // The builders wrap the text in % wildcards, double quotes, add an escape clause and join
        // two fields with " and". An empty field adds nothing, so both empty gives an empty
        // clause. The column name AccoutName is used as it stands.
        QTest::newRow("account name") << true << u"cash"_s << QString() << u" and AccoutName like '%cash%' escape '\\'"_s;
        QTest::newRow("account name with a quote")
            << true << u"O'Brien"_s << QString() << u" and AccoutName like '%O''Brien%' escape '\\'"_s;
        QTest::newRow("account, empty") << true << QString() << QString() << QString();
        QTest::newRow("product name") << false << u"电缆"_s << QString() << u" and 产品名称 like '%电缆%' escape '\\'"_s;
        QTest::newRow("product model") << false << QString() << u"BV"_s << u" and 型号 like '%BV%' escape '\\'"_s;
        QTest::newRow("product, both")
            << false << u"椅"_s << u"YZ"_s << u" and 产品名称 like '%椅%' escape '\\' and 型号 like '%YZ%' escape '\\'"_s;
        QTest::newRow("product model with a quote")
            << false << QString() << u"5'"_s << u" and 型号 like '%5''%' escape '\\'"_s;
        QTest::newRow("product, both empty") << false << QString() << QString() << QString();
    }

    void clauses()
    {
        QFETCH(bool, account);
        QFETCH(QString, name);
        QFETCH(QString, model);
        QFETCH(QString, where);

        // ClauseText renders the statement and its values as one text, which is compared with the
        // expected fragment.
        QCOMPARE(ClauseText(account ? CatalogueStatements::AccountQueryWhereText(name) : CatalogueStatements::ProductQueryWhereText(name, model)), where);
    }

    void queryDialogs_data()
    {
        QTest::addColumn<bool>("account");
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<QString>("where");
        QTest::addColumn<QString>("found");

        // texts: header lines, buttons, field labels.
        QTest::newRow("account") << true
                                 << QStringList({u"Intruduction"_s, u"Search Account"_s, u"OK(&Ent)"_s,
                                                 u"Close(&ESC)"_s, u"Account Name:"_s})
                                 << u" and AccoutName like '%Sav%' escape '\\'"_s << u"Savings account"_s;
        QTest::newRow("product") << false
                                 << QStringList({u"功能介绍"_s, u"数据检索"_s, u"确定(&Ent)"_s, u"关闭(&ESC)"_s,
                                                 u"产品名称:"_s, u"    型号:"_s})
                                 << u" and 产品名称 like '%椅%' escape '\\' and 型号 like '%YZ%' escape '\\'"_s << u"人体工学办公椅"_s;
    }

    void queryDialogs()
    {
        QFETCH(bool, account);
        QFETCH(QStringList, texts);
        QFETCH(QString, where);
        QFETCH(QString, found);

        std::unique_ptr<TQueryForm> dialog;
        if (account) {
            auto *d = new TfrmAccountQueryForm;
            dialog.reset(d);
            // The account field is filled by key clicks, and the product name by setText with the
            // model typed, so both ways of input reach the clause.
            QTest::keyClicks(d->edtID(), u"Sav"_s);
        } else {
            auto *d = new TfrmProductQueryForm;
            dialog.reset(d);
            d->edtID()->setText(u"椅"_s);
            QTest::keyClicks(d->edtXH(), u"YZ"_s);
        }
        // Header lines and buttons first, then the direct child labels of Panel2 in their order.
        QStringList shown{dialog->Label1()->text(), dialog->Label2()->text(), dialog->btnOk()->text(),
                          dialog->btnCancel()->text()};
        for (const QLabel *label : dialog->Panel2()->findChildren<QLabel *>(Qt::FindDirectChildrenOnly))
            shown << label->text();
        QCOMPARE(shown, texts);

        dialog->btnOk()->click();
        QCOMPARE(dialog->result(), int(QDialog::Accepted));
        QCOMPARE(ClauseText(dialog->WhereText), where);
        const QString table = account ? u"xt_vc_Account"_s : u"product"_s;
        const QString name = account ? u"AccountName"_s : u"产品名称"_s;
        // Runs the built clause with its bound values against the view or table; exactly one
        // sample row matches.
        QCOMPARE(column(u"select "_s + name + u" from "_s + table + u" where 1=1 "_s + dialog->WhereText.text,
                        dialog->WhereText.values),
                 QStringList{found});
    }
};

QTEST_MAIN(TestAccountsProducts)
#include "tst_accountsproducts.moc"
