/*
 * Tests the book lock. Opening a book makes a lock file and closing removes it. A book held by a
 * second process opens read-only if the user agrees, or not at all. A lock left by a dead process,
 * or one whose content names nobody, is taken over without asking. When no lock can be made or the
 * book file cannot be written, the session opens read-only, explains why, and refuses every write.
 * main first lets RunBookHolder handle a run of this program as the holding process; otherwise it
 * runs the tests.
 */
#include "../accounts/AccountTestSupport.h"
#include "core/accounts/AccountRegistry.h"
#include "core/data/BookLock.h"
#include "core/data/Connection.h"
#include "core/data/CurrentAccount.h"
#include "core/data/DbError.h"
#include "core/data/Query.h"
#include "core/data/Tdm.h"
#include "gui/accounts/EditpwdForm.h"
#include "TestLayout.h"
#include "TestSupport.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QtTest>

#include <cstdio>
#include <unistd.h>
#include <memory>

// Another Tellmont on the same book: a second process of this test program
// holds the book's lock (started with --hold <book>) until its input closes.
class TestBookLock : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<TempProgramDir> m_dir;
    QString m_book;

    // The tests end the holder by closing its write channel and waiting for it to finish.
    std::unique_ptr<QProcess> holdInOtherProcess() { return HoldBookInOtherProcess(m_book); }

    // Every kind of write the session makes is refused with the text given.
    static void verifyWritesRefused(const QString &refusal)
    {
        QVERIFY(SessionReadOnly());
        try {
            // A direct statement must throw the exact refusal text.
            dm->adc->Execute(u"delete from xt_tc_group"_s);
            QFAIL("a delete went through");
        } catch (const DbError &e) {
            QCOMPARE(e.text(), refusal);
        }
        Query groups(dm->adc);
        dm->RunSql(&groups, u"select * from xt_tc_group"_s, 1);
        // An edit through a Query must fail at Post.
        groups.Edit();
        groups.setValue(u"GroupName"_s, u"Changed"_s);
        QVERIFY_THROWS_EXCEPTION(DbError, groups.Post());
        // Reading again shows the sample's 6 groups with the first name unchanged, so nothing
        // reached the book.
        dm->RunSql(&groups, u"select * from xt_tc_group"_s, 1);
        QCOMPARE(groups.RecordCount(), 6);
        QCOMPARE(groups.text(u"GroupName"_s), u"Household"_s);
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
        // Clears any termination request so the next test starts without one.
        ResetTermination();
    }

    void openingTakesTheLockAndClosingGivesItBack()
    {
        QVERIFY(OpenTestBook());
        // The lock file exists while the book is open, and CloseSession removes it.
        QVERIFY(QFile::exists(BookLock::LockFileName(m_book)));
        QVERIFY(!SessionReadOnly());
        CloseSession();
        QVERIFY(!QFile::exists(BookLock::LockFileName(m_book)));
    }

    void heldBookOpensReadOnlyOrNotAtAll_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("opened");
        // Yes on the question opens the book read-only, and No cancels the open.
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
        // The message names the holder's process id.
        QVERIFY2(messages.lastText().contains(u"process %1"_s.arg(holder->processId())), qPrintable(messages.lastText()));
        QVERIFY(messages.lastText().contains(u"read-only"_s));
        QVERIFY(!TerminationRequested());
        // The open counts as cancelled only when the user answered No.
        QCOMPARE(OpenCancelled(), !opened);
        if (!opened)
            return;

        // Every write is refused with the same clear text, and nothing reaches the book.
        verifyWritesRefused(Connection::ReadOnlyText());
        // Closing the holder's input lets it release the lock and exit, with a wait of up to 10
        // seconds.
        holder->closeWriteChannel();
        QVERIFY(holder->waitForFinished(10000));
    }

    void lockOfAProgramThatDiedIsTakenOver()
    {
        const std::unique_ptr<QProcess> holder = holdInOtherProcess();
        QVERIFY(holder);
        // A killed holder leaves its lock file behind, as the next check confirms; the open must
        // still succeed silently and be writable.
        holder->kill();
        QVERIFY(holder->waitForFinished(10000));
        QVERIFY(QFile::exists(BookLock::LockFileName(m_book)));
        MessageRecorder messages;
        QVERIFY(OpenTestBook());
        QCOMPARE(messages.count(), 0);
        QVERIFY(!SessionReadOnly());
    }

    // A lock file that names nobody (a crash while it was written, a damaged
    // file) is taken over, not a lock for good.
    void lockFileNamingNobodyIsTakenOver_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("damaged") << QByteArray("\x01\x02 not a lock");
    }

    void lockFileNamingNobodyIsTakenOver()
    {
        QFETCH(QByteArray, content);
        QFile stale(BookLock::LockFileName(m_book));
        QVERIFY(stale.open(QIODevice::WriteOnly));
        stale.write(content);
        stale.close();
        MessageRecorder messages;
        QVERIFY(OpenTestBook());
        QCOMPARE(messages.count(), 0);
        QVERIFY(!SessionReadOnly());
        // After the takeover, the lock file starts with this process's id.
        QVERIFY(ReadFileBytes(BookLock::LockFileName(m_book)).startsWith(QByteArray::number(QCoreApplication::applicationPid())));
    }

    // Without a lock a second program could write the book at the same time:
    // such a book opens read-only, saying why.
    void bookWithoutALockOpensReadOnly_data()
    {
        QTest::addColumn<QString>("cause");
        // "folder" places a directory at the lock file's path; "full" places the book on a
        // FullDisk that is filled before opening.
        QTest::newRow("lock file cannot be replaced") << u"folder"_s;
        QTest::newRow("full disk") << u"full"_s;
    }

    void bookWithoutALockOpensReadOnly()
    {
        QFETCH(QString, cause);
        QString fileName = u"Sample.tqx"_s;
        std::unique_ptr<FullDisk> disk;
        if (cause == u"folder"_s) {
            QVERIFY(QDir().mkpath(BookLock::LockFileName(m_book)));
        } else {
            const QString folder = m_dir->path() + u"db/full"_s;
            QVERIFY(QDir().mkpath(folder));
            disk = std::make_unique<FullDisk>(folder, 4096);
            // Skips the row where no full disk can be made here.
            if (!disk->isValid())
                QSKIP(qPrintable(disk->skipReason()));
            QVERIFY(QFile::copy(m_book, folder + u"/Sample.tqx"_s));
            QVERIFY(disk->fill());
            fileName = u"full/Sample.tqx"_s;
        }
        MessageRecorder messages;
        QVERIFY(OpenTestBook(fileName));
        QCOMPARE(messages.count(), 1);
        QVERIFY2(messages.lastText().contains(u"read-only"_s) && messages.lastText().contains(u"lock file"_s),
                 qPrintable(messages.lastText()));
        QVERIFY(!TerminationRequested());
        // The refusal comes from the connection itself and must name the lock file as the cause.
        verifyWritesRefused(dm->adc->readOnlyRefusal());
        QVERIFY(dm->adc->readOnlyRefusal().contains(u"lock file could not be made"_s));
        CloseSession();
        // The disk is released only after the session is closed.
        if (disk)
            disk->release();
    }

    // A book file nobody may write opens read-only with a word, instead of
    // failing at every save.
    void bookFileThatCannotBeWrittenOpensReadOnly()
    {
        const QString folder = m_dir->path() + u"db/ro"_s;
        QVERIFY(QDir().mkpath(folder));
        const QString book = folder + u"/Sample.tqx"_s;
        // Root may write any file whatever its mode; a read-only file system refuses root too.
        const bool asRoot = ::geteuid() == 0;
        if (asRoot && QProcess::execute(u"mount"_s, {u"-t"_s, u"tmpfs"_s, u"-o"_s, u"size=4m"_s, u"tmpfs"_s, folder}) != 0)
            QSKIP("a file system cannot be mounted here");
        // On every exit, including a failed check, the session is closed and the tmpfs is
        // unmounted.
        const auto unmount = qScopeGuard([&] {
            CloseSession();
            if (asRoot)
                QProcess::execute(u"umount"_s, {folder});
        });
        QVERIFY(QFile::copy(m_book, book));
        if (asRoot)
            QCOMPARE(QProcess::execute(u"mount"_s, {u"-o"_s, u"remount,ro"_s, folder}), 0);
        else
            QVERIFY(QFile::setPermissions(book, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));

        MessageRecorder messages;
        QVERIFY(OpenTestBook(u"ro/Sample.tqx"_s));
        QCOMPARE(messages.count(), 1);
        QVERIFY2(messages.lastText().contains(u"read-only"_s), qPrintable(messages.lastText()));
        verifyWritesRefused(dm->adc->readOnlyRefusal());
    }

    // Writing the book's registry row is writing the book.
    void readOnlySessionKeepsThePassword()
    {
        const std::unique_ptr<QProcess> holder = holdInOtherProcess();
        QVERIFY(holder);
        MessageRecorder messages;
        messages.answer(QMessageBox::Yes);
        QVERIFY(OpenTestBook());
        QVERIFY(SessionReadOnly());
        // The stored password from before the attempt, to check it is unchanged afterwards.
        const QString before = RegistryRows().first().pwd;
        messages.clear();

        // The password form is filled with the current password and a repeated new one, so the
        // refusal can only come from the read-only book.
        TfrmEditpwdForm form;
        form.findChild<QLineEdit *>(u"edtOldPwd"_s)->setText(CurrentAccountPassword);
        form.findChild<QLineEdit *>(u"edtNewpwd"_s)->setText(u"Pw1"_s);
        form.findChild<QLineEdit *>(u"edtNewPwdRepeat"_s)->setText(u"Pw1"_s);
        form.btnOkClick();
        QCOMPARE(messages.count(), 1);
        QCOMPARE(messages.lastText(), Connection::ReadOnlyText());
        QCOMPARE(RegistryRows().first().pwd, before);
        // The dialog must not be accepted when the write was refused.
        QVERIFY(form.result() != QDialog::Accepted);
        holder->closeWriteChannel();
        QVERIFY(holder->waitForFinished(10000));
    }

    void gateNeverDeletesABookAnotherProgramHolds()
    {
        const std::unique_ptr<QProcess> holder = holdInOtherProcess();
        QVERIFY(holder);
        QString message;
        // While another process holds the book, deletion fails with a message that says so, and
        // the file stays.
        QCOMPARE(DeleteBookFile(u"Sample"_s, &message), BookFileResult::Failed);
        QVERIFY2(message.contains(u"open in another Tellmont"_s), qPrintable(message));
        QVERIFY(QFile::exists(m_book));
        holder->closeWriteChannel();
        QVERIFY(holder->waitForFinished(10000));
        // Once the holder has exited, the same deletion succeeds and removes the file.
        QCOMPARE(DeleteBookFile(u"Sample"_s, &message), BookFileResult::Done);
        QVERIFY(!QFile::exists(m_book));
    }
};

int main(int argc, char **argv)
{
    // A return value of 0 or more means this run was the holding process, and its result is the
    // exit code.
    if (const int held = RunBookHolder(argc, argv); held >= 0)
        return held;
    // A full QApplication, because the password form needs widgets.
    QApplication app(argc, argv);
    TestBookLock test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_booklock.moc"
