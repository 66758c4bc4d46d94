/*
 * Drives the contract entry window TfrmContractAddForm against a fresh copy of the sample book
 * made in init for every test, or that copy's server twin on a server run. Slots type through the
 * window's models or real key events, then compare its labels and grids with queries sent to the
 * book past the window's own connection. Message boxes are recorded and answered by
 * MessageRecorder or a message hook, and exports swap the document opener around exportToWord,
 * reading the written .docx back through read_docx.py. The last slots cover the host: its quit
 * action, finding a book from an argument, and its password prompt.
 */
#include "core/accounts/AccountRegistry.h"
#include "core/data/Connection.h"
#include "core/data/ConnectionString.h"
#include "pactoria/gui/ContractAddForm.h"
#include "gui/base/DataGrid.h"
#include "core/data/DbError.h"
#include "gui/base/EditForm.h"
#include "core/data/RowVersion.h"
#include "gui/base/GridLayout.h"
#include "gui/base/HandlerGuard.h"
#include "core/base/IniFile.h"
#include "core/data/Query.h"
#include "core/data/RowVersion.h"
#include "core/base/AppSettings.h"
#include "PactoriaHost.h"
#include "core/accounts/BookPassword.h"
#include "core/accounts/PasswordHash.h"
#include "gui/accounts/EnterAccountPwdForm.h"
#include "TestLayout.h"
#include "TestSupport.h"
#include "core/values/TextLimit.h"
#include "ui_ContractAddForm.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QScrollBar>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStandardItemModel>
#include <QTableView>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

// The contract window on a copy of the sample book: its arithmetic, its lines,
// the picker over the catalogues, the clauses and the export's checks.
class TestContractForm : public QObject
{
    Q_OBJECT

private:
    // A program directory made afresh for each test; the sample book lives in its db folder.
    std::unique_ptr<TempProgramDir> m_dir;
    QString m_book;
    // On the server's run the window works on the sample's server copy.
    std::unique_ptr<TestBook> m_serverCopy;
    // Connection string that every form and every scalar() call uses: the file book's, or the
    // server copy's when TestOnServer() holds.
    QString m_connection;

    // Opens the window on m_connection with no parent. Delete-on-close is turned off because the
    // unique_ptr owns the window; closing it would otherwise delete the object under the pointer.
    std::unique_ptr<TfrmContractAddForm> newForm()
    {
        auto form = std::make_unique<TfrmContractAddForm>(nullptr, u"extra"_s, m_connection);
        form->setAttribute(Qt::WA_DeleteOnClose, false);
        return form;
    }

    // A direct look at the book, past the window's own connection.
    QVariant scalar(const QString &sql) const { return RunOnBook(m_connection, sql); }

    // Appends a line and sets quantity, then price, through the model as two separate edits. Each
    // edit is checked on its own, so a refused quantity is already reverted when the price
    // arrives, and a negative rate makes both edits fail.
    static void addLine(TfrmContractAddForm *form, const QString &quantity, const QString &price)
    {
        form->addProductLine();
        const int line = form->linesModel()->rowCount() - 1;
        form->linesModel()->setData(form->linesModel()->index(line, TfrmContractAddForm::Quantity), quantity);
        form->linesModel()->setData(form->linesModel()->index(line, TfrmContractAddForm::Price), price);
    }

    // Selecting a grid row must move the picker's data query to that same row, which text() then
    // reads.
    static void selectPickerRow(TfrmContractAddForm *form, int row)
    {
        form->ui()->grdData->selectRow(row);
        QCOMPARE(form->dataQuery()->row(), row);
    }

    // Opens the picker on the customers and an editor on the first one's name;
    // that customer's code in *code.
    static QLineEdit *editFirstCustomerName(TfrmContractAddForm *form, QString *code)
    {
        form->pickCustomer();
        selectPickerRow(form, 0);
        *code = form->dataQuery()->text(u"客户编码"_s);
        DataGrid *grid = form->ui()->grdData;
        const QModelIndex cell = grid->view()->model()->index(0, grid->columnByField(u"客户名称"_s));
        grid->view()->setCurrentIndex(cell);
        // indexWidget returns the editor just opened, or null when the cell did not open one;
        // callers check for null.
        grid->view()->edit(cell);
        return qobject_cast<QLineEdit *>(grid->view()->indexWidget(cell));
    }

private Q_SLOTS:
    // Each test starts on its own copy, so edits and dropped tables in one slot never reach the
    // next.
    void init()
    {
        m_dir = std::make_unique<TempProgramDir>();
        QVERIFY(m_dir->isValid());
        m_book = m_dir->path() + u"db/Sample.tqx"_s;
        m_connection = ConnectionStringForPath(m_book);
        // On a server run the window and scalar() both use the server copy's connection; the file
        // book is then only its source.
        if (TestOnServer()) {
            m_serverCopy = ServerCopyOf(m_book);
            QVERIFY(m_serverCopy);
            m_connection = m_serverCopy->connectionString();
        }
    }

    // The server copy goes first, as it was made from the book inside m_dir.
    void cleanup()
    {
        m_serverCopy.reset();
        m_dir.reset();
    }

    // Checks the texts a new window starts with, including lblAll's bare 0 that differs from the
    // 0.00 shown once anything is computed. The clause grid must hold contract 1's rows of
    // Contract_role in 合同序号 order, its first number and last name matching the book.
    void opensWithItsTextsAndTheClausesOfContractOne()
    {
        auto form = newForm();
        const Ui::frmContractAddForm *ui = form->ui();
        QCOMPARE(form->windowTitle(), u"销售合同"_s);
        QCOMPARE(ui->edtID->text(), u"GF-90-0101"_s);
        QCOMPARE(ui->edtTitle->text(), u"工矿企业购销合同书"_s);
        QCOMPARE(ui->edtPaydate->text(), u"合同签订后壹个月内交货"_s);
        QCOMPARE(ui->edtTaxRate->text(), u"0.17"_s);
        QCOMPARE(ui->edtBottom1->text(), u"本合同一式肆份"_s);
        QCOMPARE(ui->edtBottom2->text(), u" 有效期限："_s);
        QCOMPARE(ui->edtBottom3->text(), u"监督部门:"_s);
        QCOMPARE(ui->lblTaxRate->text(), u"税       率:"_s);
        QCOMPARE(ui->lblAll->text(), u"0"_s);
        QVERIFY(ui->lblBig->text().isEmpty());
        QVERIFY(!ui->pelSelect->isVisibleTo(form.get()));
        QCOMPARE(ui->RzPageControl2->currentWidget(), ui->TabSheet2);
        QCOMPARE(form->selectedIndex(), 0);

        const int count = scalar(u"select count(*) from Contract_role where 合同编码=1"_s).toInt();
        QVERIFY(count > 1);
        QCOMPARE(form->clausesModel()->rowCount(), count);
        QCOMPARE(form->clausesModel()->item(0, 1)->text(),
                 scalar(u"select 条款序号 from Contract_role where 合同编码=1 order by 合同序号 limit 1"_s).toString());
        QCOMPARE(form->clausesModel()->item(count - 1, 2)->text(),
                 scalar(u"select 条款名称 from Contract_role where 合同编码=1 order by 合同序号 desc limit 1"_s).toString());
        // Only name and content are shown.
        QVERIFY(!ui->dxTreeAttachment->columnVisible(0));
        QVERIFY(!ui->dxTreeAttachment->columnVisible(1));
        QVERIFY(!ui->Tree->columnVisible(TfrmContractAddForm::ProductCode));
    }

    void refusesABookItCannotUse_data()
    {
        QTest::addColumn<QString>("connectionString");
        QTest::addColumn<bool>("dropClauses");
        QTest::newRow("empty connection string") << QString() << false;
        QTest::newRow("missing file") << ConnectionStringForPath(u"/nonexistent/book.tqx"_s) << false;
        QTest::newRow("no clause table") << QString() << true;
    }

    // The constructor must throw DbError for an empty connection string, a missing file, or a book
    // whose Contract_role is gone; the drop row drops the table in this test's own book and then
    // opens that book.
    void refusesABookItCannotUse()
    {
        QFETCH(QString, connectionString);
        QFETCH(bool, dropClauses);
        if (dropClauses) {
            scalar(u"drop table Contract_role"_s);
            // An invalid result from scalar shows the select failed, so the table really is gone.
            QVERIFY(!scalar(u"select count(*) from Contract_role"_s).isValid());
            connectionString = m_connection;
        }
        QVERIFY_THROWS_EXCEPTION(DbError, TfrmContractAddForm(nullptr, QString(), connectionString));
    }

    void computesALineWhenItIsEdited_data()
    {
        QTest::addColumn<QString>("quantity");
        QTest::addColumn<QString>("price");
        QTest::addColumn<QString>("rate");
        QTest::addColumn<QString>("amount");
        QTest::addColumn<QString>("tax");
        QTest::addColumn<QString>("total");
        QTest::addColumn<QString>("capitals");
        // 128.5 × 0.17 = 21.845 goes to 21.85, as on an invoice; figure and
        // capitals say the same total.
        QTest::newRow("half a fen of tax") << u"1"_s << u"128.50"_s << u"0.17"_s << u"128.5"_s << u"21.85"_s
                                           << u"150.35"_s << u"壹佰伍拾元叁角伍分"_s;
        // 2 × 3.5 = 7 and 7 × 0.17 = 1.19, total 8.19; a line's amount shows without trailing
        // zeros while the total keeps two decimals.
        QTest::newRow("2 at 3.5") << u"2"_s << u"3.5"_s << u"0.17"_s << u"7"_s << u"1.19"_s << u"8.19"_s
                                  << u"捌元壹角玖分"_s;
        // An empty price or an unparsable quantity counts as 0: the total becomes 0.00 and the
        // capitals stay empty.
        QTest::newRow("empty price") << u"2"_s << QString() << u"0.17"_s << u"0"_s << u"0"_s << u"0.00"_s << QString();
        QTest::newRow("not a number") << u"zwei"_s << u"3.5"_s << u"0.17"_s << u"0"_s << u"0"_s << u"0.00"_s
                                      << QString();
        QTest::newRow("half a yuan") << u"1"_s << u"0.5"_s << u"0"_s << u"0.5"_s << u"0"_s << u"0.50"_s
                                     << u"伍角"_s;
        // 3 × 411.5 = 1234.5; the total gets a thousands separator, the line's amount does not.
        QTest::newRow("thousands") << u"3"_s << u"411.5"_s << u"0"_s << u"1234.5"_s << u"0"_s << u"1,234.50"_s
                                   << u"壹仟贰佰叁拾肆元伍角"_s;
    }

    // Sets the rate before adding the line because a line reads the rate when it is edited; QTEST
    // compares each value with the named data column.
    void computesALineWhenItIsEdited()
    {
        QFETCH(QString, quantity);
        QFETCH(QString, price);
        QFETCH(QString, rate);
        auto form = newForm();
        form->ui()->edtTaxRate->setText(rate);
        addLine(form.get(), quantity, price);
        QTEST(form->lineText(0, TfrmContractAddForm::Amount), "amount");
        QTEST(form->lineText(0, TfrmContractAddForm::Tax), "tax");
        QTEST(form->ui()->lblAll->text(), "total");
        QTEST(form->ui()->lblBig->text(), "capitals");
    }

    // Quantities and prices are finite numbers (anything else counts as 0); a
    // line that is negative or that the capitals could not say is refused
    // with a message and its edited value goes back.
    void refusesLinesTheCapitalsCannotSay_data()
    {
        QTest::addColumn<QString>("quantity");
        QTest::addColumn<QString>("price");
        QTest::addColumn<QString>("rate");
        QTest::addColumn<QString>("keptQuantity");
        QTest::addColumn<QString>("keptPrice");
        QTest::addColumn<QString>("amount");
        QTest::addColumn<QString>("total");
        QTest::addColumn<QString>("capitals");
        QTest::addColumn<int>("refusals");
        // NaN and infinities stay in the cell as typed but count as 0, so nothing is refused and
        // the total is 0.00.
        QTest::newRow("NaN quantity") << u"NaN"_s << u"3"_s << u"0.17"_s << u"NaN"_s << u"3"_s << u"0"_s << u"0.00"_s
                                      << QString() << 0;
        QTest::newRow("inf price") << u"2"_s << u"inf"_s << u"0.17"_s << u"2"_s << u"inf"_s << u"0"_s << u"0.00"_s
                                   << QString() << 0;
        QTest::newRow("-inf price") << u"2"_s << u"-inf"_s << u"0.17"_s << u"2"_s << u"-inf"_s << u"0"_s << u"0.00"_s
                                    << QString() << 0;
        // A NaN rate adds no tax: 2 × 3 = 6 and the total is 6.00.
        QTest::newRow("NaN rate") << u"2"_s << u"3"_s << u"NaN"_s << u"2"_s << u"3"_s << u"6"_s << u"6.00"_s
                                  << u"陆元整"_s << 0;
        // 1e15 as quantity is refused and cleared; the price still lands afterwards, but the
        // amount stays 0.
        QTest::newRow("1e15 quantity") << u"1e15"_s << u"1"_s << u"0"_s << QString() << u"1"_s << u"0"_s << u"0.00"_s
                                       << QString() << 1;
        QTest::newRow("negative quantity") << u"-2"_s << u"3"_s << u"0.17"_s << QString() << u"3"_s << u"0"_s
                                           << u"0.00"_s << QString() << 1;
        QTest::newRow("negative price") << u"2"_s << u"-3"_s << u"0.17"_s << u"2"_s << QString() << u"0"_s
                                        << u"0.00"_s << QString() << 1;
        // With a negative rate both edits are refused, so both cells revert and lblAll keeps its
        // initial bare 0.
        QTest::newRow("negative rate") << u"2"_s << u"3"_s << u"-0.17"_s << QString() << QString() << QString()
                                       << u"0"_s << QString() << 2;
        // Fifteen digits with cents, 999999999999.99, are said in full by the capitals.
        QTest::newRow("largest amount of fifteen digits")
            << u"1"_s << u"999999999999.99"_s << u"0"_s << u"1"_s << u"999999999999.99"_s << u"999999999999.99"_s
            << u"999,999,999,999.99"_s << u"玖仟玖佰玖拾玖亿玖仟玖佰玖拾玖万玖仟玖佰玖拾玖元玖角玖分"_s << 0;
        // 9999999999999.99 is the largest the capitals say; 10000000000000 in the next row is one
        // cent above it and is refused.
        QTest::newRow("largest amount the capitals say")
            << u"1"_s << u"9999999999999.99"_s << u"0"_s << u"1"_s << u"9999999999999.99"_s << u"9999999999999.99"_s
            << u"9,999,999,999,999.99"_s << u"玖万玖仟玖佰玖拾玖亿玖仟玖佰玖拾玖万玖仟玖佰玖拾玖元玖角玖分"_s << 0;
        QTest::newRow("amount past the capitals") << u"1"_s << u"10000000000000"_s << u"0"_s << u"1"_s << QString()
                                                  << u"0"_s << u"0.00"_s << QString() << 1;
        // 9000000000000 alone fits, but with 17% tax the total becomes 10530000000000, past the
        // limit, so the price is refused.
        QTest::newRow("tax takes the total past the capitals")
            << u"1"_s << u"9000000000000"_s << u"0.17"_s << u"1"_s << QString() << u"0"_s << u"0.00"_s << QString()
            << 1;
    }

    // Checks the kept quantity and price, the amount and both total labels, that no NaN text
    // reaches the total, and that each refusal is a warning box with the same caption.
    void refusesLinesTheCapitalsCannotSay()
    {
        QFETCH(QString, quantity);
        QFETCH(QString, price);
        QFETCH(QString, rate);
        QFETCH(int, refusals);
        auto form = newForm();
        MessageRecorder messages;
        form->ui()->edtTaxRate->setText(rate);
        addLine(form.get(), quantity, price);
        QTEST(form->lineText(0, TfrmContractAddForm::Quantity), "keptQuantity");
        QTEST(form->lineText(0, TfrmContractAddForm::Price), "keptPrice");
        QTEST(form->lineText(0, TfrmContractAddForm::Amount), "amount");
        QTEST(form->ui()->lblAll->text(), "total");
        QTEST(form->ui()->lblBig->text(), "capitals");
        QVERIFY(!form->ui()->lblAll->text().contains(u"NAN"_s, Qt::CaseInsensitive));
        QCOMPARE(messages.count(), refusals);
        for (const MessageRequest &m : messages.messages()) {
            QCOMPARE(m.caption, u"提示信息"_s);
            QCOMPARE(m.icon, QMessageBox::Warning);
        }
    }

    // Lines that are each in range may not add up past the capitals.
    void refusesALineThatTakesTheTotalPastTheCapitals()
    {
        auto form = newForm();
        MessageRecorder messages;
        form->ui()->edtTaxRate->setText(u"0"_s);
        // 6000000000000 + 5000000000000 = 11000000000000 is past 9999999999999.99, so the second
        // price reverts and the first line alone makes the total.
        addLine(form.get(), u"1"_s, u"6000000000000"_s);
        addLine(form.get(), u"1"_s, u"5000000000000"_s);
        QCOMPARE(messages.count(), 1);
        QVERIFY(form->lineText(1, TfrmContractAddForm::Price).isEmpty());
        QCOMPARE(form->ui()->lblAll->text(), u"6,000,000,000,000.00"_s);
        QCOMPARE(form->ui()->lblBig->text(), u"陆万亿元整"_s);
    }

    // Uses real key events on the table view, so values pass through the cell editor and the model
    // as a user's typing would.
    void typedCellsGoThroughTheGridAndTheRateIsReadAtTheEdit()
    {
        auto form = newForm();
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
        form->addProductLine();
        QTableView *view = form->ui()->Tree->view();
        QCOMPARE(view->currentIndex().column(), int(TfrmContractAddForm::ProductName));

        const auto typeInto = [&](int value, const QString &text) {
            view->setCurrentIndex(view->model()->index(0, value));
            view->setFocus();
            // The first key opens the cell's editor, which takes the rest.
            for (const QChar c : text)
                QTest::keyClick(QApplication::focusWidget(), c.toLatin1());
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            QCoreApplication::processEvents();
        };
        typeInto(TfrmContractAddForm::Quantity, u"2"_s);
        typeInto(TfrmContractAddForm::Price, u"3.5"_s);
        QCOMPARE(form->lineText(0, TfrmContractAddForm::Tax), u"1.19"_s);
        QCOMPARE(form->ui()->lblSum->text(), u"7.00"_s);
        QCOMPARE(form->ui()->lblSumRate->text(), u"1.19"_s);

        // A new rate leaves computed lines alone until they are edited again.
        form->ui()->edtTaxRate->setText(u"0.1"_s);
        QCOMPARE(form->lineText(0, TfrmContractAddForm::Tax), u"1.19"_s);
        // A typed amount gives way to quantity × price at once.
        typeInto(TfrmContractAddForm::Amount, u"99"_s);
        // With the rate now 0.1 the re-edited line gets tax 7 × 0.1 = 0.7 and the total 7.70.
        QCOMPARE(form->lineText(0, TfrmContractAddForm::Amount), u"7"_s);
        QCOMPARE(form->lineText(0, TfrmContractAddForm::Tax), u"0.7"_s);
        QCOMPARE(form->ui()->lblAll->text(), u"7.70"_s);
    }

    // The refused cell's editor closes after the message: the keys still go
    // to the lines, and the window's shortcuts still work.
    void aRefusedCellLeavesTheFocusInTheLines()
    {
        auto form = newForm();
        form->show();
        QVERIFY(QTest::qWaitForWindowActive(form.get()));
        // A real modal box, as the user sees it, answered at once.
        QStringList texts;
        // The hook runs a real modal box that a timer accepts after 50 ms, so the focus passes
        // through an actual modal loop; texts records what was asked.
        SetMessageHook([&](const MessageRequest &request) {
            texts.append(request.text);
            QMessageBox box(QMessageBox::Warning, request.caption, request.text, QMessageBox::Ok, request.owner);
            QTimer::singleShot(50, &box, &QMessageBox::accept);
            box.exec();
            return QMessageBox::Ok;
        });
        // Clears the hook however the slot ends, so later slots get the default message handling.
        const auto unhook = qScopeGuard([] { SetMessageHook({}); });
        form->addProductLine();
        QTableView *view = form->ui()->Tree->view();
        view->setCurrentIndex(view->model()->index(0, TfrmContractAddForm::Quantity));
        view->setFocus();
        // Typing -2 into the quantity editor and pressing Return triggers the refusal of a
        // negative value.
        for (const QChar c : u"-2"_s)
            QTest::keyClick(QApplication::focusWidget(), c.toLatin1());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        // The box runs in its own event loop, so the check waits until the message has been
        // recorded.
        QTRY_COMPARE(texts, QStringList{u"数量、单价和税率不能为负数!"_s});
        QVERIFY(form->lineText(0, TfrmContractAddForm::Quantity).isEmpty());
        // The window is active again once the box is gone (a desktop's window
        // manager does that; this platform does not).
        QTRY_COMPARE(form->focusWidget(), view);
        form->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(form.get()));
        QCOMPARE(QApplication::focusWidget(), view);
        // Alt+N is the window's new-line shortcut; a second row shows the shortcuts still reach
        // the window after the refusal.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_N, Qt::AltModifier);
        QCOMPARE(form->linesModel()->rowCount(), 2);
    }

    void deletingLinesRenumbersAndClearsTheTotals()
    {
        auto form = newForm();
        MessageRecorder messages;
        form->ui()->edtTaxRate->setText(u"0"_s);
        addLine(form.get(), u"1"_s, u"1"_s);
        addLine(form.get(), u"1"_s, u"10"_s);
        addLine(form.get(), u"1"_s, u"100.5"_s);
        QCOMPARE(form->ui()->lblAll->text(), u"111.50"_s);

        form->ui()->Tree->view()->setCurrentIndex(form->ui()->Tree->view()->model()->index(1, 2));
        QCOMPARE(form->selectedIndex(), 1);
        messages.answer(QMessageBox::No);
        form->deleteProductLine();
        QCOMPARE(form->linesModel()->rowCount(), 3);
        QCOMPARE(messages.lastText(), u"确实要删除当前行?"_s);
        QCOMPARE(messages.messages().last().defaultButton, QMessageBox::No);

        messages.answer(QMessageBox::Yes);
        form->deleteProductLine();
        QCOMPARE(form->linesModel()->rowCount(), 2);
        QCOMPARE(form->lineText(0, TfrmContractAddForm::LineNumber), u"1"_s);
        QCOMPARE(form->lineText(1, TfrmContractAddForm::LineNumber), u"2"_s);
        QCOMPARE(form->lineText(1, TfrmContractAddForm::Price), u"100.5"_s);
        QCOMPARE(form->ui()->lblAll->text(), u"101.50"_s);

        // Removing a row through the model leaves one line; deleting that last one through the
        // window must zero every total, clear the capitals and leave no selected index (-1).
        form->linesModel()->removeRows(1, 1);
        form->ui()->Tree->view()->setCurrentIndex(form->ui()->Tree->view()->model()->index(0, 2));
        messages.answer(QMessageBox::Yes);
        form->deleteProductLine();
        QCOMPARE(form->linesModel()->rowCount(), 0);
        QCOMPARE(form->selectedIndex(), -1);
        QCOMPARE(form->ui()->lblSum->text(), u"0.00"_s);
        QCOMPARE(form->ui()->lblSumRate->text(), u"0.00"_s);
        QCOMPARE(form->ui()->lblAll->text(), u"0.00"_s);
        QVERIFY(form->ui()->lblBig->text().isEmpty());

        // With no line left, delete only informs: one information box with the usual caption.
        messages.clear();
        form->deleteProductLine();
        QCOMPARE(messages.count(), 1);
        QCOMPARE(messages.lastText(), u"请选择一条数据!"_s);
        QCOMPARE(messages.messages().last().caption, u"提示信息"_s);
        QCOMPARE(messages.messages().last().icon, QMessageBox::Information);
    }

    void pickerFiltersAndPicksAParty_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("nameColumn");
        QTest::addColumn<QString>("codeColumn");
        QTest::newRow("buyer") << u"customer"_s << u"客户名称"_s << u"客户编码"_s;
        QTest::newRow("supplier") << u"supplier"_s << u"供方名称"_s << u"供方编码"_s;
    }

    // Opens the picker on either table, searches for a name containing an apostrophe, clears the
    // search and picks the second row. The filter is a bound LIKE with a backslash escape around
    // the typed text; the clause also carries an alternative ILIKE text with a collation, while
    // the statement run here uses the first form. The status bar counts rows and numbers the
    // current one from 1, or 0 when nothing is found.
    void pickerFiltersAndPicksAParty()
    {
        QFETCH(QString, table);
        QFETCH(QString, nameColumn);
        QFETCH(QString, codeColumn);
        auto form = newForm();
        const bool buyer = table == u"customer"_s;
        buyer ? form->pickCustomer() : form->pickSupplier();
        QVERIFY(form->ui()->pelSelect->isVisibleTo(form.get()));
        QCOMPARE(form->pickerTable(), table);
        const int count = scalar(u"select count(*) from "_s + table).toInt();
        QCOMPARE(form->dataQuery()->RecordCount(), count);
        QCOMPARE(form->ui()->lblProductCount->text(), u"记录数:"_s + QString::number(count));
        QCOMPARE(form->findChild<QLabel *>(u"sBarPanel0"_s)->text(),
                 u" 共【%1】条数据,第【1】条。"_s.arg(count));

        // The apostrophe goes in as a bound value and cannot break the statement; no row in the
        // sample matches it.
        form->ui()->edtName->setText(u"O'Neil"_s);
        form->btnQueryClick();
        QCOMPARE(form->pickerFilter(), SqlClause(u" and "_s + nameColumn + u" like ? escape '\\'"_s, {u"%O'Neil%"_s},
                                                     u" and "_s + nameColumn + u" ILIKE ? collate tm_fold escape '\\'"_s));
        QCOMPARE(form->dataQuery()->values(), form->pickerFilter().values);
        QCOMPARE(form->dataQuery()->sql(),
                 u"select * from "_s + table + u" where 1=1  and "_s + nameColumn + u" like ? escape '\\'"_s);
        QCOMPARE(form->dataQuery()->RecordCount(), 0);
        QCOMPARE(form->findChild<QLabel *>(u"sBarPanel0"_s)->text(), u" 共【0】条数据,第【0】条。"_s);

        // A new search replaces the filter; an empty name lists everything.
        form->ui()->edtName->clear();
        form->btnQueryClick();
        // An empty search still filters, with the pattern %%, and lists the whole table again.
        QCOMPARE(form->pickerFilter(), SqlClause(u" and "_s + nameColumn + u" like ? escape '\\'"_s, {u"%%"_s},
                                                     u" and "_s + nameColumn + u" ILIKE ? collate tm_fold escape '\\'"_s));
        QCOMPARE(form->dataQuery()->RecordCount(), count);

        selectPickerRow(form.get(), 1);
        QCOMPARE(form->findChild<QLabel *>(u"sBarPanel0"_s)->text(),
                 u" 共【%1】条数据,第【2】条。"_s.arg(count));
        const QString code = form->dataQuery()->text(codeColumn);
        const QString name = form->dataQuery()->text(nameColumn);
        // A double-click chooses the current row: the picker closes and the chosen party's code
        // and name fill the window.
        form->grdDataDblClick();
        QVERIFY(!form->ui()->pelSelect->isVisibleTo(form.get()));
        QCOMPARE(buyer ? form->customerCode() : form->supplierCode(), code);
        QCOMPARE(buyer ? form->ui()->edtCustomer->text() : form->ui()->edtSupplier->text(), name);
    }

    // The links are reached with Tab and followed with Space; Space takes a picker row.
    void linksAndPickerFromTheKeyboard()
    {
        auto form = newForm();
        form->show();
        QVERIFY(QTest::qWaitForWindowActive(form.get()));
        form->ui()->edtCustomer->setFocus();
        QTRY_VERIFY(form->ui()->edtCustomer->hasFocus());
        // Label9 is the link that follows the customer field in tab order; Space on it opens the
        // customer picker.
        QTest::keyClick(form->ui()->edtCustomer, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), form->ui()->Label9);
        QTest::keyClick(form->ui()->Label9, Qt::Key_Space);
        QVERIFY(form->ui()->pelSelect->isVisible());
        QCOMPARE(form->pickerTable(), u"customer"_s);

        QTableView *rows = form->ui()->grdData->view();
        rows->setFocus();
        // Down moves the picker's current row, which the data query follows; Space then chooses
        // that row and closes the picker.
        QTest::keyClick(rows, Qt::Key_Down);
        const QString name = form->dataQuery()->text(u"客户名称"_s);
        QVERIFY(!name.isEmpty());
        QTest::keyClick(rows, Qt::Key_Space);
        QVERIFY(!form->ui()->pelSelect->isVisible());
        QCOMPARE(form->ui()->edtCustomer->text(), name);
    }

    // A product chosen in the picker fills name, model and unit of the line that holds the focus,
    // sets its quantity to 1, leaves the product code empty and moves the current cell to Price.
    void pickingAProductFillsTheFocusedLineOnly()
    {
        auto form = newForm();
        addLine(form.get(), u"3"_s, u"2"_s);
        QCOMPARE(form->lineText(0, TfrmContractAddForm::Amount), u"6"_s);
        form->pickProduct();
        QCOMPARE(form->pickerTable(), u"product"_s);
        // The search text matches one product in the sample, so the double-click picks that one.
        form->ui()->edtName->setText(u"椅"_s);
        form->btnQueryClick();
        QCOMPARE(form->dataQuery()->RecordCount(), 1);
        form->grdDataDblClick();

        QCOMPARE(form->lineText(0, TfrmContractAddForm::ProductName), u"人体工学办公椅"_s);
        QCOMPARE(form->lineText(0, TfrmContractAddForm::Model), u"YZ-08"_s);
        QCOMPARE(form->lineText(0, TfrmContractAddForm::Unit), u"把"_s);
        QCOMPARE(form->lineText(0, TfrmContractAddForm::Quantity), u"1"_s);
        // Not recomputed until the line is edited.
        QCOMPARE(form->lineText(0, TfrmContractAddForm::Amount), u"6"_s);
        QVERIFY(form->lineText(0, TfrmContractAddForm::ProductCode).isEmpty());
        QCOMPARE(form->ui()->Tree->view()->currentIndex().column(), int(TfrmContractAddForm::Price));
    }

    // Edits in the picker go straight to the book, and only for the columns the grid lists as
    // editable (the name, not the code). A resized column, once the width change is signalled, is
    // stored in the width ini file under the table name followed by the form's name.
    void pickerEditsTheCatalogueAndKeepsItsWidths()
    {
        auto form = newForm();
        form->pickCustomer();
        selectPickerRow(form.get(), 0);
        const QString code = form->dataQuery()->text(u"客户编码"_s);
        DataGrid *grid = form->ui()->grdData;
        const int nameColumn = grid->columnByField(u"客户名称"_s);
        QVERIFY(grid->editableColumns().contains(u"客户名称"_s));
        QVERIFY(!grid->editableColumns().contains(u"客户编码"_s));
        QVERIFY(grid->view()->model()->setData(grid->view()->model()->index(0, nameColumn), u"O'Neil 贸易"_s));
        QCOMPARE(scalar(u"select 客户名称 from customer where 客户编码="_s + code).toString(), u"O'Neil 贸易"_s);

        grid->setColumnWidth(nameColumn, 234);
        form->grdDataChangedColumnsWidth();
        QCOMPARE(IniFile(WidthIniFile()).ReadString(u"customerfrmContractAddForm"_s, u"客户名称"_s, QString()),
                 u"234"_s);
    }

    // StatementLog records the statements sent on the window's connection while the clauses are
    // saved.
    void savingClausesWritesNameAndContentOnly()
    {
        auto form = newForm();
        QStandardItemModel *clauses = form->clausesModel();
        // Column 0 holds the clause's IncID and column 1 its number; only the name (column 2) and
        // content (column 3) are edited here.
        const QString id = clauses->item(1, 0)->text();
        const QString heading = clauses->item(1, 1)->text();
        clauses->item(1, 2)->setText(u"质量'标准"_s);
        clauses->item(1, 3)->setText(u"按国标"_s);
        StatementLog log(form->connection());
        QVERIFY(log.isValid());
        form->lblSaveRoleClick();

        // The texts go in bound, never spliced into the statement.
        // Only the clause changed is written: the others may hold someone else's newer text.
        const QStringList statements = log.textsStartingWith(u"update Contract_role set 条款名称"_s);
        // Exactly one update means one changed row, and none of the logged statements may contain
        // the edited texts; no insert is sent either.
        QCOMPARE(statements.size(), 1);
        for (const QString &statement : statements)
            QVERIFY2(!statement.contains(u"标准"_s) && !statement.contains(u"国标"_s), qPrintable(statement));
        QVERIFY(log.startingWith(u"insert"_s).isEmpty());
        QCOMPARE(scalar(u"select 条款名称 from Contract_role where IncID="_s + id).toString(), u"质量'标准"_s);
        // The clause number is left as it was by the save.
        QCOMPARE(scalar(u"select 条款序号 from Contract_role where IncID="_s + id).toString(), heading);
        // Reloaded from the table.
        QCOMPARE(log.startingWith(u"select * from Contract_role where 合同编码=1 order by 合同序号"_s).size(), 1);
        QCOMPARE(clauses->item(1, 2)->text(), u"质量'标准"_s);
        QCOMPARE(clauses->item(1, 3)->text(), u"按国标"_s);
    }

    // A pasted clause longer than a clause holds: cut at a whole character with
    // a notice, and saved as it is kept, whatever it holds.
    void aLongClauseIsCutWholeAndSaved()
    {
        auto form = newForm();
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
        MessageRecorder messages;
        const QString emoji = u"\U0001F600"_s;
        // The emoji straddles the cut: its two units are the 32,767th and 32,768th.
        const QString head = u"O'Neil \\ "_s;
        // kept has FreeTextLength - 1 characters before the emoji plus the emoji itself:
        // FreeTextLength characters but one more UTF-16 unit. Keeping it whole shows the limit
        // counts characters, not units.
        const QString kept = head + QString(FreeTextLength - 1 - head.size(), u'条') + emoji;
        // Padding to 100000 units makes the paste far longer than the limit.
        const QString pasted = kept + QString(100000 - kept.size(), u'款');
        form->ui()->RzPageControl2->setCurrentWidget(form->ui()->TabSheet2);
        DataGrid *grid = form->ui()->dxTreeAttachment;
        QTableView *view = grid->view();
        const QModelIndex cell = view->model()->index(1, 3);
        view->setCurrentIndex(cell);
        view->edit(cell);
        auto *editor = view->viewport()->findChild<QLineEdit *>();
        QVERIFY(editor);
        editor->selectAll();
        editor->insert(pasted);
        QCOMPARE(editor->text(), kept);
        QVERIFY(editor->toolTip().contains(u"32767 characters"_s));
        const QString id = form->clausesModel()->item(1, 0)->text();
        // The save must report true through RunGuarded and show no message, so the cut text is not
        // refused again when saved.
        QVERIFY(RunGuarded([&] { form->lblSaveRoleClick(); }));
        QCOMPARE(messages.count(), 0);
        // The book and the grid both hold the cut text exactly, backslash and apostrophe included.
        QCOMPARE(scalar(u"select 条款内容 from Contract_role where IncID="_s + id).toString(), kept);
        QCOMPARE(form->clausesModel()->item(1, 3)->text(), kept);
    }

    // Someone else saved or deleted the last clause since the window read it:
    // the clauses before it are saved, it is not, and what was typed stays on
    // screen unless reloading is chosen. Saving again goes past the clauses
    // saved the first time.
    void clauseChangedMeanwhileIsNotOverwritten_data()
    {
        QTest::addColumn<bool>("deleted");
        QTest::addColumn<QMessageBox::StandardButton>("answer");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("shownAfter");
        // The expected question is the row-version text, a blank line, then the reload question.
        const QString changed = RowVersion::ChangedText() + u"\n\n"_s + TEditForm::ReloadQuestion();
        const QString gone = RowVersion::DeletedText() + u"\n\n"_s + TEditForm::ReloadQuestion();
        QTest::newRow("keep typing") << false << QMessageBox::No << changed << u"mine"_s;
        QTest::newRow("reload") << false << QMessageBox::Yes << changed << u"theirs"_s;
        QTest::newRow("deleted, keep typing") << true << QMessageBox::No << gone << u"mine"_s;
        // The deleted clause leaves the list; the last row is then the one before it, as stored.
        QTest::newRow("deleted, reload") << true << QMessageBox::Yes << gone << QString();
    }

    // Changes the last clause behind the window's back, deleting it or updating its content and
    // bumping RowVersion, then edits the first and last clauses in the grid and saves.
    void clauseChangedMeanwhileIsNotOverwritten()
    {
        QFETCH(bool, deleted);
        QFETCH(QMessageBox::StandardButton, answer);
        QFETCH(QString, message);
        QFETCH(QString, shownAfter);
        auto form = newForm();
        QStandardItemModel *clauses = form->clausesModel();
        const int last = clauses->rowCount() - 1;
        QVERIFY(last > 0);
        const QString firstId = clauses->item(0, 0)->text();
        const QString lastId = clauses->item(last, 0)->text();
        scalar(deleted ? u"delete from Contract_role where IncID="_s + lastId
                       : u"update Contract_role set 条款内容='theirs', RowVersion=RowVersion+1 "
                         "where IncID="_s + lastId);
        clauses->item(0, 3)->setText(u"mine first"_s);
        clauses->item(last, 3)->setText(u"mine"_s);

        MessageRecorder messages;
        messages.answer(answer);
        QVERIFY(RunGuarded([&] { form->lblSaveRoleClick(); }));
        QCOMPARE(messages.texts(), QStringList{message});
        QCOMPARE(messages.messages().first().buttons, QMessageBox::Yes | QMessageBox::No);
        QCOMPARE(messages.messages().first().defaultButton, QMessageBox::No);
        const bool reloaded = answer == QMessageBox::Yes;
        // Only a reload after a deletion drops the deleted row from the grid; every other case
        // keeps all last + 1 rows.
        const int rows = deleted && reloaded ? last : last + 1;
        QCOMPARE(clauses->rowCount(), rows);
        // Where shownAfter is null, the last row must show what the book stores for it now.
        QCOMPARE(clauses->item(rows - 1, 3)->text(),
                 shownAfter.isNull() ? scalar(u"select 条款内容 from Contract_role where IncID="_s
                                              + clauses->item(rows - 1, 0)->text())
                                           .toString()
                                     : shownAfter);
        // The first clause, saved before the conflict was met, is in the book and on screen in
        // every case.
        QCOMPARE(clauses->item(0, 3)->text(), u"mine first"_s);
        QCOMPARE(scalar(u"select 条款内容 from Contract_role where IncID="_s + firstId).toString(), u"mine first"_s);
        QCOMPARE(scalar(u"select 条款内容 from Contract_role where IncID="_s + lastId),
                 deleted ? QVariant() : QVariant(u"theirs"_s));

        // Kept: refused again at the same clause; reloaded: saved.
        messages.clear();
        messages.answer(QMessageBox::No);
        clauses->item(0, 3)->setText(u"mine again"_s);
        clauses->item(rows - 1, 3)->setText(u"mine again"_s);
        QVERIFY(RunGuarded([&] { form->lblSaveRoleClick(); }));
        // After keeping the typed text the stale version is refused again; after a reload the row
        // version is current and the save goes through.
        QCOMPARE(messages.count(), reloaded ? 0 : 1);
        QCOMPARE(scalar(u"select 条款内容 from Contract_role where IncID="_s + firstId).toString(), u"mine again"_s);
        // A deleted clause stays absent, and a kept conflict leaves the other writer's text in the
        // book.
        QCOMPARE(scalar(u"select 条款内容 from Contract_role where IncID="_s + lastId),
                 deleted ? QVariant() : QVariant(reloaded ? u"mine again"_s : u"theirs"_s));
    }

    // A cell edited in the picker is held to its column's declared length.
    void pickerCellsKeepTheirColumnLength()
    {
        auto form = newForm();
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
        QString code;
        QLineEdit *editor = editFirstCustomerName(form.get(), &code);
        QVERIFY(editor);
        DataGrid *grid = form->ui()->grdData;
        QTableView *view = grid->view();
        const QModelIndex cell = view->model()->index(0, grid->columnByField(u"客户名称"_s));
        const QString emoji = u"\U0001F600"_s;
        // 99 characters and an emoji make 100 characters in 101 UTF-16 units; the long paste is
        // cut right after the emoji.
        const QString kept = QString(99, u'贸') + emoji;
        editor->selectAll();
        editor->insert(kept + QString(21747, u'易'));
        QCOMPARE(editor->text(), kept);
        QVERIFY(editor->toolTip().contains(u"100 characters"_s));
        // commitEdit hands the editor's text to the model, which writes it to the book.
        grid->commitEdit();
        QCOMPARE(scalar(u"select 客户名称 from customer where 客户编码="_s + code).toString(), kept);
        // Whatever sets the cell, the column takes no more than it holds.
        QVERIFY(view->model()->setData(cell, QString(150, u'商')));
        QCOMPARE(scalar(u"select 客户名称 from customer where 客户编码="_s + code).toString(), QString(100, u'商'));
    }

    // Enter in a cell editor saves the cell and chooses nothing; Enter on the row then chooses it.
    void pickerCellEnterSavesWithoutChoosing()
    {
        auto form = newForm();
        form->show();
        QVERIFY(QTest::qWaitForWindowActive(form.get()));
        const QString buyer = form->ui()->edtCustomer->text();
        QString code;
        QLineEdit *editor = editFirstCustomerName(form.get(), &code);
        QVERIFY(editor);
        QTableView *view = form->ui()->grdData->view();
        editor->selectAll();
        QTest::keyClicks(editor, u"Own name"_s);
        QTest::keyClick(editor, Qt::Key_Return);
        // A short wait lets the queued handling of Return finish before the checks.
        QTest::qWait(50);
        QCOMPARE(scalar(u"select 客户名称 from customer where 客户编码="_s + code).toString(), u"Own name"_s);
        QVERIFY(form->ui()->pelSelect->isVisible());
        QCOMPARE(form->ui()->edtCustomer->text(), buyer);
        QCOMPARE(QApplication::focusWidget(), view);

        // Return on the view itself, not inside an editor, chooses the row and closes the picker
        // with the name just saved.
        QTest::keyClick(view, Qt::Key_Return);
        QVERIFY(!form->ui()->pelSelect->isVisible());
        QCOMPARE(form->ui()->edtCustomer->text(), u"Own name"_s);
    }

    void pickerKeepsWhatWasTypedWhenRefused_data()
    {
        QTest::addColumn<QString>("meanwhile");
        QTest::addColumn<QString>("refusal");
        // What the user does with the text kept: Enter saves it over the other's, Esc gives it up.
        QTest::addColumn<int>("then");
        QTest::addColumn<QString>("stored");
        // Run with the customer's code appended: another writer renames the row and bumps its
        // version.
        const QString changed = u"update customer set 客户名称='别人的名称', RowVersion=RowVersion+1 where 客户编码="_s;
        QTest::newRow("changed, saved over") << changed << RowVersion::ChangedText() << int(Qt::Key_Return)
                                             << u"Own name"_s;
        QTest::newRow("changed, given up") << changed << RowVersion::ChangedText() << int(Qt::Key_Escape)
                                           << u"别人的名称"_s;
        // A deleted row leaves nothing to save over, so no key follows (0) and nothing is stored
        // (null).
        QTest::newRow("deleted") << u"delete from customer where 客户编码="_s << RowVersion::DeletedText() << 0
                                 << QString();
    }

    // A cell edit the book refuses stays in its cell, on its own row, beside
    // what is stored now.
    void pickerKeepsWhatWasTypedWhenRefused()
    {
        QFETCH(QString, meanwhile);
        QFETCH(QString, refusal);
        QFETCH(int, then);
        QFETCH(QString, stored);
        auto form = newForm();
        form->show();
        QVERIFY(QTest::qWaitForWindowActive(form.get()));
        MessageRecorder messages;
        QString code;
        QLineEdit *editor = editFirstCustomerName(form.get(), &code);
        QVERIFY(editor);
        const int customers = form->dataQuery()->RecordCount();
        DataGrid *grid = form->ui()->grdData;
        QTableView *view = grid->view();
        const int nameColumn = grid->columnByField(u"客户名称"_s);
        const auto editorOn = [&](int row) {
            return qobject_cast<QLineEdit *>(view->indexWidget(view->model()->index(row, nameColumn)));
        };
        editor->selectAll();
        QTest::keyClicks(editor, u"Own name"_s);
        // Someone else, meanwhile.
        scalar(meanwhile + code);
        QTest::keyClick(editor, Qt::Key_Return);
        QTest::qWait(50);
        // Saving against the changed or deleted row shows exactly one refusal text.
        QCOMPARE(messages.texts(), QStringList{refusal});

        // Row gone: the record count drops by one, no row keeps an editor, and no customer in the
        // book took the typed name.
        if (stored.isNull()) {
            // Its row is gone: the text goes to no other row.
            QCOMPARE(form->dataQuery()->RecordCount(), customers - 1);
            for (int r = 0; r < view->model()->rowCount(); ++r)
                QVERIFY2(!editorOn(r), qPrintable(QString::number(r)));
            QCOMPARE(scalar(u"select count(*) from customer where 客户名称='Own name'"_s).toInt(), 0);
            return;
        }
        // What is stored now shows; the editor holds what was typed.
        const int row = grid->currentRow();
        QCOMPARE(grid->cellValue(row, grid->columnByField(u"客户编码"_s)).toString(), code);
        QCOMPARE(grid->cellText(row, nameColumn), u"别人的名称"_s);
        // The editor opens again once the event loop gets to it: later on a loaded machine.
        QTRY_VERIFY(editorOn(row));
        editor = editorOn(row);
        QCOMPARE(editor->text(), u"Own name"_s);
        QCOMPARE(QApplication::focusWidget(), editor);
        // The editor's tooltip shows the stored value in DataGrid's own wording.
        QVERIFY2(editor->toolTip().contains(DataGrid::StoredNowText(u"别人的名称"_s)), qPrintable(editor->toolTip()));

        // Return saves the kept text over the other's and Escape abandons it; either way the
        // editor closes without a second message and the picker stays open.
        QTest::keyClick(editor, Qt::Key(then));
        QTest::qWait(50);
        QVERIFY(!editorOn(row));
        QCOMPARE(messages.count(), 1);
        QCOMPARE(grid->cellText(row, nameColumn), stored);
        QCOMPARE(scalar(u"select 客户名称 from customer where 客户编码="_s + code).toString(), stored);
        QVERIFY(form->ui()->pelSelect->isVisible());
    }

    // Declared here and defined after the class body.
    void exportWritesTheDocumentAndOpensIt();
    void exportedTotalsAreTheScreensTotals_data();
    void exportedTotalsAreTheScreensTotals();
    void filledAndExportedWithTheKeyboardAlone();
    void emptyDateDoesNotTrapTabAndUnsavedEntriesAreAskedFor();
    void exportRemembersItsFolder();
    void hostQuitAsksOnlyForUnsavedEntries_data();
    void hostQuitAsksOnlyForUnsavedEntries();
    void hostOpensTheBookItsArgumentNames_data();
    void hostOpensTheBookItsArgumentNames();
    void hostAsksForTheBooksPassword_data();
    void hostAsksForTheBooksPassword();
    void deleteShowsTheLineItAsksAbout();

    // Each row leaves out one requirement: a buyer, a supplier, a product line, any clause, or a
    // total the capitals can say.
    void exportIsRefusedBeforeAnythingIsWritten_data()
    {
        QTest::addColumn<bool>("buyer");
        QTest::addColumn<bool>("supplier");
        QTest::addColumn<bool>("line");
        QTest::addColumn<bool>("clauses");
        QTest::addColumn<bool>("sayable");
        QTest::newRow("no buyer") << false << true << true << true << true;
        QTest::newRow("no supplier") << true << false << true << true << true;
        QTest::newRow("no product line") << true << true << false << true << true;
        QTest::newRow("no clause") << true << true << true << false << true;
        QTest::newRow("total past the capitals") << true << true << true << true << false;
    }

    // Whichever requirement is missing, export shows one message with the usual caption, opens
    // nothing, records no exported file and writes nothing to the folder.
    void exportIsRefusedBeforeAnythingIsWritten()
    {
        QFETCH(bool, buyer);
        QFETCH(bool, supplier);
        QFETCH(bool, line);
        QFETCH(bool, clauses);
        QFETCH(bool, sayable);
        auto form = newForm();
        QTemporaryDir documents;
        form->setDocumentsFolder(documents.path());
        MessageRecorder messages;
        // The double-click chooses whatever row the picker starts on.
        if (buyer) {
            form->pickCustomer();
            form->grdDataDblClick();
        }
        if (supplier) {
            form->pickSupplier();
            form->grdDataDblClick();
        }
        if (line)
            addLine(form.get(), u"1"_s, u"1"_s);
        if (!clauses)
            form->clausesModel()->removeRows(0, form->clausesModel()->rowCount());
        if (!sayable) {
            // An amount that came in past the line checks.
            ContractLines::Line pastLine;
            // setLines installs the line without the edit checks that would refuse 1e15, so the
            // capitals label stays empty and the export's own check has to refuse it.
            pastLine.amount = ContractLines::read(u"1e15"_s);
            ContractLines past;
            past.append(pastLine);
            form->linesModel()->setLines(past);
            QVERIFY(form->ui()->lblBig->text().isEmpty());
        }
        bool opened = false;
        // The opener only records that it was called; it is cleared right after so later slots do
        // not inherit it.
        TfrmContractAddForm::SetDocumentOpener([&](const QString &) { return opened = true; });
        form->exportToWord();
        TfrmContractAddForm::SetDocumentOpener(nullptr);
        QCOMPARE(messages.count(), 1);
        QCOMPARE(messages.messages().last().caption, u"提示信息"_s);
        QVERIFY(!opened);
        QVERIFY(form->lastExportedFile().isEmpty());
        QVERIFY(QDir(documents.path()).isEmpty());
    }

    // Whether the desktop has a program for the document is asked in the
    // background: the window goes on while the answer takes its time, and
    // "no program" is said once it comes.
    void exportDoesNotWaitForTheDesktopsAnswer()
    {
        QTemporaryDir bin;
        const QString go = bin.filePath(u"go"_s);
        // A fake xdg-mime placed first on PATH loops until the file go exists, then exits with no
        // output; until then the desktop's answer is outstanding.
        QFile fake(bin.filePath(u"xdg-mime"_s));
        QVERIFY(fake.open(QIODevice::WriteOnly));
        fake.write(QStringLiteral("#!/bin/sh\nwhile [ ! -e '%1' ]; do sleep 0.05; done\nexit 0\n").arg(go).toUtf8());
        fake.close();
        QVERIFY(fake.setPermissions(fake.permissions() | QFile::ExeOwner));
        const QByteArray path = qgetenv("PATH");
        qputenv("PATH", QFile::encodeName(bin.path()) + ':' + path);
        // PATH is restored however the slot ends.
        const auto restorePath = qScopeGuard([&] { qputenv("PATH", path); });

        auto form = newForm();
        QTemporaryDir documents;
        form->setDocumentsFolder(documents.path());
        MessageRecorder messages;
        form->pickCustomer();
        form->grdDataDblClick();
        form->pickSupplier();
        form->grdDataDblClick();
        addLine(form.get(), u"1"_s, u"2"_s);
        // With no opener set, the export goes through the desktop query that the fake answers.
        TfrmContractAddForm::SetDocumentOpener(nullptr);
        form->exportToWord();
        const QString file = form->lastExportedFile();
        // The file is written and named in the status bar before any answer arrives, with no
        // message yet.
        QVERIFY(QFileInfo::exists(file));
        QVERIFY(form->ui()->sBar->currentMessage().contains(QDir::toNativeSeparators(file)));
        QCOMPARE(messages.count(), 0);

        // Creating go releases the fake; the no-program message naming the file must then arrive
        // through the event loop.
        QFile(go).open(QIODevice::WriteOnly);
        QTRY_COMPARE(messages.count(), 1);
        QCOMPARE(messages.lastText(), u"没有安装Word应用程序!\n合同已导出到: "_s + QDir::toNativeSeparators(file));
    }
};

// The tail of TestContractForm: a full export, read back by python-docx.
void TestContractForm::exportWritesTheDocumentAndOpensIt()
{
    auto form = newForm();
    QTemporaryDir documents;
    form->setDocumentsFolder(documents.path() + u"/文档"_s); // made when missing
    MessageRecorder messages;
    form->pickCustomer();
    selectPickerRow(form.get(), 1);
    form->grdDataDblClick();
    form->pickSupplier();
    form->grdDataDblClick();
    addLine(form.get(), u"2"_s, u"3.5"_s);
    form->ui()->edtContractID->setText(u"HT/2026-018"_s);
    form->ui()->dtpDate->setDate(QDate(2026, 12, 12));

    QStringList opened;
    TfrmContractAddForm::SetDocumentOpener([&](const QString &file) {
        opened << file;
        return opened.size() == 1; // the second time nothing can open it
    });
    // Two exports of the same contract: the second finds the first name taken and gets a (2)
    // suffix, and the slash in the number becomes an underscore in both.
    form->exportToWord();
    const QString first = form->lastExportedFile();
    form->exportToWord();
    const QString second = form->lastExportedFile();
    TfrmContractAddForm::SetDocumentOpener(nullptr);

    QCOMPARE(opened, QStringList({first, second}));
    QCOMPARE(QFileInfo(first).fileName(), u"HT_2026-018_2026-12-12.docx"_s);
    QCOMPARE(QFileInfo(second).fileName(), u"HT_2026-018_2026-12-12 (2).docx"_s);
    QVERIFY(QFileInfo::exists(first));
    QVERIFY(QFileInfo::exists(second)); // kept although nothing could open it
    // Only the failed open of the second file produces a message.
    QCOMPARE(messages.count(), 1);
    // The message goes on to say where the file is.
    QCOMPARE(messages.lastText(), u"没有安装Word应用程序!\n合同已导出到: "_s + QDir::toNativeSeparators(second));
    QCOMPARE(messages.messages().last().caption, u"提示信息"_s);

    // The signature table holds the picked records, read from the book.
    const QString python = PythonWith(u"docx"_s);
    QVERIFY2(!python.isEmpty(), "python3 with the docx module is needed to read the document back");
    QJsonObject document;
    QVERIFY(ReadBackJson(python, QFINDTESTDATA("read_docx.py"), {first}, &document));
    // The whole read-back JSON, compacted, is searched as one string for the party details and the
    // capital line.
    const QString text = QString::fromUtf8(QJsonDocument(document).toJson(QJsonDocument::Compact));
    const QString phone = scalar(u"select 电话 from customer where 客户编码="_s + form->customerCode()).toString();
    const QString bank = scalar(u"select 开户行 from supplier where 供方编码="_s + form->supplierCode()).toString();
    QVERIFY(!phone.isEmpty() && !bank.isEmpty());
    QVERIFY(text.contains(u"电话:"_s + phone));
    QVERIFY(text.contains(u"开户行:"_s + bank));
    // 2 × 3.5 = 7 plus 1.19 tax gives 8.19, said in capitals and repeated after the yuan sign.
    QVERIFY(text.contains(u"捌元壹角玖分    ￥8.19"_s));
}

// The totals row and the capital row of the document repeat the one total
// the window shows, with a 0 before the point.
void TestContractForm::exportedTotalsAreTheScreensTotals_data()
{
    QTest::addColumn<QString>("price");
    QTest::addColumn<QString>("sum");
    QTest::addColumn<QString>("tax");
    QTest::addColumn<QString>("capitalRow");
    QTest::newRow("128.50 at 0.17") << u"128.50"_s << u"128.50"_s << u"21.85"_s
                                    << u"人民币金额（大写）：（含税价）  壹佰伍拾元叁角伍分    ￥150.35"_s;
    // 1 × 0.17 = 0.17 tax, total 1.17; the tax keeps its leading 0.
    QTest::newRow("tax under a yuan") << u"1"_s << u"1.00"_s << u"0.17"_s
                                      << u"人民币金额（大写）：（含税价）  壹元壹角柒分    ￥1.17"_s;
}

// Checks the window's labels first, then exports and takes the first table of the read-back body.
void TestContractForm::exportedTotalsAreTheScreensTotals()
{
    QFETCH(QString, price);
    QFETCH(QString, sum);
    QFETCH(QString, tax);
    QFETCH(QString, capitalRow);
    auto form = newForm();
    QTemporaryDir documents;
    form->setDocumentsFolder(documents.path());
    MessageRecorder messages;
    form->pickCustomer();
    form->grdDataDblClick();
    form->pickSupplier();
    form->grdDataDblClick();
    addLine(form.get(), u"1"_s, price);
    QCOMPARE(form->ui()->lblSum->text(), sum);
    QCOMPARE(form->ui()->lblSumRate->text(), tax);
    QVERIFY(capitalRow.endsWith(form->ui()->lblBig->text() + u"    ￥"_s + form->ui()->lblAll->text()));

    TfrmContractAddForm::SetDocumentOpener([](const QString &) { return true; });
    form->exportToWord();
    TfrmContractAddForm::SetDocumentOpener(nullptr);
    QVERIFY(!form->lastExportedFile().isEmpty());

    const QString python = PythonWith(u"docx"_s);
    QVERIFY2(!python.isEmpty(), "python3 with the docx module is needed to read the document back");
    QJsonObject document;
    QVERIFY(ReadBackJson(python, QFINDTESTDATA("read_docx.py"), {form->lastExportedFile()}, &document));
    QJsonArray rows;
    for (const QJsonValue &block : document.value(u"blocks"_s).toArray())
        if (block.toObject().value(u"type"_s) == u"table"_s) {
            rows = block.toObject().value(u"rows"_s).toArray();
            break;
        }
    // One line gives four rows: header, the line, totals and capitals.
    QCOMPARE(rows.size(), 4);
    const auto cellTexts = [&rows](int row) {
        QStringList texts;
        for (const QJsonValue &cell : rows.at(row).toArray())
            texts << cell.toObject().value(u"text"_s).toString();
        return texts;
    };
    // The totals row must hold the same sum and tax strings the window shows.
    QVERIFY2(cellTexts(2).contains(sum) && cellTexts(2).contains(tax), qPrintable(cellTexts(2).join(u'|')));
    QCOMPARE(cellTexts(3).value(0), capitalRow);
}

namespace {
// Object name of the focus widget, or empty when nothing has focus, so callers compare without a
// null check.
QString FocusName()
{
    return QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString();
}

// Sends the key to whatever has the focus at that moment, as a user's keyboard would.
void Key(Qt::Key k, Qt::KeyboardModifiers modifiers = {})
{
    QTest::keyClick(QApplication::focusWidget(), k, modifiers);
}

// Tab until the named field has the focus; false when it is not reached.
bool TabTo(const QString &name)
{
    // Gives up after 30 presses, so a tab chain that never reaches the name still ends.
    for (int i = 0; i < 30 && FocusName() != name; ++i)
        Key(Qt::Key_Tab);
    return FocusName() == name;
}
} // namespace

// A contract from the keyboard alone: the parties and a product through the
// picker, a typed date and price, the lines' Enter and Tab, export and close.
void TestContractForm::filledAndExportedWithTheKeyboardAlone()
{
    QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China)); // short dates "yyyy/M/d"
    // The locale is set before the window is made so its date field reads the typed short date,
    // and it is set back to C at the end.
    auto form = newForm();
    QTemporaryDir documents;
    form->setDocumentsFolder(documents.path());
    MessageRecorder messages;
    form->show();
    QVERIFY(QTest::qWaitForWindowActive(form.get()));
    const Ui::frmContractAddForm *ui = form->ui();
    QTableView *lines = ui->Tree->view();

    // Label9 follows the customer field; Space opens the picker with the focus in its search
    // field, Down moves to a row and Return chooses it.
    QVERIFY(TabTo(u"Label9"_s));
    Key(Qt::Key_Space);
    QVERIFY(ui->pelSelect->isVisible());
    QCOMPARE(FocusName(), u"edtName"_s);
    Key(Qt::Key_Down);
    Key(Qt::Key_Return);
    QVERIFY(!ui->pelSelect->isVisible());
    QVERIFY(!form->customerCode().isEmpty());
    QCOMPARE(FocusName(), u"Label9"_s); // back where the picker was opened

    QVERIFY(TabTo(u"edtContractID"_s));
    QTest::keyClicks(QApplication::focusWidget(), u"HT-7"_s);
    QVERIFY(TabTo(u"Label10"_s));
    Key(Qt::Key_Space);
    Key(Qt::Key_Down);
    Key(Qt::Key_Return);
    QVERIFY(!form->supplierCode().isEmpty());

    // Typing the short date into the date field sets it directly; Tab then moves on to the
    // delivery term field.
    QVERIFY(TabTo(u"dtpDate"_s));
    QTest::keyClicks(QApplication::focusWidget(), u"2026/12/12"_s);
    QCOMPARE(ui->dtpDate->date(), QDate(2026, 12, 12));
    Key(Qt::Key_Tab);
    QCOMPARE(FocusName(), u"edtPaydate"_s);

    // A line: the product from the picker on its name cell, the price typed.
    Key(Qt::Key_N, Qt::AltModifier);
    QCOMPARE(form->linesModel()->rowCount(), 1);
    QCOMPARE(lines->currentIndex().column(), int(TfrmContractAddForm::ProductName));
    QVERIFY(lines->hasFocus());
    // F4 on the name cell opens the product picker; choosing a product sets quantity 1 and moves
    // to Price.
    Key(Qt::Key_F4);
    QVERIFY(ui->pelSelect->isVisible());
    QCOMPARE(form->pickerTable(), u"product"_s);
    Key(Qt::Key_Down);
    Key(Qt::Key_Return);
    QVERIFY(!form->lineText(0, TfrmContractAddForm::ProductName).isEmpty());
    QCOMPARE(form->lineText(0, TfrmContractAddForm::Quantity), u"1"_s);
    QCOMPARE(lines->currentIndex().column(), int(TfrmContractAddForm::Price));
    // The first key opens the cell's editor, which takes the rest.
    for (const QChar c : u"128.50"_s)
        QTest::keyClick(QApplication::focusWidget(), c.toLatin1());
    Key(Qt::Key_Return);
    // Return commits 128.50 and moves to Amount; 128.50 × 0.17 = 21.845 shows as 21.85 tax and a
    // total of 150.35.
    QTRY_COMPARE(lines->currentIndex().column(), int(TfrmContractAddForm::Amount));
    QCOMPARE(form->lineText(0, TfrmContractAddForm::Tax), u"21.85"_s);
    QCOMPARE(ui->lblAll->text(), u"150.35"_s);
    QCOMPARE(ui->lblBig->text(), u"壹佰伍拾元叁角伍分"_s);

    // Enter past the last cell starts a new line; Ctrl+Del takes it away again.
    Key(Qt::Key_Return);
    QTRY_COMPARE(lines->currentIndex().column(), int(TfrmContractAddForm::Tax));
    Key(Qt::Key_Return);
    QTRY_COMPARE(form->linesModel()->rowCount(), 2);
    QCOMPARE(lines->currentIndex().row(), 1);
    messages.answer(QMessageBox::Yes);
    // Alt+D asks and, answered Yes, deletes the new line.
    Key(Qt::Key_D, Qt::AltModifier);
    QCOMPARE(messages.lastText(), u"确实要删除当前行?"_s);
    QCOMPARE(form->linesModel()->rowCount(), 1);

    // Tab leaves the table after its last cell, Shift+Tab before its first.
    lines->setFocus();
    Key(Qt::Key_End, Qt::ControlModifier);
    Key(Qt::Key_Tab);
    QVERIFY(!lines->hasFocus() && !lines->isAncestorOf(QApplication::focusWidget()));
    lines->setFocus();
    Key(Qt::Key_Home, Qt::ControlModifier);
    Key(Qt::Key_Backtab, Qt::ShiftModifier);
    QVERIFY(!lines->hasFocus() && !lines->isAncestorOf(QApplication::focusWidget()));

    // Alt+E exports; the opener refuses, so the no-program message appears once, naming the file,
    // which the status bar shows too.
    const int before = messages.count();
    TfrmContractAddForm::SetDocumentOpener([](const QString &) { return false; });
    Key(Qt::Key_E, Qt::AltModifier);
    TfrmContractAddForm::SetDocumentOpener(nullptr);
    const QString file = form->lastExportedFile();
    QVERIFY(QFileInfo::exists(file));
    QCOMPARE(QFileInfo(file).absolutePath(), QFileInfo(documents.path()).absoluteFilePath());
    QCOMPARE(messages.count(), before + 1);
    QVERIFY(messages.lastText().startsWith(u"没有安装Word应用程序!"_s));
    QVERIFY(messages.lastText().contains(QDir::toNativeSeparators(file)));
    QVERIFY(ui->sBar->currentMessage().contains(QDir::toNativeSeparators(file)));

    const QString python = PythonWith(u"docx"_s);
    QVERIFY2(!python.isEmpty(), "python3 with the docx module is needed to read the document back");
    QJsonObject document;
    QVERIFY(ReadBackJson(python, QFINDTESTDATA("read_docx.py"), {file}, &document));
    const QString text = QString::fromUtf8(QJsonDocument(document).toJson(QJsonDocument::Compact));
    QVERIFY(text.contains(u"壹佰伍拾元叁角伍分    ￥150.35"_s));
    QVERIFY(text.contains(u"2026年12月12日"_s));

    // Exported: Ctrl+F4 closes without a question.
    Key(Qt::Key_F4, Qt::ControlModifier);
    QVERIFY(!form->isVisible());
    // No message was added: an exported contract counts as nothing left unsaved.
    QCOMPARE(messages.count(), before + 1);
    QLocale::setDefault(QLocale::c());
}

// An empty date field must not hold the focus: Tab and Shift+Tab pass through it, it stays at its
// minimum date, meaning unset, and passing it does not mark the window modified. A typed contract
// number does, so Ctrl+F4 asks a Yes/No question defaulting to No; No keeps the window, and
// close() answered Yes closes it.
void TestContractForm::emptyDateDoesNotTrapTabAndUnsavedEntriesAreAskedFor()
{
    auto form = newForm();
    MessageRecorder messages;
    form->show();
    QVERIFY(QTest::qWaitForWindowActive(form.get()));
    QVERIFY(TabTo(u"dtpDate"_s));
    Key(Qt::Key_Tab);
    QCOMPARE(FocusName(), u"edtPaydate"_s);
    Key(Qt::Key_Backtab, Qt::ShiftModifier);
    QCOMPARE(FocusName(), u"dtpDate"_s);
    Key(Qt::Key_Backtab, Qt::ShiftModifier);
    QVERIFY(FocusName() != u"dtpDate"_s);
    QCOMPARE(form->ui()->dtpDate->date(), form->ui()->dtpDate->minimumDate()); // still unset
    QVERIFY(!form->isModified());

    QVERIFY(TabTo(u"edtContractID"_s));
    QTest::keyClicks(QApplication::focusWidget(), u"HT-8"_s);
    messages.answer(QMessageBox::No);
    Key(Qt::Key_F4, Qt::ControlModifier);
    QCOMPARE(messages.count(), 1);
    QCOMPARE(messages.messages().last().buttons, QMessageBox::Yes | QMessageBox::No);
    QCOMPARE(messages.messages().last().defaultButton, QMessageBox::No);
    QVERIFY(form->isVisible());
    messages.answer(QMessageBox::Yes);
    form->close();
    QCOMPARE(messages.count(), 2);
    QVERIFY(!form->isVisible());
}

// The folder a contract went to is where the next contract's export goes.
void TestContractForm::exportRemembersItsFolder()
{
    QTemporaryDir documents;
    const QString folder = documents.path() + u"/合同"_s;
    MessageRecorder messages;
    TfrmContractAddForm::SetDocumentOpener([](const QString &) { return true; });
    // Each export uses a new window; the second passes an empty folder, so the window starts in
    // the remembered one.
    const auto exportOne = [this](const QString &documentsFolder) {
        auto form = newForm();
        form->setDocumentsFolder(documentsFolder);
        form->pickCustomer();
        form->grdDataDblClick();
        form->pickSupplier();
        form->grdDataDblClick();
        addLine(form.get(), u"1"_s, u"2"_s);
        form->exportToWord();
        return form->lastExportedFile();
    };
    const QString first = exportOne(folder);
    const QString second = exportOne(QString()); // where the window starts by itself
    TfrmContractAddForm::SetDocumentOpener(nullptr);

    QCOMPARE(messages.count(), 0);
    QVERIFY(QFileInfo::exists(first));
    // ContractFolderSetting holds the first export's folder.
    QCOMPARE(ContractFolderSetting.get(), QFileInfo(first).absolutePath());
    QVERIFY(QFileInfo::exists(second));
    QCOMPARE(QFileInfo(second).absolutePath(), QFileInfo(first).absolutePath());
}

// The host's 退出 closes a contract window without a word while nothing was
// entered; with entries it asks, No keeps the window and the host, Yes closes.
void TestContractForm::hostQuitAsksOnlyForUnsavedEntries_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("line");
    QTest::newRow("nothing entered") << QString() << false;
    QTest::newRow("a contract number typed") << u"HT-8"_s << false;
    QTest::newRow("a product line added") << QString() << true;
}

// The host's argument: a book file, or a book of the list by its name, a
// server book too (its connection string, with no password in it).
void TestContractForm::hostOpensTheBookItsArgumentNames_data()
{
    QTest::addColumn<QString>("argument");
    QTest::addColumn<QString>("label");      // {book}: the sample's path
    QTest::addColumn<QString>("connection"); // {book}: the sample's; {server}: the server book's
    QTest::newRow("nothing: the sample") << QString() << u"{book}"_s << u"{book}"_s;
    QTest::newRow("a book file") << u"{book}"_s << u"{book}"_s << u"{book}"_s;
    QTest::newRow("a book file of the list by its name") << u"Sample"_s << u"{book}"_s << u"{book}"_s;
    QTest::newRow("a server book by its name") << u"Shop on the server"_s << u"Shop on the server"_s
                                               << u"{server}"_s;
    // An unknown name fails with a message quoting the argument.
    QTest::newRow("no such book") << u"Nothing like it"_s << QString() << QString();
}

// Registers a server account in the book registry inside a block, so its connection goes out of
// scope before HostBookOf reads the registry. Placeholders in the data rows are expanded to the
// sample's path and the server book's connection string.
void TestContractForm::hostOpensTheBookItsArgumentNames()
{
    QFETCH(QString, argument);
    QFETCH(QString, label);
    QFETCH(QString, connection);
    const ServerBookAddress place{u"/var/run/postgresql"_s, 5432, u"firm"_s, u"anna"_s, u"shop"_s};
    {
        Connection registry;
        OpenRegistry(&registry);
        registry.Execute(InsertServerAccountSql(u"Shop on the server"_s, u"2026-12-13"_s, place, QString()));
    }
    const auto expand = [&](QString text) {
        return text.replace(u"{book}"_s, m_book).replace(u"{server}"_s, ServerConnectionString(place));
    };
    QString message;
    const std::optional<HostBook> book = HostBookOf(expand(argument), &message);
    if (connection.isEmpty()) {
        QVERIFY(!book);
        QCOMPARE(message, u"No account book is registered as \"Nothing like it\", nor is there such a book file."_s);
        return;
    }
    QVERIFY2(book, qPrintable(message));
    // Labels compare with forward slashes and a cleaned path, so separators and doubled slashes do
    // not matter.
    QCOMPARE(QDir::fromNativeSeparators(book->label), QDir::cleanPath(expand(label)));
    // For a file book the connection string is built from its path, whatever form the argument
    // took.
    QCOMPARE(book->connectionString, connection == u"{book}"_s ? ConnectionStringForPath(m_book)
                                                              : expand(connection));
}

// Puts the form into the host's MDI area and finds the quit action by its menu text.
void TestContractForm::hostQuitAsksOnlyForUnsavedEntries()
{
    QFETCH(QString, typed);
    QFETCH(bool, line);
    const bool entered = !typed.isEmpty() || line;
    MessageRecorder messages;
    PactoriaHost host(m_book);
    host.show();
    // Once added, the form belongs to the sub-window, which deletes itself and the form when
    // closed.
    TfrmContractAddForm *form = newForm().release(); // the frame's from here on
    QMdiSubWindow *window = host.mdiArea()->addSubWindow(form);
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->show();
    QVERIFY(QTest::qWaitForWindowActive(&host));
    if (!typed.isEmpty()) {
        form->ui()->edtContractID->setFocus();
        QTest::keyClicks(form->ui()->edtContractID, typed);
    }
    if (line)
        form->addProductLine();
    QAction *quit = nullptr;
    const auto actions = host.menuBar()->findChildren<QAction *>();
    for (QAction *action : actions)
        if (action->text() == u"退出(&X)"_s)
            quit = action;
    QVERIFY(quit);
    const QString question = u"合同尚未导出, 关闭后录入的内容将丢失。确实要关闭吗?"_s;

    // With entries, No leaves the host, the window and the entries in place, and Yes on the next
    // quit closes both.
    if (entered) {
        messages.answer(QMessageBox::No);
        quit->trigger();
        QCOMPARE(messages.texts(), QStringList{question});
        QCOMPARE(messages.messages().last().defaultButton, QMessageBox::No);
        QVERIFY(host.isVisible());
        QCOMPARE(host.mdiArea()->subWindowList().size(), 1);
        QCOMPARE(form->ui()->edtContractID->text(), typed);
        QCOMPARE(form->linesModel()->rowCount(), line ? 1 : 0);
        messages.answer(QMessageBox::Yes);
    }
    quit->trigger();
    // With nothing entered, quit closes without any question.
    QCOMPARE(messages.count(), entered ? 2 : 0);
    QVERIFY(!host.isVisible());
    QVERIFY(host.mdiArea()->subWindowList().isEmpty());
}

// Delete asks about the current line with the line in sight, however the
// lines were scrolled.
void TestContractForm::deleteShowsTheLineItAsksAbout()
{
    auto form = newForm();
    form->resize(640, 420);
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    MessageRecorder messages;
    for (int i = 0; i < 30; ++i)
        addLine(form.get(), u"1"_s, QString::number(i + 1));
    QTableView *view = form->ui()->Tree->view();
    view->setCurrentIndex(view->model()->index(0, TfrmContractAddForm::Price));
    view->verticalScrollBar()->setValue(view->verticalScrollBar()->maximum());
    const auto lineInSight = [view] {
        const QRect line = view->visualRect(view->model()->index(0, TfrmContractAddForm::Price));
        return view->viewport()->rect().contains(line);
    };
    QVERIFY(!lineInSight());

    bool inSightAtQuestion = false;
    SetMessageHook([&](const MessageRequest &) {
        inSightAtQuestion = lineInSight();
        return QMessageBox::Yes;
    });
    form->deleteProductLine();
    SetMessageHook({});
    QVERIFY(inSightAtQuestion);
    QCOMPARE(form->linesModel()->rowCount(), 29);
    QCOMPARE(form->lineText(0, TfrmContractAddForm::Price), u"2"_s);
}

// The member definitions below come after the main macro; the class declared them, so their place
// in the file does not matter.
QTEST_MAIN(TestContractForm)
#include "tst_contractform.moc"

void TestContractForm::hostAsksForTheBooksPassword_data()
{
    QTest::addColumn<QString>("argument"); // {book}: the sample's path
    QTest::addColumn<bool>("server");      // a server book with its own password
    QTest::addColumn<QStringList>("typed");
    QTest::addColumn<bool>("opens");
    QTest::addColumn<int>("asked");
    // The password for Sample is the hash of ab12; AB12 is refused, so case matters.
    QTest::newRow("a book of the list") << u"Sample"_s << false << QStringList{u"ab12"_s} << true << 1;
    QTest::newRow("its file by the path") << u"{book}"_s << false << QStringList{u"ab12"_s} << true << 1;
    QTest::newRow("wrong, then cancelled") << u"Sample"_s << false << QStringList{u"AB12"_s} << false << 1;
    QTest::newRow("wrong, then right") << u"Sample"_s << false << QStringList{u"x"_s, u"ab12"_s} << true << 1;
    // Server rows exist only on a server run, where the password is set in the server copy itself.
    if (TestOnServer()) {
        QTest::newRow("a server book's own") << u"Shared"_s << true << QStringList{u"ab12"_s} << true << 1;
        QTest::newRow("a server book's own, wrong") << u"Shared"_s << true << QStringList{u"ab13"_s} << false << 1;
    }
}

// The host asks for a book's password as the gate does, the list's for a
// book file and a server book's own, and refuses a wrong one.
void TestContractForm::hostAsksForTheBooksPassword()
{
    QFETCH(QString, argument);
    QFETCH(bool, server);
    QFETCH(QStringList, typed);
    QFETCH(bool, opens);
    QFETCH(int, asked);
    // A server book gets the password written into the book and an entry in the registry;
    // otherwise the registry's Sample entry gets the password hash.
    if (server) {
        WriteBookPassword(m_serverCopy->connection(), HashPassword(u"ab12"_s));
        Connection registry;
        OpenRegistry(&registry);
        registry.Execute(InsertServerAccountSql(u"Shared"_s, u"2026-12-14"_s,
                                                m_serverCopy->connection()->serverAddress(), QString()));
    } else {
        Connection registry;
        OpenRegistry(&registry);
        registry.Execute({u"update xt_tc_Account set PWD=? where AccountName=?"_s,
                          {HashPassword(u"ab12"_s), u"Sample"_s}});
    }
    QString message;
    const std::optional<HostBook> book = HostBookOf(argument == u"{book}"_s ? m_book : argument, &message);
    QVERIFY2(book, qPrintable(message));
    MessageRecorder messages;
    int shown = 0;
    // The dialog runner types each entry and presses OK in turn; if the prompt is still not
    // accepted it presses Button1 and returns the result. Any other dialog is rejected.
    const bool opened = HostMayOpen(*book, nullptr, [&](QDialog *dialog) {
        auto *prompt = qobject_cast<TfrmEnterAccountPwdForm *>(dialog);
        if (!prompt)
            return int(QDialog::Rejected);
        ++shown;
        for (const QString &t : std::as_const(typed)) {
            prompt->findChild<QLineEdit *>(u"edtPwd"_s)->setText(t);
            prompt->findChild<QPushButton *>(u"btnOk"_s)->click();
        }
        if (prompt->result() != QDialog::Accepted)
            prompt->findChild<QPushButton *>(u"Button1"_s)->click();
        return prompt->result();
    });
    QCOMPARE(shown, asked);
    QCOMPARE(opened, opens);
    // Every typed password except an accepted last one is refused once: x then ab12 gives 1
    // refusal, and AB12 alone gives 1 as well.
    const int refusals = int(typed.size()) - (opens ? 1 : 0);
    QCOMPARE(messages.texts(), QStringList(refusals, u"Invalid Password!"_s));
}
