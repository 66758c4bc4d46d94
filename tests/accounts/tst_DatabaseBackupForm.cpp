/*
 * Exercises the backup dialog against a real sample book opened in a temporary program folder,
 * with the file chooser replaced by a lambda so no native dialog appears. Before each test, init
 * makes a fresh program folder and a separate target folder, opens Sample.tqx and zeroes the
 * chooser count. After each test, cleanup clears the chooser hook and the termination flag before
 * dropping both folders. The tests show that browsing alone already writes the copy and that OK
 * writes it again. They also show that failures name the path and the reason while the open
 * session stays connected, and that keyboard focus runs from Browse to OK.
 */
#include "gui/accounts/DatabaseBackupForm.h"

#include "core/base/AppSettings.h"
#include "AccountTestSupport.h"
#include "core/data/Connection.h"
#include "core/data/CurrentAccount.h"
#include "core/data/Query.h"
#include "core/data/Tdm.h"
#include "TestSupport.h"

#include <QDir>
#include <QFileInfo>
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace Qt::Literals::StringLiterals;

class TestDatabaseBackupForm : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void browseNamesAndCopies_data();
    void browseNamesAndCopies();
    void browseThenCancelKeepsCopy();
    void browseStartsInTheLastFolder();
    void okWithoutPath();
    void okAfterBrowse();
    void okMakesItsOwnCopy();
    void failedCopyIsReported_data();
    void failedCopyIsReported();
    void fullDiskLeavesNoHalfCopy();
    void windowsStayBound();
    void keyboardAlone();

private:
    // Concatenates with no separator, so it relies on TempProgramDir::path() ending in one, as
    // every db/ path in these tests does.
    QString bookPath() const { return m_dir->path() + u"db/Sample.tqx"_s; }
    // Installs a chooser that counts its calls, records the folder the form offered and returns
    // path unchanged; an empty path plays the part of a cancelled dialog.
    void choose(const QString &path);

    // Program folder holding db/Sample.tqx, rebuilt for each test and each data row so books never
    // carry over.
    std::unique_ptr<TempProgramDir> m_dir;
    // Backup destination kept apart from the program folder, so its file listing shows only what
    // the form wrote.
    std::unique_ptr<QTemporaryDir> m_target;
    // Incremented by the installed chooser; reset in init because the member outlives each test.
    int m_chooserCalls = 0;
    // Last folder the form handed to the chooser, checked by browseStartsInTheLastFolder.
    QString m_startFolder;
};

void TestDatabaseBackupForm::init()
{
    m_dir = std::make_unique<TempProgramDir>();
    m_target = std::make_unique<QTemporaryDir>();
    // Both folders must exist before the book is opened inside one of them.
    QVERIFY(m_dir->isValid() && m_target->isValid());
    QVERIFY(OpenTestBook(u"Sample.tqx"_s, u"Sample"_s));
    m_chooserCalls = 0;
}

void TestDatabaseBackupForm::cleanup()
{
    // The chooser is static on the form class, so clearing it keeps one test's answer from serving
    // the next test's browse.
    TfrmDatabaseBackupForm::SetFileChooser({});
    // Failure paths may request termination; resetting it lets the next test check the flag from
    // false.
    ResetTermination();
    m_dir.reset();
    m_target.reset();
}

void TestDatabaseBackupForm::choose(const QString &path)
{
    // path is captured by value, so calling choose again replaces the answer rather than editing
    // the old one.
    TfrmDatabaseBackupForm::SetFileChooser([this, path](QWidget *, const QString &folder) {
        ++m_chooserCalls;
        m_startFolder = folder;
        return path;
    });
}

void TestDatabaseBackupForm::browseNamesAndCopies_data()
{
    // folder is an optional subfolder of the target, chosen is what the chooser returns and
    // written is the file name expected on disk.
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<QString>("written");
    QTest::newRow("suffix added") << QString() << u"backup1"_s << u"backup1.tqx"_s;
    QTest::newRow("suffix kept") << QString() << u"backup1.tqx"_s << u"backup1.tqx"_s;
    // The suffix test ignores case: BACKUP1.TQX is kept as it is rather than becoming
    // BACKUP1.TQX.tqx.
    QTest::newRow("suffix kept in capitals") << QString() << u"BACKUP1.TQX"_s << u"BACKUP1.TQX"_s;
    // "update" contains "dat", so only the file name's own suffix may decide; update/backup1 still
    // becomes update/backup1.tqx.
    QTest::newRow("folder with dat in its name") << u"update"_s << u"backup1"_s << u"backup1.tqx"_s;
    // Only .tqx counts as the suffix: backup1.dat gets .tqx appended and becomes backup1.dat.tqx.
    QTest::newRow("other suffix") << QString() << u"backup1.dat"_s << u"backup1.dat.tqx"_s;
}

void TestDatabaseBackupForm::browseNamesAndCopies()
{
    QFETCH(QString, folder);
    QFETCH(QString, chosen);
    QFETCH(QString, written);
    QDir dir(m_target->path());
    if (!folder.isEmpty()) {
        QVERIFY(dir.mkdir(folder));
        QVERIFY(dir.cd(folder));
    }
    choose(dir.filePath(chosen));
    MessageRecorder messages;
    TfrmDatabaseBackupForm form;
    QCOMPARE(form.windowTitle(), u"File Backup"_s);
    QCOMPARE(TfrmDatabaseBackupForm::FileFilter(), u"Veldoro File (*.tqx);;All file(*.*) (*)"_s);
    // Browsing alone writes the copy: afterwards the folder holds exactly the written name with
    // the book's bytes, and no message box was shown.
    form.chooseBackupFile();
    QCOMPARE(Child<QLineEdit>(&form, "edtPath")->text(), dir.filePath(written));
    QCOMPARE(dir.entryList(QDir::Files), QStringList{written});
    QCOMPARE(FileBytes(dir.filePath(written)), FileBytes(bookPath()));
    QCOMPARE(messages.count(), 0);
}

void TestDatabaseBackupForm::browseStartsInTheLastFolder()
{
    QDir dir(m_target->path());
    QVERIFY(dir.mkdir(u"kept"_s) && dir.cd(u"kept"_s));
    choose(dir.filePath(u"first"_s));
    {
        TfrmDatabaseBackupForm form;
        form.chooseBackupFile();
    }
    // Never the program folder, where a dialog without a folder would open.
    QVERIFY(!m_startFolder.isEmpty());
    QVERIFY2(!QDir(m_startFolder).canonicalPath().startsWith(QDir(m_dir->path()).canonicalPath()),
             qPrintable(m_startFolder));
    choose(dir.filePath(u"second"_s));
    TfrmDatabaseBackupForm form;
    form.chooseBackupFile();
    // The second browse starts in "kept", the folder of the first choice.
    QCOMPARE(m_startFolder, dir.path());
    QVERIFY(QFile::exists(dir.filePath(u"second.tqx"_s)));
}

void TestDatabaseBackupForm::browseThenCancelKeepsCopy()
{
    const QString target = m_target->filePath(u"keep.tqx"_s);
    choose(target);
    TfrmDatabaseBackupForm form;
    form.show();
    // Double-clicking the path field opens the chooser, as the call count of 1 shows.
    QTest::mouseDClick(Child<QLineEdit>(&form, "edtPath"), Qt::LeftButton);
    QCOMPARE(m_chooserCalls, 1);
    // Cancel leaves the copy made while browsing, and CopiedTo still reports it.
    Child<QPushButton>(&form, "btnCancel")->click();
    QCOMPARE(form.result(), int(QDialog::Rejected));
    QCOMPARE(FileBytes(target), FileBytes(bookPath()));
    QCOMPARE(form.CopiedTo(), target);

    // A cancelled file dialog changes nothing.
    choose(QString());
    TfrmDatabaseBackupForm second;
    second.chooseBackupFile();
    // The field stays empty and no second file appears beside keep.tqx.
    QCOMPARE(Child<QLineEdit>(&second, "edtPath")->text(), QString());
    QCOMPARE(QDir(m_target->path()).entryList(QDir::Files), QStringList{u"keep.tqx"_s});
}

void TestDatabaseBackupForm::okWithoutPath()
{
    // dm is the global data module; keeping its address shows the form neither replaces nor
    // disconnects the session.
    Tdm *session = dm;
    MessageRecorder messages;
    TfrmDatabaseBackupForm form;
    // OK with an empty path only warns; the dialog result stays Rejected.
    form.btnOKClick();
    QCOMPARE(messages.texts(), QStringList{u"Please specify a file path!"_s});
    QCOMPARE(form.result(), int(QDialog::Rejected));
    QCOMPARE(dm, session);
    QVERIFY(dm->adc->Connected());
}

void TestDatabaseBackupForm::okAfterBrowse()
{
    const QString target = m_target->filePath(u"b.tqx"_s);
    choose(target);
    Tdm *session = dm;
    MessageRecorder messages;
    TfrmDatabaseBackupForm form;
    form.chooseBackupFile();
    form.btnOKClick();
    QCOMPARE(messages.texts(), QStringList{u"File backup successful!"_s});
    QCOMPARE(form.result(), int(QDialog::Accepted));
    QCOMPARE(FileBytes(target), FileBytes(bookPath()));
    QCOMPARE(dm, session);
    QVERIFY(dm->adc->Connected());
    // After the backup the session and CurrentAccountFile still point at the original book, not at
    // the copy.
    QCOMPARE(CurrentAccountFile, u"Sample.tqx"_s);
    QCOMPARE(QFileInfo(dm->adc->databasePath()).canonicalFilePath(), QFileInfo(bookPath()).canonicalFilePath());
}

void TestDatabaseBackupForm::okMakesItsOwnCopy()
{
    const QString target = m_target->filePath(u"b.tqx"_s);
    choose(target);
    MessageRecorder messages;
    TfrmDatabaseBackupForm form;
    form.chooseBackupFile();
    // Removing the copy made by browsing proves that OK writes the file itself instead of relying
    // on the earlier one.
    QVERIFY(QFile::remove(target));
    form.btnOKClick();
    QCOMPARE(messages.texts(), QStringList{u"File backup successful!"_s});
    QCOMPARE(FileBytes(target), FileBytes(bookPath()));
}

void TestDatabaseBackupForm::failedCopyIsReported_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("existing");
    QTest::addColumn<QString>("reason");
    // An existing target must keep its "precious" bytes; a target inside a missing subfolder must
    // not be created.
    QTest::newRow("target exists") << u"old.tqx"_s << true << u"already exists"_s;
    QTest::newRow("folder missing") << u"gone/x.tqx"_s << false << u"does not exist"_s;
}

void TestDatabaseBackupForm::failedCopyIsReported()
{
    QFETCH(QString, name);
    QFETCH(bool, existing);
    QFETCH(QString, reason);
    const QString target = m_target->filePath(name);
    if (existing) {
        QFile f(target);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("precious");
    }
    choose(target);
    Tdm *session = dm;
    MessageRecorder messages;
    TfrmDatabaseBackupForm form;
    form.show();
    form.chooseBackupFile();
    // Browsing already fails once and OK fails again, so there are two messages, each naming the
    // native path and the reason.
    QCOMPARE(messages.count(), 1);
    form.btnOKClick();
    QCOMPARE(messages.count(), 2);
    for (const QString &text : messages.texts()) {
        QVERIFY2(text.contains(QDir::toNativeSeparators(target)), qPrintable(text));
        QVERIFY2(text.contains(reason), qPrintable(text));
    }
    QVERIFY(!messages.texts().contains(u"File backup successful!"_s));
    // On failure the dialog stays open, CopiedTo stays empty, the session is untouched and no
    // termination is requested.
    QVERIFY(form.isVisible());
    QCOMPARE(form.CopiedTo(), QString());
    QCOMPARE(dm, session);
    QVERIFY(dm->adc->Connected());
    QVERIFY(!TerminationRequested());
    if (existing)
        QCOMPARE(FileBytes(target), QByteArrayLiteral("precious"));
    else
        QVERIFY(!QFileInfo::exists(target));
}

void TestDatabaseBackupForm::fullDiskLeavesNoHalfCopy()
{
    const QString small = m_target->filePath(u"small"_s);
    QVERIFY(QDir().mkpath(small));
    FullDisk disk(small);
    // Skipped where the helper cannot provide a small volume to fill on this machine.
    if (!disk.isValid())
        QSKIP(qPrintable(disk.skipReason()));
    // Filled before browsing, so the copy runs out of space partway.
    QVERIFY(disk.fill());
    const QString target = small + u"/b.tqx"_s;
    choose(target);
    MessageRecorder messages;
    TfrmDatabaseBackupForm form;
    form.chooseBackupFile();
    // Released before any check, because a failing QCOMPARE returns early and would otherwise
    // leave the space taken.
    disk.release();

    QCOMPARE(messages.count(), 1);
    QVERIFY2(messages.lastText().contains(QDir::toNativeSeparators(target)), qPrintable(messages.lastText()));
    // The ENOSPC text is required only when the helper really mounted a volume.
    if (disk.mounted())
        QVERIFY2(messages.lastText().contains(qt_error_string(ENOSPC)), qPrintable(messages.lastText()));
    QCOMPARE(form.CopiedTo(), QString());
    // Hidden files are listed too, so no partial or temporary file may remain.
    QCOMPARE(QDir(small).entryList(QDir::Files | QDir::Hidden), QStringList());
}

void TestDatabaseBackupForm::windowsStayBound()
{
    // A window's query opened before the backup keeps working after it.
    Query list(dm->adc);
    // The query is opened on the session connection before the backup, like a window's list.
    list.setSql(u"select * from xt_tc_Group"_s);
    list.Open();
    const int before = list.RecordCount();
    const QString target = m_target->filePath(u"b.tqx"_s);
    choose(target);
    MessageRecorder messages;
    TfrmDatabaseBackupForm form;
    form.chooseBackupFile();
    form.btnOKClick();
    QCOMPARE(messages.texts(), QStringList{u"File backup successful!"_s});

    // The delete goes through the session after the backup; the old query's Requery seeing 0 rows
    // shows both are still bound to the book.
    dm->adc->Execute(u"delete from xt_tc_Group"_s);
    list.Requery();
    // before > 0 makes the drop to zero meaningful.
    QVERIFY(before > 0);
    QCOMPARE(list.RecordCount(), 0);
    // The backup was taken before the delete, so its bytes must now differ from the book's.
    QVERIFY2(FileBytes(target) != FileBytes(bookPath()), "the change went to the book, not to the backup");
}

// From the keyboard alone: the dialog opens on Browse, since the path cannot
// be typed; Enter presses Browse, Tab reaches OK and Enter makes the copy.
void TestDatabaseBackupForm::keyboardAlone()
{
    const QString target = m_target->filePath(u"k.tqx"_s);
    choose(target);
    MessageRecorder messages;
    TfrmDatabaseBackupForm form;
    form.show();
    // Waiting for activation makes focus real, so focusWidget reflects the dialog's initial focus.
    QVERIFY(QTest::qWaitForWindowActive(&form));
    auto *browse = Child<QPushButton>(&form, "btn1");
    QCOMPARE(QApplication::focusWidget(), browse);
    QTest::keyClick(browse, Qt::Key_Return);
    QCOMPARE(m_chooserCalls, 1);
    QCOMPARE(Child<QLineEdit>(&form, "edtPath")->text(), target);
    // Tab is sent to whatever holds focus after Browse, which need not be the Browse button.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    auto *ok = Child<QPushButton>(&form, "btnOK");
    QCOMPARE(QApplication::focusWidget(), ok);
    QTest::keyClick(ok, Qt::Key_Return);
    QCOMPARE(messages.texts(), QStringList{u"File backup successful!"_s});
    QCOMPARE(form.result(), int(QDialog::Accepted));
    QCOMPARE(FileBytes(target), FileBytes(bookPath()));
}

QTEST_MAIN(TestDatabaseBackupForm)
#include "tst_DatabaseBackupForm.moc"
