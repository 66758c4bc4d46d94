#include "AccountRegistry.h"
#include "BookLock.h"
#include "Connection.h"
#include "DbError.h"
#include "Query.h"
#include "Tdm.h"
#include "TestSupport.h"

#include <QApplication>
#include <QFile>
#include <QProcess>
#include <QtTest>

#include <cstdio>
#include <memory>

// Another Tellmont on the same book: a second process of this test program
// holds the book's lock (started with --hold <book>) until its input closes.
class TestBookLock : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<TempProgramDir> m_dir;
    QString m_book;

    std::unique_ptr<QProcess> holdInOtherProcess()
    {
        auto holder = std::make_unique<QProcess>();
        holder->start(QCoreApplication::applicationFilePath(), {u"--hold"_s, m_book});
        if (!holder->waitForReadyRead(10000) || !holder->readAll().startsWith("held"))
            return nullptr;
        return holder;
    }

private Q_SLOTS:
    void init()
    {
        m_dir = std::make_unique<TempProgramDir>();
        QVERIFY(m_dir->isValid());
        m_book = m_dir->path() + u"db/Sample.tqx"_s;
    }

    void cleanup()
    {
        m_dir.reset();
        ResetTermination();
    }

    void openingTakesTheLockAndClosingGivesItBack()
    {
        QVERIFY(OpenTestBook());
        QVERIFY(QFile::exists(BookLock::LockFileName(m_book)));
        QVERIFY(!SessionReadOnly());
        CloseSession();
        QVERIFY(!QFile::exists(BookLock::LockFileName(m_book)));
    }

    void heldBookOpensReadOnlyOrNotAtAll_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("opened");
        QTest::newRow("read-only") << int(QMessageBox::Yes) << true;
        QTest::newRow("cancel") << int(QMessageBox::No) << false;
    }

    void heldBookOpensReadOnlyOrNotAtAll()
    {
        QFETCH(int, answer);
        QFETCH(bool, opened);
        const std::unique_ptr<QProcess> holder = holdInOtherProcess();
        QVERIFY(holder);

        MessageRecorder messages;
        messages.answer(QMessageBox::StandardButton(answer));
        QCOMPARE(OpenTestBook(), opened);
        QCOMPARE(messages.count(), 1);
        QVERIFY2(messages.lastText().contains(u"process %1"_s.arg(holder->processId())), qPrintable(messages.lastText()));
        QVERIFY(messages.lastText().contains(u"read-only"_s));
        QVERIFY(!TerminationRequested());
        QCOMPARE(OpenCancelled(), !opened);
        if (!opened)
            return;

        QVERIFY(SessionReadOnly());
        Query groups(dm->adc);
        dm->RunSql(&groups, u"select * from xt_tc_group"_s, 1);
        QCOMPARE(groups.RecordCount(), 6);
        // Every write is refused with the same clear text, and nothing reaches the book.
        try {
            dm->adc->Execute(u"delete from xt_tc_group"_s);
            QFAIL("a delete went through");
        } catch (const DbError &e) {
            QCOMPARE(e.text(), Connection::ReadOnlyText());
        }
        groups.Edit();
        groups.setValue(u"GroupName"_s, u"Changed"_s);
        QVERIFY_THROWS_EXCEPTION(DbError, groups.Post());
        dm->RunSql(&groups, u"select * from xt_tc_group"_s, 1);
        QCOMPARE(groups.RecordCount(), 6);
        QCOMPARE(groups.text(u"GroupName"_s), u"Household"_s);
        holder->closeWriteChannel();
        QVERIFY(holder->waitForFinished(10000));
    }

    void lockOfAProgramThatDiedIsTakenOver()
    {
        const std::unique_ptr<QProcess> holder = holdInOtherProcess();
        QVERIFY(holder);
        holder->kill();
        QVERIFY(holder->waitForFinished(10000));
        QVERIFY(QFile::exists(BookLock::LockFileName(m_book)));
        MessageRecorder messages;
        QVERIFY(OpenTestBook());
        QCOMPARE(messages.count(), 0);
        QVERIFY(!SessionReadOnly());
    }

    void gateNeverDeletesABookAnotherProgramHolds()
    {
        const std::unique_ptr<QProcess> holder = holdInOtherProcess();
        QVERIFY(holder);
        QString message;
        QCOMPARE(DeleteBookFile(u"Sample"_s, &message), BookFileResult::Failed);
        QVERIFY2(message.contains(u"open in another Tellmont"_s), qPrintable(message));
        QVERIFY(QFile::exists(m_book));
        holder->closeWriteChannel();
        QVERIFY(holder->waitForFinished(10000));
        QCOMPARE(DeleteBookFile(u"Sample"_s, &message), BookFileResult::Done);
        QVERIFY(!QFile::exists(m_book));
    }
};

int main(int argc, char **argv)
{
    if (argc == 3 && qstrcmp(argv[1], "--hold") == 0) {
        QCoreApplication app(argc, argv);
        BookLock lock(QString::fromLocal8Bit(argv[2]));
        if (!lock.tryLock())
            return 2;
        std::fputs("held\n", stdout);
        std::fflush(stdout);
        char line[64];
        while (std::fgets(line, sizeof line, stdin)) {
        }
        return 0;
    }
    QApplication app(argc, argv);
    TestBookLock test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_booklock.moc"
