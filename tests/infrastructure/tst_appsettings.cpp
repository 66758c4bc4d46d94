#include "AppSettings.h"
#include "ProgramDir.h"
#include "TestLayout.h"

#include <QDir>
#include <QFile>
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
        QTest::newRow("title first") << true << QByteArray("[Appname]\r\nReportTitle=家庭 2011\r\nUpdateIP=10.0.0.1:8080\r\n");
        QTest::newRow("address first") << false << QByteArray("[AppName]\r\nUpdateIP=10.0.0.1:8080\r\nReportTitle=家庭 2011\r\n");
    }

    void writesTheFileAsItsDialogsDid()
    {
        QFETCH(bool, titleFirst);
        QFETCH(QByteArray, file);
        TempProgramDir dir;
        QCOMPARE(ReportTitleSetting.get(), u"Due List"_s);
        QCOMPARE(UpdateIpSetting.get(), QString());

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
        QVERIFY(QDir(dir.path() + u"ini"_s).removeRecursively());
        QString error;
        QVERIFY(!UpdateIpSetting.set(u"host"_s, &error));
        // The file, then the reason on a line of its own.
        const QStringList lines = error.split(u'\n');
        QCOMPARE(lines.size(), 2);
        QCOMPARE(lines.at(0), u"Cannot save the setting to "_s + QDir::toNativeSeparators(dir.path() + u"ini/app.ini"_s));
        QVERIFY2(lines.at(1).endsWith(qt_error_string(ENOENT)), qPrintable(error));
        QVERIFY(!QFile::exists(AppIniFileName()));
    }
};

QTEST_GUILESS_MAIN(TestAppSettings)
#include "tst_appsettings.moc"
