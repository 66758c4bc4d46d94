/*
 * Tests the part files that an export writes beside its target. The same executable runs either as
 * the test or, with --export, as a long-running writer. The test starts that writer, waits for its
 * part file to appear, and kills it. RemoveStalePartFiles must leave a live writer's file alone
 * but remove a dead writer's file and its records under the program folder's ini directory, and
 * the next export must do the same. init gives each test a fresh program folder and output folder.
 */
#include "core/values/Money.h"
#include "core/base/PartFile.h"
#include "core/base/ProgramDir.h"
#include "TestLayout.h"
#include "core/writers/XlsxWriter.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace Qt::Literals::StringLiterals;

class TestPartFile : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<TempProgramDir> m_dir;
    std::unique_ptr<QTemporaryDir> m_out;

    QStringList partFiles() const
    {
        // QDir::Hidden is included so that part files are counted even when hidden.
        return QDir(m_out->path()).entryList({u"*.tellmont-part-*"_s}, QDir::Files | QDir::Hidden);
    }

    QStringList records() const
    {
        // Records kept for each part file under the program folder's ini directory; they are what
        // lets a later run find a dead writer's file.
        return QDir(m_dir->path() + u"ini"_s).entryList({u"part-*"_s}, QDir::Files | QDir::Hidden);
    }

private Q_SLOTS:
    void init()
    {
        m_dir = std::make_unique<TempProgramDir>();
        QVERIFY(m_dir->isValid());
        m_out = std::make_unique<QTemporaryDir>();
        QVERIFY(m_out->isValid());
    }

    void cleanup()
    {
        // The output folder goes first, then the program folder, each removed with its contents.
        m_out.reset();
        m_dir.reset();
    }

    // An .xlsx export killed while it writes leaves its part file beside the
    // target; the next start or the next export removes it, while a writer
    // that still runs keeps its own.
    void killedExportLeavesNothingBehind_data()
    {
        QTest::addColumn<bool>("nextExport");
        QTest::newRow("next start") << false;
        QTest::newRow("next export") << true;
    }

    void killedExportLeavesNothingBehind()
    {
        QFETCH(bool, nextExport);
        const QString target = m_out->filePath(u"march.xlsx"_s);
        QProcess writer;
        // Starts this same executable in its --export role, writing into the output folder under
        // the test's program folder.
        writer.start(QCoreApplication::applicationFilePath(), {u"--export"_s, m_dir->path(), target});
        QVERIFY(writer.waitForStarted());
        // The writer needs time to reach its part file, and the wait allows up to 60 s; the file
        // is caught while the writer still runs.
        QTRY_VERIFY_WITH_TIMEOUT(!partFiles().isEmpty(), 60000);
        QCOMPARE(writer.state(), QProcess::Running);
        QVERIFY2(partFiles().constFirst().startsWith(u"march.xlsx.tellmont-part-"_s), qPrintable(partFiles().join(u' ')));

        // While its writer still runs, cleanup must keep the part file.
        RemoveStalePartFiles();
        QCOMPARE(partFiles().size(), 1);
        QCOMPARE(writer.state(), QProcess::Running);

        writer.kill();
        QVERIFY(writer.waitForFinished());
        // CrashExit confirms the writer was killed rather than finishing its export.
        QCOMPARE(writer.exitStatus(), QProcess::CrashExit);
        QCOMPARE(partFiles().size(), 1);
        // The kill leaves records behind, which is what the following cleanup has to find.
        QVERIFY(!records().isEmpty());

        if (nextExport) {
            QString error;
            // A small export to another target runs the same cleanup of stale part files before or
            // while it writes.
            QVERIFY2(XlsxWriter::Write(m_out->filePath(u"april.xlsx"_s), u"Due list"_s, {{u"No"_s, {}}}, {{1}}, &error),
                     qPrintable(error));
        } else {
            RemoveStalePartFiles();
        }
        QCOMPARE(partFiles(), QStringList());
        QCOMPARE(records(), QStringList());
        QVERIFY(!QFile::exists(target));
    }

    void livePartFileIsKeptAndRemovedWithItsWriter()
    {
        QString name;
        {
            // The part file lives as long as this object; leaving the scope deletes the file and
            // its two records.
            const PartFile part(m_out->filePath(u"due.xlsx"_s));
            name = part.fileName();
            QVERIFY(PartFile::IsPartFileName(name));
            QVERIFY(QFile::exists(name));
            QCOMPARE(records().size(), 2); // its name and its lock
            RemoveStalePartFiles();
            QVERIFY(QFile::exists(name));
        }
        QVERIFY(!QFile::exists(name));
        QCOMPARE(records(), QStringList());

        // Without a folder to hold it, no part file and the system's reason.
        const PartFile missing(m_out->filePath(u"no such folder/due.xlsx"_s));
        // A part file that could not be created has an empty name and carries the system's error
        // text.
        QVERIFY(missing.fileName().isEmpty());
        QVERIFY(!missing.errorString().isEmpty());
        QCOMPARE(records(), QStringList());
    }
};

int main(int argc, char **argv)
{
    // The writer the test kills: a long export into argv[3] under the program folder argv[2].
    if (argc == 4 && qstrcmp(argv[1], "--export") == 0) {
        QCoreApplication app(argc, argv);
        SetProgramDir(QString::fromLocal8Bit(argv[2]));
        QList<QVector<QVariant>> rows;
        // 300000 rows keep the writer busy long enough to be caught and killed mid-export.
        for (int r = 0; r < 300000; ++r)
            rows.append({r, u"row %1 of a long export"_s.arg(r), QVariant::fromValue(Money::fromUnits(r))});
        return XlsxWriter::Write(QString::fromLocal8Bit(argv[3]), u"Due list"_s,
                                 {{u"No"_s, {}}, {u"Text"_s, {}}, {u"Amount"_s, u"#,###.00"_s}}, rows)
            ? 0
            : 1;
    }
    QCoreApplication app(argc, argv);
    TestPartFile test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_partfile.moc"
