/*
 * Opens TfrmContractAddForm on a sample book in a fresh TempProgramDir per test, and checks the
 * lock against another process, the refusal of a newer layout and the upgrade of an older one.
 * main first hands control to RunBookHolder and exits with its result when that is non-negative.
 * Otherwise it runs the tests under a QApplication, which the widgets need.
 */
#include "core/data/BookLock.h"
#include "core/data/BookOpening.h"
#include "core/data/BookSchema.h"
#include "core/data/Connection.h"
#include "core/data/ConnectionString.h"
#include "pactoria/gui/ContractAddForm.h"
#include "core/data/DbError.h"
#include "TestLayout.h"
#include "TestSupport.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QFile>
#include <QProcess>
#include <QStandardItemModel>
#include <QtTest>

#include <memory>

// The contract window opens its book as Tellmont does: the same lock against
// other programs, the same layout check and the same upgrade.
class TestContractBook : public QObject
{
    Q_OBJECT

private:
    // Recreated in init and reset in cleanup, so each test starts from an untouched book.
    std::unique_ptr<TempProgramDir> m_dir;
    QString m_book;

    std::unique_ptr<TfrmContractAddForm> newForm()
    {
        auto form = std::make_unique<TfrmContractAddForm>(nullptr, QString(), ConnectionStringForPath(m_book));
        // Without this, close() would delete the widget while the unique_ptr still owns it.
        form->setAttribute(Qt::WA_DeleteOnClose, false);
        return form;
    }

    // Reads one value straight from the book file.
    QVariant scalar(const QString &sql) const { return PeekScalar(m_book, sql); }

    // A SHA-256 of the file's bytes, used to prove the book was not written.
    QByteArray digest() const
    {
        return QCryptographicHash::hash(ReadFileBytes(m_book), QCryptographicHash::Sha256);
    }

private Q_SLOTS:
    void init()
    {
        m_dir = std::make_unique<TempProgramDir>();
        QVERIFY(m_dir->isValid());
        m_book = m_dir->path() + u"db/Sample.tqx"_s;
    }

    void cleanup() { m_dir.reset(); }

    void heldBookOpensReadOnlyOrNotAtAll_data()
    {
        QTest::addColumn<int>("answer");
        // The answer given to the message about the held book: Yes opens read-only, No cancels.
        QTest::newRow("read-only") << int(QMessageBox::Yes);
        QTest::newRow("cancel") << int(QMessageBox::No);
    }

    void heldBookOpensReadOnlyOrNotAtAll()
    {
        QFETCH(int, answer);
        const std::unique_ptr<QProcess> holder = HoldBookInOtherProcess(m_book);
        QVERIFY(holder);
        MessageRecorder messages;
        messages.answer(QMessageBox::StandardButton(answer));
        if (answer == QMessageBox::No) {
            // Cancelling throws from the constructor after exactly one message.
            QVERIFY_THROWS_EXCEPTION(BookOpenCancelled, newForm());
            QCOMPARE(messages.count(), 1);
            return;
        }
        auto form = newForm();
        QCOMPARE(messages.count(), 1);
        // The message must name the holding process's id.
        QVERIFY2(messages.lastText().contains(u"process %1"_s.arg(holder->processId())), qPrintable(messages.lastText()));
        QVERIFY(form->connection()->readOnly());
        QCOMPARE(form->windowTitle(), u"销售合同 (只读)"_s);

        // What the other program would overwrite never reaches the book.
        QStandardItemModel *clauses = form->clausesModel();
        // Column 0 of the clause model holds the IncID and column 3 the clause text.
        const QString id = clauses->item(1, 0)->text();
        const QString before = scalar(u"select 条款内容 from Contract_role where IncID="_s + id).toString();
        clauses->item(1, 3)->setText(before + u" changed"_s);
        try {
            // The save must throw a DbError carrying Connection::ReadOnlyText, and the stored text
            // must stay the same.
            form->lblSaveRoleClick();
            QFAIL("a read-only window saved its clauses");
        } catch (const DbError &e) {
            QCOMPARE(e.text(), Connection::ReadOnlyText());
        }
        QCOMPARE(scalar(u"select 条款内容 from Contract_role where IncID="_s + id).toString(), before);
        // Closing its input lets the holding process end; the test waits up to 10 seconds.
        holder->closeWriteChannel();
        QVERIFY(holder->waitForFinished(10000));
    }

    void openWindowHoldsTheBookUntilItCloses()
    {
        // Both windows open writable in one process, and the book stays held until the last of
        // them closes.
        auto first = newForm();
        auto second = newForm();
        QVERIFY(!first->connection()->readOnly());
        QVERIFY(!second->connection()->readOnly());
        // Tellmont, started meanwhile, finds the book held.
        QVERIFY(!OtherProgramCanTakeBook(m_book));
        first->close();
        QVERIFY(!OtherProgramCanTakeBook(m_book));
        second->close();
        QVERIFY(OtherProgramCanTakeBook(m_book));
    }

    void newerLayoutIsRefusedUntouched()
    {
        // Marks the book one layout newer than this program knows.
        ChangeBook(m_book, {u"PRAGMA user_version = "_s + QString::number(BookSchema::CurrentVersion + 1)});
        const QByteArray before = digest();
        try {
            newForm();
            QFAIL("a book of a newer layout was opened");
        } catch (const DbError &e) {
            QVERIFY2(e.text().contains(u"newer version"_s), qPrintable(e.text()));
        }
        // The refused book is byte for byte the same as before.
        QCOMPARE(digest(), before);
        // Nothing stays held either.
        QVERIFY(OtherProgramCanTakeBook(m_book));
    }

    void olderLayoutIsUpgradedAfterACopy()
    {
        // Turns the book back into layout 1: the occurrence table and the two payment columns are
        // dropped.
        ChangeBook(m_book, LayoutTwoStatements()
                               + QStringList{u"DROP TABLE xt_td_Occurrence"_s,
                                             u"ALTER TABLE xt_td_Payment DROP COLUMN ShiftRule"_s,
                                             u"ALTER TABLE xt_td_Payment DROP COLUMN DayRule"_s,
                                             u"PRAGMA user_version = 1"_s});
        auto form = newForm();
        QCOMPARE(BookSchema::Version(form->connection()), BookSchema::CurrentVersion);
        // The copy of the version-1 book must exist beside it.
        QVERIFY(QFile::exists(BookSchema::BackupName(m_book, 1)));
        // The upgrade has recreated the dropped table.
        QCOMPARE(scalar(u"select count(*) from sqlite_master where name='xt_td_Occurrence'"_s).toInt(), 1);
    }
};

int main(int argc, char **argv)
{
    if (const int held = RunBookHolder(argc, argv); held >= 0)
        return held;
    QApplication app(argc, argv);
    TestContractBook test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_contractbook.moc"
