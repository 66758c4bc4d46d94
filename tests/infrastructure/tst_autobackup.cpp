/*
 * Tests the daily automatic copy of a book. Opening the test book writes one copy per day into the
 * backup folder. Pruning keeps today's copy and the latest dated ones, and leaves alone names that
 * belong to other books. A copy that fails leaves nothing behind and reports why. Copies are found
 * through AutoBackup::CopyName(book, date). The helpers compare files by SHA-256 digest, to show
 * that the book itself never changes, and count rows in xt_td_Payment, to show that a copy opens
 * as a real book.
 */
#include "core/data/AutoBackup.h"
#include "core/data/Connection.h"
#include "core/data/ConnectionString.h"
#include "core/base/ProgramDir.h"
#include "core/data/Query.h"
#include "core/data/Tdm.h"
#include "TestLayout.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTest>

using namespace Qt::Literals::StringLiterals;

namespace {
// A copy: (days from today in its name, days from today it was written).
using DatedCopies = QList<QPair<int, int>>;

// Returns an empty array when the file cannot be opened, so a missing file has a digest that never
// matches an existing one.
QByteArray digest(const QString &file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256) : QByteArray();
}

// Opens the file as a book of its own through a "Data Source=" connection string. A copy of the
// sample book is expected to hold 19 payments.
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
        // Only one file in the folder shows that no second copy of the day was added.
        QCOMPARE(QDir(dir.path() + u"backup"_s).entryList(QDir::Files).size(), 1);
    }

    void keepsTodaysCopyAndTheLatestDays_data()
    {
        QTest::addColumn<DatedCopies>("copies");
        QTest::addColumn<QList<int>>("kept");
        QTest::addColumn<int>("later");
        DatedCopies daily;
        for (int days = 1; days <= 12; ++days)
            daily.append({-days, -days});
        // Twelve copies dated 1 to 12 days ago, plus today's copy made by Run. Today and days -1
        // to -9 stay, ten names in all, and days -10 to -12 are removed. later is 0 because no
        // copy is dated after today.
        QTest::newRow("one a day") << daily << QList<int>{0, -1, -2, -3, -4, -5, -6, -7, -8, -9} << 0;
        // Written while the clock was wrong: copies dated after today are left
        // alone and never push out a genuine one.
        DatedCopies ahead{{-5, -5}};
        // Twelve copies named 1 to 12 days ahead but written 20 days ago. All of them stay, along
        // with -5 and today, and later is 12, the count the notice must report.
        for (int days = 1; days <= 12; ++days)
            ahead.append({days, -20});
        QTest::newRow("twelve copies dated after today")
            << ahead << QList<int>{-5, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12} << 12;
        // The day a name says counts, not when the file was written.
        DatedCopies rewritten = daily;
        // Index 11 is the copy named -12. Its write time is set to tomorrow, yet it is still
        // removed, because its name puts it outside the ten kept days.
        rewritten[11] = {-12, 1};
        QTest::newRow("an old day written lately") << rewritten << QList<int>{0, -1, -2, -3, -4, -5, -6, -7, -8, -9}
                                                   << 0;
    }

    void keepsTodaysCopyAndTheLatestDays()
    {
        QFETCH(DatedCopies, copies);
        QFETCH(QList<int>, kept);
        QFETCH(int, later);
        TempProgramDir dir;
        const QString book = dir.path() + u"db/Sample.tqx"_s;
        const QString folder = dir.path() + u"backup"_s;
        const QDate today = QDate::currentDate();
        for (const auto &[named, written] : std::as_const(copies)) {
            QFile old(folder + u'/' + AutoBackup::CopyName(book, today.addDays(named)));
            QVERIFY(old.open(QIODevice::WriteOnly));
            // Sets the modification time that the "written" value describes, separately from the
            // date in the name.
            QVERIFY(old.setFileTime(QDateTime::currentDateTime().addDays(written), QFileDevice::FileModificationTime));
        }
        // Another book's copies and a name that is no date are not this book's to prune.
        for (const QString &foreign : {u"Home-20200101.tqx"_s, u"Sample-20261399.tqx"_s}) {
            QFile other(folder + u'/' + foreign);
            QVERIFY(other.open(QIODevice::WriteOnly));
        }
        QString error;
        QString notice;
        // Run makes today's copy and prunes the folder in one call. It reports its error and any
        // notice through the two out-parameters.
        QVERIFY2(AutoBackup::Run(book, folder, today, &error, &notice), qPrintable(error));
        QStringList expected{u"Home-20200101.tqx"_s, u"Sample-20261399.tqx"_s};
        for (int days : std::as_const(kept))
            expected << AutoBackup::CopyName(book, today.addDays(days));
        expected.sort();
        // Sorting by name makes the listing directly comparable with the sorted expected list,
        // foreign names included.
        QCOMPARE(QDir(folder).entryList(QDir::Files, QDir::Name), expected);
        QCOMPARE(itemsIn(folder + u'/' + AutoBackup::CopyName(book, today)), 19);
        if (later == 0)
            QVERIFY(notice.isEmpty());
        else
            QCOMPARE(notice, u"%1 automatic copies of the book are dated after today (the first: %2); they were "
                             u"left alone."_s.arg(later)
                                 .arg(AutoBackup::CopyName(book, today.addDays(1))));
    }

    void failureIsReportedAndChangesNothing()
    {
        TempProgramDir dir;
        const QString book = dir.path() + u"db/Sample.tqx"_s;
        const QByteArray before = digest(book);
        // With the backup folder removed, opening the book must fail to copy but must not create
        // the folder again.
        QVERIFY(QDir(dir.path()).rmdir(u"backup"_s));
        QVERIFY(OpenTestBook());
        QVERIFY(AutoBackup::LastFailure().contains(u"backup"_s));
        QCOMPARE(digest(book), before);
        QVERIFY(!QDir(dir.path() + u"backup"_s).exists());
    }

    // A copy made some other way (a server book's rows) that fails half-way
    // leaves neither its part nor a copy of the day, and says why; a good one
    // is kept under the book's name.
    void copyMadeElsewhereIsWholeOrNothing()
    {
        TempProgramDir dir;
        const QString folder = dir.path() + u"backup"_s;
        const QDate today = QDate::currentDate();
        QString error;
        // RunWith takes a name, the folder, the date, a writer that fills the part file it is
        // given and sets a reason on failure, and the error out-parameter.
        const bool made = AutoBackup::RunWith(
            u"Shop"_s, folder, today,
            [](const QString &part, QString *reason) {
                QFile half(part);
                if (half.open(QIODevice::WriteOnly))
                    half.write("half");
                *reason = u"the server went away"_s;
                return false;
            },
            &error);
        QVERIFY(!made);
        QVERIFY2(error.contains(u"the server went away"_s), qPrintable(error));
        // After the failure, neither the half-written part nor a copy of the day is left in the
        // folder.
        QCOMPARE(QDir(folder).entryList(QDir::Files), QStringList());
        QVERIFY(AutoBackup::RunWith(
            u"Shop"_s, folder, today,
            [](const QString &part, QString *) {
                QFile whole(part);
                return whole.open(QIODevice::WriteOnly) && whole.write("whole") == 5;
            },
            &error));
        // The good write ends up under CopyName("Shop", today), the only file in the folder.
        QCOMPARE(QDir(folder).entryList(QDir::Files), QStringList{AutoBackup::CopyName(u"Shop"_s, today)});
    }
};

QTEST_GUILESS_MAIN(TestAutoBackup)
#include "tst_autobackup.moc"
