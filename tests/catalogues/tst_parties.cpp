/*
 * Qt Test suite for the supplier and customer catalogues: their list windows, their edit dialogs
 * and the customer search dialog. Each test function, and each data row, starts from a fresh
 * temporary program directory with the sample book opened; tests fed a "table" column run once per
 * catalogue. Dialogs that a list opens are handed to a runner set with SetDialogRunner, which
 * inspects and drives them in place of a user. MessageRecorder records message boxes and replies
 * with answers queued in advance. The outcome is then read back from the book itself through
 * rowInBook and rowsInBook, which query dm->adc directly.
 */
#include "core/statements/CatalogueStatements.h"
#include "core/data/Connection.h"
#include "gui/catalogues/CustomerEditForm.h"
#include "gui/catalogues/CustomerListForm.h"
#include "gui/catalogues/CustomerQueryForm.h"
#include "gui/base/DataGrid.h"
#include "core/base/IniFile.h"
#include "core/base/ProgramDir.h"
#include "core/data/Query.h"
#include "gui/catalogues/SupplierEditForm.h"
#include "gui/catalogues/SupplierListForm.h"
#include "core/data/Tdm.h"
#include "ClauseText.h"
#include "TestSupport.h"

#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlDriver>
#include <QStatusBar>
#include <QTabWidget>
#include <QToolButton>
#include <QtTest>

#include <sqlite3.h>

#include <functional>
#include <memory>

using namespace Qt::Literals::StringLiterals;

namespace {

// The address block that both catalogues share: field object name and column.
const QList<std::pair<QString, QString>> AddressBlock = {
    {u"edtAddr"_s, u"单位地址"_s},    {u"edtOwner"_s, u"法定代表人"_s}, {u"edtWT"_s, u"委托代表人"_s},
    {u"edtTel"_s, u"电话"_s},         {u"edtBank"_s, u"开户行"_s},       {u"edtAccount"_s, u"账号"_s},
    {u"edtTaxAccount"_s, u"税号"_s}, {u"edtPost"_s, u"邮编"_s},
};

// The party catalogues by their table: the list, the editor, the key and name columns.
std::unique_ptr<TListWindow> makeList(const QString &table)
{
    // Any table other than "supplier" yields the customer list, so a misspelt table name silently
    // tests customers.
    if (table == u"supplier"_s)
        return std::make_unique<TfrmSupplierListForm>(nullptr, u"0"_s);
    return std::make_unique<TfrmCustomerListForm>(nullptr, u"0"_s);
}

// Same rule as makeList: anything but "supplier" gives the customer editor.
std::unique_ptr<TPartyEditForm> makeEditor(const QString &table)
{
    if (table == u"supplier"_s)
        return std::make_unique<TfrmSupplierEditForm>();
    return std::make_unique<TfrmCustomerEditForm>();
}

// Key column used in where clauses; like the other helpers it falls back to the customer
// catalogue.
QString keyOf(const QString &table)
{
    return table == u"supplier"_s ? u"供方编码"_s : u"客户编码"_s;
}

// Name column, which fieldsOf puts first so that it lines up with edtName and with the first test
// value.
QString nameOf(const QString &table)
{
    return table == u"supplier"_s ? u"供方名称"_s : u"客户名称"_s;
}

// Field object name -> column, the name first.
QList<std::pair<QString, QString>> fieldsOf(const QString &table)
{
    // Order matters: newRowIsSavedWithEveryField pairs these nine entries (the name plus the eight
    // address fields) with its nine values by index.
    return QList<std::pair<QString, QString>>{{u"edtName"_s, nameOf(table)}} + AddressBlock;
}

// Column -> text of one row of the book, empty when there is no such row.
QMap<QString, QString> rowInBook(const QString &table, const QString &key)
{
    // The key is joined into the SQL without quotes, so it must be plain numeric text such as "2".
    // QMap keeps columns sorted, so whole-row comparisons cover every column, RowVersion included.
    Query q(dm->adc);
    dm->RunSql(&q, u"select * from "_s + table + u" where "_s + keyOf(table) + u'=' + key, 1);
    QMap<QString, QString> row;
    // The IsEmpty check ends the loop before the first column when no row matches, which leaves
    // the map empty.
    for (int c = 0; !q.IsEmpty() && c < q.fieldCount(); ++c)
        row.insert(q.field(c).name, q.value(0, c).toString());
    return row;
}

int rowsInBook(const QString &table)
{
    Query q(dm->adc);
    // count(*) comes back as a single row and column, read at (0, 0).
    dm->RunSql(&q, u"select count(*) from "_s + table, 1);
    return q.value(0, 0).toInt();
}

QStringList keysInList(const TListWindow &list)
{
    QStringList keys;
    const Query *q = list.aq_Data();
    // Keys come out in the dataset's row order, as the grid shows them, so comparisons also check
    // the order.
    for (int r = 0; r < q->RecordCount(); ++r)
        keys << q->value(r, q->fieldIndex(list.KeyField)).toString();
    return keys;
}

QLineEdit *field(const QWidget *editor, const QString &name)
{
    // Searches all descendants and gives null when nothing has that object name; most callers
    // dereference the result without a check.
    return editor->findChild<QLineEdit *>(name);
}

// The text of the label beside a field.
QString labelOf(const QWidget *editor, const QWidget *edit)
{
    // A label counts as belonging to a field only through its buddy; with no buddied label the
    // empty string comes back, and the label comparison then fails.
    const auto labels = editor->findChildren<QLabel *>();
    for (const QLabel *label : labels)
        if (label->buddy() == edit)
            return label->text();
    return QString();
}

}

// Test class whose slots QTest runs in order, calling init before and cleanup after each function
// and each data row.
class TestParties : public QObject
{
    Q_OBJECT

private:
    // Owns the temporary program directory for one test run; it is dropped in cleanup so the next
    // run gets its own.
    std::unique_ptr<TempProgramDir> m_dir;

    // Most data functions start with this, so the first value streamed into each row is the table
    // name.
    static void addTableColumn()
    {
        QTest::addColumn<QString>("table");
    }

private Q_SLOTS:
    void init()
    {
        m_dir = std::make_unique<TempProgramDir>();
        QVERIFY(m_dir->isValid());
        // The test stops here unless the sample book opens in the new directory.
        QVERIFY(OpenTestBook());
    }

    void cleanup()
    {
        // Releases the directory after each run, before the next init makes another.
        m_dir.reset();
    }

    // The two lists differ in their visible buttons: only the customer list shows the search
    // button.
    void listDescriptions_data()
    {
        addTableColumn();
        QTest::addColumn<QString>("component");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("subtitle");
        QTest::addColumn<QStringList>("shown");
        QTest::addColumn<QString>("deleteStatement");

        // The delete statement has two spaces after "1=1": the base clause " where 1=1 " ends in a
        // space, and the key clause " and 供方编码=2" starts with one.
        QTest::newRow("suppliers") << u"supplier"_s << u"frmSupplierListForm"_s << u"供方资料"_s
                                   << u"设置供方的常规信息，如名称、联系方式等。"_s
                                   << QStringList({u"添加(&A)"_s, u"修改(&E)"_s, u"删除(&D)"_s, u"关闭(&C)"_s})
                                   << u"delete from supplier where 1=1  and 供方编码=2"_s;
        QTest::newRow("customers") << u"customer"_s << u"frmCustomerListForm"_s << u"客户资料"_s
                                   << u"设置客户的常规信息，如名称、联系方式等。"_s
                                   << QStringList({u"添加(&A)"_s, u"修改(&E)"_s, u"删除(&D)"_s, u"查询(&Q)"_s,
                                                   u"关闭(&C)"_s})
                                   << u"delete from customer where 1=1  and 客户编码=2"_s;
    }

    void listDescriptions()
    {
        QFETCH(QString, table);
        QFETCH(QString, component);
        QFETCH(QString, caption);
        QFETCH(QString, subtitle);
        QFETCH(QStringList, shown);
        QFETCH(QString, deleteStatement);

        std::unique_ptr<TListWindow> list = makeList(table);
        QCOMPARE(list->objectName(), component);
        QCOMPARE(list->windowTitle(), caption);
        QCOMPARE(list->HeaderTitle(), caption);
        QCOMPARE(list->HeaderSubtitle(), subtitle);
        QCOMPARE(list->pageControl()->count(), 1);
        QCOMPARE(list->pageControl()->tabText(0), u"列表"_s);

        QStringList captions, visible;
        // Buttons are collected in layout order, and layout items that are not tool buttons are
        // skipped.
        QLayout *bar = list->findChild<QWidget *>(u"plToolbar"_s)->layout();
        for (int i = 0; i < bar->count(); ++i)
            if (auto *b = qobject_cast<QToolButton *>(bar->itemAt(i)->widget())) {
                captions << b->text();
                if (!b->isHidden())
                    visible << b->text();
            }
        // Both lists hold all seven buttons; the data row decides only which of them are visible.
        QCOMPARE(captions, QStringList({u"添加(&A)"_s, u"修改(&E)"_s, u"删除(&D)"_s, u"查询(&Q)"_s, u"Custom(&U)"_s,
                                        u"Help(&F)"_s, u"关闭(&C)"_s}));
        QCOMPARE(visible, shown);

        // The search opens a dialog only where the member has one.
        QString opened;
        // The runner stands in for running the dialog; returning Rejected acts as if the user
        // closed it. For suppliers no dialog is created, so opened stays empty.
        list->SetDialogRunner([&](QDialog *dialog) {
            opened = dialog->objectName();
            return int(QDialog::Rejected);
        });
        list->SBPrintClick();
        QCOMPARE(opened, shown.contains(u"查询(&Q)"_s) ? u"frmCustomerQueryForm"_s : QString());

        // A fresh list loads with the neutral clause " where 1=1 ", to which filters are appended.
        QCOMPARE(list->aq_Data()->sql(), u"select * from "_s + table + u" where 1=1 "_s);
        // Before any row is made current the status shows the count alone; once a row is current
        // it shows count and position, and row index 1 is reported as the second record.
        QCOMPARE(list->StatusText(), u"记录数:3条."_s);
        list->aq_Data()->setRow(1);
        QCOMPARE(list->StatusText(), u" 共【3】条数据,第【2】条。"_s);

        MessageRecorder messages;
        // With nothing selected, deleting only asks the user to select rows and runs no statement.
        list->grdData()->clearSelection();
        list->deleteSelectedRows();
        list->grdData()->selectRow(1);
        // The Yes is queued before the second delete so that its confirmation question is
        // answered.
        messages.answer(QMessageBox::Yes);
        // Started after the empty attempt, so the log holds only statements from the confirmed
        // delete.
        StatementLog log(dm->adc);
        QVERIFY(log.isValid());
        list->deleteSelectedRows();
        QCOMPARE(messages.texts(), QStringList({u"请选择要删除 的数据?"_s, u"确实要删除此记录吗?\r\r"_s}));
        for (const MessageRequest &m : messages.messages())
            QCOMPARE(m.caption, u"提示信息"_s);
        QCOMPARE(log.startingWith(u"delete"_s), QStringList{deleteStatement});
        // Row index 1 held key 2, so keys 1 and 3 are left, still in order.
        QCOMPARE(keysInList(*list), QStringList({u"1"_s, u"3"_s}));

        messages.clear();
        // A clause that matches nothing, with no bound values, empties the list on reload.
        list->WhereText = {u" and 1=0"_s, {}};
        list->LoadList();
        QCOMPARE(list->StatusText(), u"记录数:0条."_s);
        // Editing an empty list gives an information message instead of an editor.
        list->SBEditClick();
        QCOMPARE(messages.texts(), QStringList({u"无数据"_s}));
        QCOMPARE(messages.messages().first().caption, u"提示信息"_s);
        QCOMPARE(messages.messages().first().icon, QMessageBox::Information);
    }

    void newRowIsSavedWithEveryField_data()
    {
        addTableColumn();
        QTest::addColumn<QString>("editorName");
        QTest::addColumn<QString>("page");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("subtitle");

        QTest::newRow("supplier") << u"supplier"_s << u"frmSupplierEditForm"_s << u"供方资料登记"_s << u"供方资料"_s
                                  << u"设置供方的常规信息，如名称、联系方式等。"_s;
        QTest::newRow("customer") << u"customer"_s << u"frmCustomerEditForm"_s << u"客户资料登记"_s << u"客户资料"_s
                                  << u"设置客户的常规信息，如名称、联系方式等。"_s;
    }

    // Checks the whole add path from the list: the dialog's layout, its starting state, the save
    // by shortcut and how the list looks afterwards.
    void newRowIsSavedWithEveryField()
    {
        QFETCH(QString, table);
        QFETCH(QString, editorName);
        QFETCH(QString, page);
        QFETCH(QString, caption);
        QFETCH(QString, subtitle);

        // The input method setting is written before the list and editor are built; the test then
        // expects every field to carry it in the inputMethodName property.
        IniFile(ProgramDir() + u"Connect.ini"_s).WriteString(u"IME"_s, u"CURIME"_s, u"fcitx-pinyin"_s);
        // Values in fieldsOf order: the name first, then the eight address fields.
        const QStringList values{u"杭州明远电子有限公司"_s, u"浙江省杭州市西湖区文三路90号"_s, u"钱志远"_s,
                                 u"徐蕾"_s, u"0571-8765 4321"_s, u"中国银行杭州西湖支行"_s,
                                 u"3560 5812 0000 7788"_s, u"91330106MA2B3C4D5E"_s, u"310012"_s};
        const auto fields = fieldsOf(table);
        std::unique_ptr<TListWindow> list = makeList(table);
        // A row other than the last is made current first, so the final status check shows the
        // list moving to the new row.
        list->aq_Data()->setRow(1);

        int mode = -1;
        QString sql, name, shownCaption, shownSubtitle;
        QStringList pages, labels, buttons, inputMethods;
        QSize size;
        bool focusOnName = false;
        // Results are stored in locals and compared only after SBAddClick returns.
        list->SetDialogRunner(runner([&](QDialog *dialog) {
            auto *editor = qobject_cast<TPartyEditForm *>(dialog);
            QVERIFY(editor);
            name = editor->objectName();
            mode = editor->Mode;
            // ClauseText merges the dataset's SQL with its bound values, so the comparison sees
            // one plain clause.
            sql = ClauseText({editor->aq_Data()->sql(), editor->aq_Data()->values()});
            size = editor->size();
            for (int i = 0; i < editor->pageControl()->count(); ++i)
                pages << editor->pageControl()->tabText(i);
            shownCaption = editor->findChild<QLabel *>(u"lblCaption"_s)->text();
            shownSubtitle = editor->findChild<QLabel *>(u"lblSubCaption"_s)->text();
            buttons << editor->findChild<QPushButton *>(u"Button1"_s)->text()
                    << editor->findChild<QPushButton *>(u"Button2"_s)->text();
            // Read before any field is filled, so it records where focus was when the dialog
            // opened.
            focusOnName = QApplication::focusWidget() == editor->edtName();
            for (qsizetype i = 0; i < fields.size(); ++i) {
                QLineEdit *edit = field(editor, fields.at(i).first);
                QVERIFY2(edit, qPrintable(fields.at(i).first));
                // A new record opens with every field empty.
                QVERIFY(edit->text().isEmpty());
                labels << labelOf(editor, edit);
                inputMethods << edit->property("inputMethodName").toString();
                edit->setText(values.at(i));
            }
            // Ctrl+S sent to the name field saves without clicking the save button.
            QTest::keyClick(editor->edtName(), Qt::Key_S, Qt::ControlModifier);
        }));
        MessageRecorder messages;
        list->SBAddClick();

        QCOMPARE(name, editorName);
        // Mode 1 is adding; editKeepsAndChangesFields expects 0 for editing.
        QCOMPARE(mode, 1);
        // "where 1=2" opens an empty dataset ready for inserting.
        QCOMPARE(sql, u"select * from "_s + table + u" where 1=2 "_s);
        QCOMPARE(size, QSize(498, 478));
        QCOMPARE(pages, QStringList{page});
        QCOMPARE(shownCaption, caption);
        QCOMPARE(shownSubtitle, subtitle);
        QCOMPARE(buttons, QStringList({u"保存(Ctrl+S)"_s, u"关闭(Esc)"_s}));
        QVERIFY(focusOnName);
        QStringList expectedLabels;
        for (const auto &f : fields)
            expectedLabels << f.second + u':';
        QCOMPARE(labels, expectedLabels);
        QCOMPARE(inputMethods, QStringList(fields.size(), u"fcitx-pinyin"_s));
        // No message appears because name, account number and tax number are all filled.
        QCOMPARE(messages.count(), 0);

        // Numbered by the database after the three rows of the sample book.
        const QMap<QString, QString> row = rowInBook(table, u"4"_s);
        QCOMPARE(row.value(keyOf(table)), u"4"_s);
        for (qsizetype i = 0; i < fields.size(); ++i)
            QCOMPARE(row.value(fields.at(i).second), values.at(i));
        // The list reloads with the new key last and makes the new row current, which the status
        // reports as fourth of four.
        QCOMPARE(keysInList(*list), QStringList({u"1"_s, u"2"_s, u"3"_s, u"4"_s}));
        QCOMPARE(list->aq_Data()->text(nameOf(table)), values.first());
        QCOMPARE(list->StatusText(), u" 共【4】条数据,第【4】条。"_s);
    }

    void editKeepsAndChangesFields_data()
    {
        addTableColumn();
        QTest::newRow("supplier") << u"supplier"_s;
        QTest::newRow("customer") << u"customer"_s;
    }

    // Opens row index 1 by double click, changes one field, clears another, saves, and checks that
    // all other columns stay as they were.
    void editKeepsAndChangesFields()
    {
        QFETCH(QString, table);
        const QMap<QString, QString> before = rowInBook(table, u"2"_s);
        // The sample row must already have a tax number, or the save check would stop the
        // untouched save.
        QVERIFY(!before.value(u"税号"_s).isEmpty());
        std::unique_ptr<TListWindow> list = makeList(table);
        list->aq_Data()->setRow(1);

        int mode = -1;
        QString key, sql;
        QMap<QString, QString> shown;
        bool focusOnName = false;
        list->SetDialogRunner(runner([&](QDialog *dialog) {
            auto *editor = static_cast<TPartyEditForm *>(dialog);
            mode = editor->Mode;
            key = editor->KeyValue;
            sql = ClauseText({editor->aq_Data()->sql(), editor->aq_Data()->values()});
            focusOnName = QApplication::focusWidget() == editor->edtName();
            for (const auto &[name, column] : fieldsOf(table))
                shown.insert(column, field(editor, name)->text());
            field(editor, u"edtTel"_s)->setText(u"0512-6258 0000"_s);
            // Clearing is expected to read back as an empty string; rowInBook turns NULL into
            // empty text as well, so this does not tell the two apart.
            field(editor, u"edtPost"_s)->clear();
            // Button1 is the save button, the same one that Ctrl+S triggers.
            editor->findChild<QPushButton *>(u"Button1"_s)->click();
        }));
        MessageRecorder messages;
        // Grid row 1 is key 2 in the sample book.
        Q_EMIT list->grdData()->DblClick(1);

        QCOMPARE(mode, 0);
        QCOMPARE(key, u"2"_s);
        QCOMPARE(sql, u"select * from "_s + table + u" where "_s + keyOf(table) + u"=2"_s);
        QVERIFY(focusOnName);
        for (const auto &[name, column] : fieldsOf(table))
            QCOMPARE(shown.value(column), before.value(column));
        QCOMPARE(messages.count(), 0);

        QMap<QString, QString> expected = before;
        expected[u"电话"_s] = u"0512-6258 0000"_s;
        expected[u"邮编"_s] = QString();
        // One save is expected to leave RowVersion reading "1".
        expected[u"RowVersion"_s] = u"1"_s;
        QCOMPARE(rowInBook(table, u"2"_s), expected);
        // The save updates in place: the count stays at three.
        QCOMPARE(rowsInBook(table), 3);
        QCOMPARE(list->aq_Data()->text(keyOf(table)), u"2"_s);
        QCOMPARE(list->aq_Data()->text(u"电话"_s), u"0512-6258 0000"_s);
    }

    // Each row leaves out some required input and names the expected message and the field that
    // should then get focus.
    void saveChecks_data()
    {
        addTableColumn();
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("account");
        QTest::addColumn<QString>("tax");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("focus");

        // Rows with no name fail on the name even when account and tax number are given, so the
        // name is checked before the others.
        for (const QString &table : {u"supplier"_s, u"customer"_s}) {
            const QString nameMissing = table == u"supplier"_s ? u"请输入供方名称!"_s : u"请输入客户名称!"_s;
            // Adds a row titled "table: title" with the table already streamed in, so callers
            // append the remaining five columns.
            const auto row = [&](const char *title) -> QTestData & {
                return QTest::addRow("%s: %s", qPrintable(table), title) << table;
            };
            row("nothing given") << QString() << QString() << QString() << nameMissing << u"edtName"_s;
            row("only the name missing") << QString() << u"6222 0001"_s << u"9132 0001"_s << nameMissing
                                         << u"edtName"_s;
            row("no account number") << u"甲公司"_s << QString() << u"9132 0001"_s << u"请输入账号!"_s
                                     << u"edtAccount"_s;
            row("no tax number") << u"甲公司"_s << u"6222 0001"_s << QString() << u"请输入税号!"_s
                                 << u"edtTaxAccount"_s;
            // Blanks alone are no name and no tax number.
            row("name of blanks") << u"   "_s << u"6222 0001"_s << u"9132 0001"_s << nameMissing << u"edtName"_s;
            row("tax number of blanks") << u"甲公司"_s << u"6222 0001"_s << u"  "_s << u"请输入税号!"_s
                                        << u"edtTaxAccount"_s;
        }
    }

    // Drives an editor directly in add mode, without a list, and saves with Ctrl+S from the
    // postcode field.
    void saveChecks()
    {
        QFETCH(QString, table);
        QFETCH(QString, name);
        QFETCH(QString, account);
        QFETCH(QString, tax);
        QFETCH(QString, message);
        QFETCH(QString, focus);

        std::unique_ptr<TPartyEditForm> editor = makeEditor(table);
        editor->Mode = 1;
        editor->show();
        // The window has to be active; otherwise the later focus check would not see which field
        // the failed check moved focus to.
        QVERIFY(QTest::qWaitForWindowActive(editor.get()));
        const QString address = u"广东省深圳市南山区科技园"_s;
        // An extra field that is not checked on save, used to show that a failed save keeps every
        // entry.
        field(editor.get(), u"edtAddr"_s)->setText(address);
        editor->edtName()->setText(name);
        field(editor.get(), u"edtAccount"_s)->setText(account);
        field(editor.get(), u"edtTaxAccount"_s)->setText(tax);
        // The focus away from the failing field, so that the check must move it.
        field(editor.get(), u"edtPost"_s)->setFocus();

        MessageRecorder messages;
        QTest::keyClick(field(editor.get(), u"edtPost"_s), Qt::Key_S, Qt::ControlModifier);

        if (message.isEmpty()) {
            QCOMPARE(messages.count(), 0);
            QCOMPARE(editor->result(), int(QDialog::Accepted));
            QCOMPARE(rowsInBook(table), 4);
            QCOMPARE(rowInBook(table, u"4"_s).value(nameOf(table)), name);
            return;
        }
        // On failure the dialog shows one Ok-only information box, stays open and unaccepted,
        // keeps the dataset in Insert state and writes no row.
        QCOMPARE(messages.texts(), QStringList{message});
        QCOMPARE(messages.messages().first().caption, u"Message"_s);
        QCOMPARE(messages.messages().first().icon, QMessageBox::Information);
        QCOMPARE(messages.messages().first().buttons, QMessageBox::Ok);
        QVERIFY(editor->isVisible());
        QVERIFY(editor->result() != QDialog::Accepted);
        QCOMPARE(QApplication::focusWidget(), field(editor.get(), focus));
        QCOMPARE(editor->edtName()->text(), name);
        QCOMPARE(field(editor.get(), u"edtAddr"_s)->text(), address);
        QCOMPARE(field(editor.get(), u"edtAccount"_s)->text(), account);
        QCOMPARE(field(editor.get(), u"edtTaxAccount"_s)->text(), tax);
        QCOMPARE(editor->aq_Data()->state(), Query::State::Insert);
        QCOMPARE(rowsInBook(table), 3);
    }

    // The question is the same whether the record is new or being edited.
    void cancelAsksFirst_data()
    {
        addTableColumn();
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("question");
        QTest::newRow("new supplier") << u"supplier"_s << 1 << u"是否取消供方资料登记操作?"_s;
        QTest::newRow("edited supplier") << u"supplier"_s << 0 << u"是否取消供方资料登记操作?"_s;
        QTest::newRow("new customer") << u"customer"_s << 1 << u"是否取消客户资料登记操作?"_s;
        QTest::newRow("edited customer") << u"customer"_s << 0 << u"是否取消客户资料登记操作?"_s;
    }

    // Escape asks before cancelling: the first No keeps the dialog and its entries, the second Yes
    // closes it as rejected; in both modes the book stays unchanged.
    void cancelAsksFirst()
    {
        QFETCH(QString, table);
        QFETCH(int, mode);
        QFETCH(QString, question);

        const QMap<QString, QString> before = rowInBook(table, u"2"_s);
        std::unique_ptr<TPartyEditForm> editor = makeEditor(table);
        editor->Mode = mode;
        editor->KeyValue = u"2"_s;
        editor->show();
        QVERIFY(QTest::qWaitForWindowActive(editor.get()));
        editor->edtName()->setText(u"乙公司"_s);
        field(editor.get(), u"edtTel"_s)->setText(u"021-0000 0000"_s);

        MessageRecorder messages;
        // Answers are used in the order they were queued, one per question.
        messages.answer(QMessageBox::No);
        messages.answer(QMessageBox::Yes);
        QTest::keyClick(editor->edtName(), Qt::Key_Escape);
        QVERIFY(editor->isVisible());
        QCOMPARE(editor->edtName()->text(), u"乙公司"_s);
        QCOMPARE(field(editor.get(), u"edtTel"_s)->text(), u"021-0000 0000"_s);

        QTest::keyClick(editor->edtName(), Qt::Key_Escape);
        QVERIFY(!editor->isVisible());
        QCOMPARE(editor->result(), int(QDialog::Rejected));
        QCOMPARE(messages.texts(), QStringList({question, question}));
        for (const MessageRequest &m : messages.messages()) {
            QCOMPARE(m.caption, u"Message"_s);
            QCOMPARE(m.buttons, QMessageBox::Yes | QMessageBox::No);
            QCOMPARE(m.defaultButton, QMessageBox::No);
        }
        QCOMPARE(rowsInBook(table), 3);
        // In edit mode the name and phone were changed on screen; comparing the whole row shows
        // none of that reached the book.
        QCOMPARE(rowInBook(table, u"2"_s), before);
    }

    void customerSearchClause_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("whereText");
        QTest::newRow("name") << u"华兴"_s << u" and 客户名称 like '%华兴%' escape '\\'"_s;
        QTest::newRow("quote doubled") << u"O'Brien"_s << u" and 客户名称 like '%O''Brien%' escape '\\'"_s;
        QTest::newRow("wildcards escaped") << u"5%_\\"_s << u" and 客户名称 like '%5\\%\\_\\\\%' escape '\\'"_s;
        QTest::newRow("empty: no clause") << QString() << QString();
    }

    // The statement builder and the dialog's OK must produce the same clause, and OK accepts the
    // dialog even with empty text.
    void customerSearchClause()
    {
        QFETCH(QString, text);
        QFETCH(QString, whereText);
        QCOMPARE(ClauseText(CatalogueStatements::CustomerQueryWhereText(text)), whereText);

        TfrmCustomerQueryForm dialog;
        dialog.edtID()->setText(text);
        dialog.btnOkClick();
        QCOMPARE(ClauseText(dialog.WhereText), whereText);
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
    }

    void customerSearchFiltersTheList()
    {
        // A fourth customer whose name contains a quote; of the four rows only this one is
        // expected to match the search.
        dm->adc->Execute(u"insert into customer (客户名称, 账号, 税号) values ('O''Brien商贸有限公司', '1', '2')"_s);
        TfrmCustomerListForm list(nullptr, u"0"_s);
        QStringList texts;
        // The runner types the search as a user would and confirms with Return rather than
        // clicking OK.
        list.SetDialogRunner(runner([&](QDialog *dialog) {
            auto *query = qobject_cast<TfrmCustomerQueryForm *>(dialog);
            QVERIFY(query);
            texts << query->Label1()->text() << query->Label2()->text()
                  << query->findChild<QLabel *>(u"Label3"_s)->text() << query->btnOk()->text()
                  << query->btnCancel()->text();
            QCOMPARE(QApplication::focusWidget(), query->edtID());
            QTest::keyClicks(query->edtID(), u"O'Brien"_s);
            QTest::keyClick(query->edtID(), Qt::Key_Return);
        }));
        // Clicking the button by object name runs the list's real search path.
        list.findChild<QToolButton *>(u"SBPrint"_s)->click();

        QCOMPARE(texts, QStringList({u"功能介绍"_s, u"数据检索"_s, u"客户名称:"_s, u"确定(&Ent)"_s, u"关闭(&ESC)"_s}));
        // The filter is appended to " where 1=1 ", hence the two spaces before "and".
        QCOMPARE(ClauseText({list.aq_Data()->sql(), list.aq_Data()->values()}),
                 u"select * from customer where 1=1  and 客户名称 like '%O''Brien%' escape '\\'"_s);
        QCOMPARE(keysInList(list), QStringList{u"4"_s});
        QCOMPARE(list.aq_Data()->text(u"客户名称"_s), u"O'Brien商贸有限公司"_s);
        QCOMPARE(list.StatusText(), u"记录数:1条."_s);
    }
};

// QTEST_MAIN builds the application object that these widget tests need and runs every private
// slot.
QTEST_MAIN(TestParties)
#include "tst_parties.moc"
