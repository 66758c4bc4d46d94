/*
 * Checks that SafeFile writes and copies, and the INI, spreadsheet and CSV writers, either put the
 * whole new content in place or leave the old file byte for byte as it was. Each test writes an
 * old file with writeRaw, runs one writer, then compares the file's bytes, looks for the file's
 * native path in the error text, and uses FilesBelow to confirm that nothing else was left in the
 * folder. The full-disk test fills a small file system through FullDisk, runs each writer in turn,
 * gives the space back before checking, and is skipped when no such file system can be set up.
 */
#include "core/writers/CsvWriter.h"
#include "core/base/IniFile.h"
#include "core/base/SafeFile.h"
#include "TestLayout.h"
#include "core/writers/XlsWriter.h"
#include "core/writers/XlsxWriter.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

// Writers on a full file system: the old file stays byte-identical, nothing is
// left beside it, and the error names the file and the reason.
class TestSafeFile : public QObject
{
    Q_OBJECT

private:
    // Writes straight through QFile rather than SafeFile, so setting up the old file never depends
    // on the code under test; it returns true only when every byte was written and flushed.
    static bool writeRaw(const QString &path, const QByteArray &bytes)
    {
        QFile f(path);
        return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size() && f.flush();
    }

private Q_SLOTS:
    void writeReplacesTheFileAndLeavesNothingBeside()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(u"a.ini"_s);
        QVERIFY(writeRaw(path, "old"));
        // The error starts out non-empty so that the test shows a successful Write clears it
        // instead of leaving it alone.
        QString error = u"stale"_s;
        QVERIFY(SafeFile::Write(path, QByteArray("new contents"), &error));
        QCOMPARE(ReadFileBytes(path), QByteArray("new contents"));
        QVERIFY(error.isEmpty());
        // Only a.ini may remain, so the replacement must leave no temporary file beside it.
        QCOMPARE(FilesBelow(dir.path()), QStringList{u"a.ini"_s});
    }

    void failingProducerKeepsTheOldFile()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(u"a.xls"_s);
        QVERIFY(writeRaw(path, "old workbook"));
        QString error;
        // The producer writes half its output and then reports failure, so Write must return
        // false, keep the old bytes, and name the file using native separators.
        QVERIFY(!SafeFile::Write(path, [](QIODevice &out) { out.write("half"); return false; }, &error));
        QCOMPARE(ReadFileBytes(path), QByteArray("old workbook"));
        QVERIFY2(error.contains(QDir::toNativeSeparators(path)), qPrintable(error));
        QCOMPARE(FilesBelow(dir.path()), QStringList{u"a.xls"_s});
    }

    void copyNeverReplacesAFile()
    {
        QTemporaryDir dir;
        const QString source = dir.filePath(u"book.tqx"_s);
        const QString target = dir.filePath(u"copy.tqx"_s);
        QByteArray content(200000, 'b');
        QVERIFY(writeRaw(source, content));
        // The first Copy goes to a target that does not exist yet, so it succeeds and copies all
        // 200000 bytes.
        QVERIFY(SafeFile::Copy(source, target));
        QCOMPARE(ReadFileBytes(target), content);
        QVERIFY(writeRaw(target, "mine"));
        QString error;
        // Once the target exists, Copy refuses, keeps "mine", and names the target in the error.
        QVERIFY(!SafeFile::Copy(source, target, &error));
        QCOMPARE(ReadFileBytes(target), QByteArray("mine"));
        QVERIFY2(error.contains(QDir::toNativeSeparators(target)), qPrintable(error));
        QCOMPARE(FilesBelow(dir.path()), (QStringList{u"book.tqx"_s, u"copy.tqx"_s}));
    }

    void fullDiskKeepsTheOldFile_data()
    {
        QTest::addColumn<QString>("writer");
        QTest::newRow("ini key") << u"ini key"_s;
        QTest::newRow("ini section") << u"ini section"_s;
        QTest::newRow("ini erase") << u"ini erase"_s;
        QTest::newRow("xls") << u"xls"_s;
        QTest::newRow("xlsx") << u"xlsx"_s;
        QTest::newRow("csv") << u"csv"_s;
        QTest::newRow("bytes") << u"bytes"_s;
        QTest::newRow("copy") << u"copy"_s;
    }

    void fullDiskKeepsTheOldFile()
    {
        QFETCH(QString, writer);
        QTemporaryDir outside;
        // The copy source lives in a separate temporary folder, so the source itself is not on the
        // filled disk.
        QTemporaryDir base;
        const QString mountPoint = base.filePath(u"small"_s);
        QVERIFY(QDir().mkpath(mountPoint));
        // When no small file system can be made, the whole row is skipped rather than failed.
        FullDisk disk(mountPoint);
        if (!disk.isValid())
            QSKIP(qPrintable(disk.skipReason()));

        const QString path = mountPoint + u"/target"_s;
        // An old file with several sections, so that a partial write would show.
        const QByteArray old = "[AppName]\r\nReportTitle=Household\r\nUpdateIP=10.0.0.1:8080\r\n"
                               "[Other]\r\nk=v\r\n";
        QVERIFY(writeRaw(path, old));
        QVERIFY(writeRaw(outside.filePath(u"source"_s), QByteArray(20000, 's')));
        const QString copyTarget = mountPoint + u"/copy"_s;
        // The disk is filled only after both the old file and the source exist, so only the writer
        // under test runs out of room.
        QVERIFY(disk.fill());

        bool ok = true;
        QString error;
        // The error must name the file that was being written, which is the copy target in the
        // copy row and the old file in every other row.
        QString named = path;
        if (writer == u"ini key"_s) {
            IniFile ini(path);
            // A 3000-character value makes the new file larger than the old one.
            ok = ini.WriteString(u"AppName"_s, u"ReportTitle"_s, QString(3000, u'x'));
            error = ini.errorString();
        } else if (writer == u"ini section"_s) {
            IniFile ini(path);
            // Rewriting the Other section with a 3000-character value also needs more room than
            // the old section took.
            ok = ini.WriteSection(u"Other"_s, {{u"a"_s, u"1"_s}, {u"b"_s, QString(3000, u'2')}});
            error = ini.errorString();
        } else if (writer == u"ini erase"_s) {
            // Even a smaller file needs room for its new copy.
            IniFile ini(path);
            ok = ini.EraseSection(u"Other"_s);
            error = ini.errorString();
        } else if (writer == u"xls"_s || writer == u"xlsx"_s || writer == u"csv"_s) {
            QList<QVector<QVariant>> rows;
            for (int r = 0; r < 20; ++r)
                rows.append({QVariant(r), QVariant(u"row %1"_s.arg(r))});
            if (writer == u"xls"_s)
                ok = XlsWriter::Write(path, u"Due list"_s, {u"No"_s, u"Text"_s}, rows, &error);
            else if (writer == u"xlsx"_s)
                ok = XlsxWriter::Write(path, u"Due list"_s, {{u"No"_s, {}}, {u"Text"_s, {}}}, rows, &error);
            else
                ok = CsvWriter::Write(path, {u"No"_s, u"Text"_s}, rows, &error);
        } else if (writer == u"bytes"_s) {
            ok = SafeFile::Write(path, QByteArray(100000, 'n'), &error);
        } else {
            named = copyTarget;
            ok = SafeFile::Copy(outside.filePath(u"source"_s), copyTarget, &error);
        }
        // The space is released before the checks, so reading the file back and listing the folder
        // are not affected by the full disk.
        disk.release();

        QVERIFY(!ok);
        QCOMPARE(ReadFileBytes(path), old);
        QVERIFY2(error.contains(QDir::toNativeSeparators(named)), qPrintable(error));
        // The operating system's "no space" text is required only when the disk was really
        // mounted; otherwise only the failure and the file name are checked.
        if (disk.mounted())
            QVERIFY2(error.contains(qt_error_string(ENOSPC)), qPrintable(error));
        // Only the old target may remain: no temporary file and no partial copy target.
        QCOMPARE(FilesBelow(mountPoint), QStringList{u"target"_s});
    }
};

QTEST_GUILESS_MAIN(TestSafeFile)
#include "tst_safefile.moc"
