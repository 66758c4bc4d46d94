#include "AutoBackup.h"
#include "Connection.h"
#include "ConnectionString.h"
#include "ProgramDir.h"
#include "Query.h"
#include "Tdm.h"
#include "TestLayout.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QTest>

using namespace Qt::Literals::StringLiterals;

namespace {
QByteArray digest(const QString &file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256) : QByteArray();
}

int itemsIn(const QString &file)
{
    Connection connection;
    connection.setConnectionString(u"Data Source="_s + file + u";"_s);
    connection.Open();
    Query q(&connection);
    q.setSql(u"select count(*) from xt_td_Payment"_s);
    q.Open();
    return q.value(0, 0).toInt();
}
}

class TestAutoBackup : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void openingABookMakesTodaysCopyOnce()
    {
        TempProgramDir dir;
        const QString book = dir.path() + u"db/Sample.tqx"_s;
        const QByteArray before = digest(book);
        QVERIFY(OpenTestBook());
        const QString copy = dir.path() + u"backup/"_s + AutoBackup::CopyName(book, QDate::currentDate());
        QVERIFY(QFile::exists(copy));
        QVERIFY(AutoBackup::LastFailure().isEmpty());
        QCOMPARE(itemsIn(copy), 19);
        QCOMPARE(digest(book), before);

        // A second opening the same day keeps the first copy.
        dm->adc->Execute(u"delete from xt_td_Payment"_s);
        const QByteArray first = digest(copy);
        QVERIFY(OpenTestBook());
        QCOMPARE(digest(copy), first);
        QCOMPARE(QDir(dir.path() + u"backup"_s).entryList(QDir::Files).size(), 1);
    }

    void keepsTheNewestTen()
    {
        TempProgramDir dir;
        const QString book = dir.path() + u"db/Sample.tqx"_s;
        const QString folder = dir.path() + u"backup"_s;
        const QDate today(2026, 12, 12);
        for (int days = 1; days <= 12; ++days) {
            QFile old(folder + u'/' + AutoBackup::CopyName(book, today.addDays(-days)));
            QVERIFY(old.open(QIODevice::WriteOnly));
        }
        QFile other(folder + u"/Home-20200101.tqx"_s);
        QVERIFY(other.open(QIODevice::WriteOnly));
        QString error;
        QVERIFY2(AutoBackup::Run(book, folder, today, &error), qPrintable(error));
        QStringList expected{u"Home-20200101.tqx"_s};
        for (int days = 9; days >= 0; --days)
            expected << AutoBackup::CopyName(book, today.addDays(-days));
        expected.sort();
        QCOMPARE(QDir(folder).entryList(QDir::Files, QDir::Name), expected);
    }

    void failureIsReportedAndChangesNothing()
    {
        TempProgramDir dir;
        const QString book = dir.path() + u"db/Sample.tqx"_s;
        const QByteArray before = digest(book);
        QVERIFY(QDir(dir.path()).rmdir(u"backup"_s));
        QVERIFY(OpenTestBook());
        QVERIFY(AutoBackup::LastFailure().contains(u"backup"_s));
        QCOMPARE(digest(book), before);
        QVERIFY(!QDir(dir.path() + u"backup"_s).exists());
    }
};

QTEST_GUILESS_MAIN(TestAutoBackup)
#include "tst_autobackup.moc"
