/*
 * Tests IniFile against real files on disk: reading a Windows-style profile, falling back to
 * defaults when the file is missing, writing keys while other sections survive, storing values
 * verbatim, replacing the file on rewrite, and refusing to write over a file it could not read.
 * Each test makes its own file inside a QTemporaryDir, so no state is shared between tests.
 * writeRaw puts exact bytes on disk before IniFile first opens the path, so the parser sees
 * precisely what the test wrote.
 */
#include "core/base/IniFile.h"
#include "TestLayout.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;

class TestIniFile : public QObject
{
    Q_OBJECT

private:
    // Writes bytes verbatim with no encoding step. A failed QVERIFY here returns only from this
    // helper, not from the calling test, but QTest still records the failure.
    static void writeRaw(const QString &path, const QByteArray &bytes)
    {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }

private Q_SLOTS:
    void readsWindowsProfileText()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(u"a.ini"_s);
        // The content opens with leading marker bytes and a ';' comment line, uses CRLF line ends,
        // pads ReportTitle's value with spaces and repeats 'first' in the second section; the key
        // between 'first' and 'Display' is multi-byte UTF-8 text.
        writeRaw(path, "\xEF\xBB\xBF; comment\r\n[AppName]\r\nReportTitle= Household 2011 \r\nEmpty=\r\n"
                       "[xt_vd_ContactfrmContactListForm]\r\nfirst=\r\n\xE5\xA7\x93\xE5\x90\x8D=\r\nDisplay=\r\n"
                       "first=duplicate\r\n");
        IniFile ini(path);
        // Section and key names match regardless of case, and the value is trimmed: " Household
        // 2011 " reads back as "Household 2011".
        QCOMPARE(ini.ReadString(u"appname"_s, u"reporttitle"_s, u"x"_s),
                 u"Household 2011"_s);
        QVERIFY(ini.ValueExists(u"APPNAME"_s, u"Empty"_s));
        // A key present with nothing after '=' reads as an empty string, not the default; only an
        // absent key yields "dflt".
        QCOMPARE(ini.ReadString(u"AppName"_s, u"Empty"_s, u"dflt"_s), QString());
        QCOMPARE(ini.ReadString(u"AppName"_s, u"Missing"_s, u"dflt"_s),
                 u"dflt"_s);
        // Keys keep file order, Chinese keys included; a repeated key counts once.
        QCOMPARE(ini.ReadSection(u"XT_VD_CONTACTFRMCONTACTLISTFORM"_s),
                 QStringList({u"first"_s, u"姓名"_s, u"Display"_s}));
        QCOMPARE(ini.ReadSection(u"nosuch"_s), QStringList());
    }

    void missingFileGivesDefaults()
    {
        // The folder does not exist, so every read falls back to the caller's default value.
        IniFile ini(u"/nonexistent/dir/none.ini"_s);
        QCOMPARE(ini.ReadString(u"IME"_s, u"CURIME"_s, u"Error"_s),
                 u"Error"_s);
        QCOMPARE(ini.ReadInteger(u"s"_s, u"k"_s, 100), 100);
        QVERIFY(ini.ReadSections().isEmpty());
        // The folder is not created: the write fails and says so.
        QVERIFY(!ini.WriteString(u"s"_s, u"k"_s, u"v"_s));
    }

    void writesKeepOrderAndOtherSections()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(u"w.ini"_s);
        IniFile ini(path);
        QVERIFY(ini.WriteString(u"Width"_s, u"b"_s, u"120"_s));
        QVERIFY(ini.WriteString(u"Width"_s, u"a"_s, u"80"_s));
        QVERIFY(ini.WriteString(u"Other"_s, u"金额"_s, QString()));
        // Same section and key in different case: b's value changes in place instead of a new key
        // being added.
        QVERIFY(ini.WriteString(u"WIDTH"_s, u"B"_s, u"130"_s));
        QCOMPARE(ini.ReadSection(u"width"_s), QStringList({u"b"_s, u"a"_s}));
        QCOMPARE(ini.ReadInteger(u"Width"_s, u"b"_s, 0), 130);
        // The file keeps the first spellings "Width" and "b", lists keys in first-write order,
        // ends each line with CRLF and writes an empty value as a bare 'key='.
        QCOMPARE(ReadFileBytes(path), QByteArray("[Width]\r\nb=130\r\na=80\r\n[Other]\r\n\xE9\x87\x91\xE9\xA2\x9D=\r\n"));

        // Erasing one section leaves the other; deleting Other's only key leaves it with no keys.
        QVERIFY(ini.EraseSection(u"width"_s));
        QVERIFY(!ini.SectionExists(u"Width"_s));
        QVERIFY(ini.SectionExists(u"Other"_s));
        QVERIFY(ini.DeleteKey(u"other"_s, u"金额"_s));
        QCOMPARE(ini.ReadSection(u"Other"_s), QStringList());
    }

    void valuesAreRawAndSingleLine()
    {
        QTemporaryDir dir;
        IniFile ini(dir.filePath(u"v.ini"_s));
        // Quotes, commas, '%', ';' and '=' inside a value come back unchanged, with no quoting or
        // escaping added.
        QVERIFY(ini.WriteString(u"s"_s, u"q"_s, u"\"quoted\", 100%; a=b"_s));
        QCOMPARE(ini.ReadString(u"s"_s, u"q"_s, QString()), u"\"quoted\", 100%; a=b"_s);
        QVERIFY(ini.WriteString(u"s"_s, u"n"_s, u"two\nlines"_s));
        // Only q and n are found: the text after the newline in n's value did not become a key of
        // its own.
        QCOMPARE(ini.ReadSection(u"s"_s).size(), 2);
    }

    void rewriteIsAtomic()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(u"atomic.ini"_s);
        IniFile ini(path);
        QVERIFY(ini.WriteString(u"s"_s, u"k"_s, u"old"_s));
        // A reader holding the old file keeps seeing it whole: the new content
        // replaces the file instead of being written into it.
        QFile reader(path);
        QVERIFY(reader.open(QIODevice::ReadOnly));
        QVERIFY(ini.WriteString(u"s"_s, u"k"_s, u"new value"_s));
        // The handle opened before the rewrite still reads the complete old bytes.
        QCOMPARE(reader.readAll(), QByteArray("[s]\r\nk=old\r\n"));
        QCOMPARE(ini.ReadString(u"s"_s, u"k"_s, QString()), u"new value"_s);
        // No temporary or backup file is left beside the ini file.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList({u"atomic.ini"_s}));
    }

    void unreadableFileIsNotWrittenOver()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(u"app.ini"_s);
        const QByteArray old = "[A]\r\nx=1\r\n[B]\r\ny=2\r\n";
        writeRaw(path, old);
        // Write-only permission makes the file unreadable to its owner; root ignores this, hence
        // the skip.
        QVERIFY(QFile::setPermissions(path, QFile::WriteOwner));
        if (QFile(path).open(QIODevice::ReadOnly))
            QSKIP("the file stays readable (running as root)");
        IniFile ini(path);
        // Read as empty, the write would keep only this key.
        QVERIFY(!ini.WriteString(u"A"_s, u"x"_s, u"3"_s));
        // The error text names the file that could not be read.
        QVERIFY2(ini.errorString().contains(path), qPrintable(ini.errorString()));
        // Read permission is restored so the bytes can be compared and the temporary folder
        // removed.
        QVERIFY(QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner));
        QCOMPARE(ReadFileBytes(path), old);
    }
};

QTEST_GUILESS_MAIN(TestIniFile)
#include "tst_inifile.moc"
