/*
 * Checks how settings are saved to and read back from ini/app.ini, how a failed save is reported,
 * and in which folder a save dialog opens. Each test first makes its own TempProgramDir, so every
 * setting starts at its default and every file lands inside that folder. The start-folder test
 * also points HOME at a temporary home while it runs and puts it back when the test ends.
 */
#include "core/base/AppSettings.h"
#include "core/base/ProgramDir.h"
#include "TestLayout.h"

#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::Literals::StringLiterals;

class TestAppSettings : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Each setting creates its section with the spelling its dialog always wrote.
    void writesTheFileAsItsDialogsDid_data()
    {
        QTest::addColumn<bool>("titleFirst");
        QTest::addColumn<QByteArray>("file");
        // The first setting written decides how the section name is spelled: the title gives
        // [Appname] and the address gives [AppName]. The second setting then adds its key under
        // that section. Every line ends in CRLF.
        QTest::newRow("title first") << true << QByteArray("[Appname]\r\nReportTitle=家庭 2011\r\nUpdateIP=10.0.0.1:8080\r\n");
        QTest::newRow("address first") << false << QByteArray("[AppName]\r\nUpdateIP=10.0.0.1:8080\r\nReportTitle=家庭 2011\r\n");
    }

    void writesTheFileAsItsDialogsDid()
    {
        QFETCH(bool, titleFirst);
        QFETCH(QByteArray, file);
        TempProgramDir dir;
        // Before any set, reading gives the defaults: "Due List" for the title and an empty string
        // for the address.
        QCOMPARE(ReportTitleSetting.get(), u"Due List"_s);
        QCOMPARE(UpdateIpSetting.get(), QString());

        // A failing QVERIFY inside a lambda only returns from the lambda. The failure is still
        // recorded, and the second set below still runs.
        const auto title = [] { QVERIFY(ReportTitleSetting.set(u"家庭 2011"_s)); };
        const auto address = [] { QVERIFY(UpdateIpSetting.set(u"10.0.0.1:8080"_s)); };
        if (titleFirst) {
            title();
            address();
        } else {
            address();
            title();
        }
        QFile ini(dir.path() + u"ini/app.ini"_s);
        QVERIFY(ini.open(QIODevice::ReadOnly));
        QCOMPARE(ini.readAll(), file);
        QCOMPARE(ReportTitleSetting.get(), u"家庭 2011"_s);
        QCOMPARE(UpdateIpSetting.get(), u"10.0.0.1:8080"_s);
    }

    void failedWriteNamesTheFile()
    {
        TempProgramDir dir;
        // With the ini folder gone the save cannot create the file, so the reason on the second
        // line must end with the system text for ENOENT.
        QVERIFY(QDir(dir.path() + u"ini"_s).removeRecursively());
        QString error;
        QVERIFY(!UpdateIpSetting.set(u"host"_s, &error));
        // The file, then the reason on a line of its own.
        const QStringList lines = error.split(u'\n');
        QCOMPARE(lines.size(), 2);
        QCOMPARE(lines.at(0), u"Cannot save the setting to "_s + QDir::toNativeSeparators(dir.path() + u"ini/app.ini"_s));
        QVERIFY2(lines.at(1).endsWith(qt_error_string(ENOENT)), qPrintable(error));
        // A failed save leaves no file behind at AppIniFileName().
        QVERIFY(!QFile::exists(AppIniFileName()));
    }

    // A save dialog starts in the folder its kind used last, else in the documents
    // folder, else at home; never where the program runs.
    void startFolderOfAKind_data()
    {
        QTest::addColumn<QString>("remembered"); // relative to the temporary home; "-" none
        QTest::addColumn<bool>("documentsExist");
        QTest::addColumn<QString>("expected");
        QTest::newRow("nothing remembered") << u"-"_s << true << u"Documents"_s;
        // An empty expected name resolves to the temporary home itself, because filePath of an
        // empty name gives the folder's own path.
        QTest::newRow("no documents folder") << u"-"_s << false << QString();
        QTest::newRow("last folder") << u"exports"_s << true << u"exports"_s;
        // "gone" is never created, so the remembered folder is missing and the documents folder is
        // used.
        QTest::newRow("last folder gone") << u"gone"_s << true << u"Documents"_s;
        QTest::newRow("program folder") << u"<program>"_s << true << u"Documents"_s;
    }

    void startFolderOfAKind()
    {
        QFETCH(QString, remembered);
        QFETCH(bool, documentsExist);
        QFETCH(QString, expected);
        TempProgramDir dir;
        QTemporaryDir home;
        const QByteArray oldHome = qgetenv("HOME");
        const QByteArray oldConfig = qgetenv("XDG_CONFIG_HOME");
        qputenv("HOME", QFile::encodeName(home.path()));
        // The scope guard restores HOME even when a QVERIFY returns early. It sets XDG_CONFIG_HOME
        // again only if it was set before, so a variable that was unset stays unset.
        qunsetenv("XDG_CONFIG_HOME");
        const auto restore = qScopeGuard([&] {
            qputenv("HOME", oldHome);
            if (!oldConfig.isNull())
                qputenv("XDG_CONFIG_HOME", oldConfig);
        });
        QDir homeDir(home.path());
        if (documentsExist)
            QVERIFY(homeDir.mkdir(u"Documents"_s));
        // "exports" is always created, so only the "last folder" row remembers a folder that
        // really exists.
        QVERIFY(homeDir.mkdir(u"exports"_s));
        if (remembered == u"<program>")
            RememberFolder(ExportFolderSetting, dir.path() + u"db/due.xls"_s);
        else if (remembered != u"-")
            RememberFolder(ExportFolderSetting, homeDir.filePath(remembered + u"/due.xls"_s));
        // For example, "last folder" remembers home/exports/due.xls, and the start folder is
        // home/exports. For "program folder" the remembered db/due.xls is not used, and the result
        // is home/Documents.
        QCOMPARE(StartFolder(ExportFolderSetting), QDir::cleanPath(homeDir.filePath(expected)));
        // Each kind keeps its own folder.
        QCOMPARE(StartFolder(PdfFolderSetting), QDir::cleanPath(homeDir.filePath(documentsExist ? u"Documents"_s : QString())));
    }

};

QTEST_GUILESS_MAIN(TestAppSettings)
#include "tst_appsettings.moc"
