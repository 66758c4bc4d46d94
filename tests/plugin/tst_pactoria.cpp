/*
 * Loads the plug-in library by path, resolves its exported RunApp entry, and drives it as a host
 * would from inside a QMainWindow. Each test that needs files gets a fresh program directory from
 * init, and sampleBook() points a connection string at the book inside it. The tests check three
 * things. A successful call returns null, adds a contract subwindow to the host's MDI area and
 * adds one named database connection. A failure returns message text and leaves no window or
 * connection behind. An nm run proves RunApp is the library's only dynamic export.
 */
#include "core/data/ConnectionString.h"
#include "pactoria/Pactoria.h"
#include "TestLayout.h"

#include <QApplication>
#include <QLabel>
#include <QLibrary>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QtTest>

#include <memory>

// The plug-in as a host sees it: a library loaded by path whose one export
// opens contract windows in the host's MDI frame.
class TestPactoria : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<TempProgramDir> m_dir;
    QLibrary m_library{QStringLiteral(PACTORIA_LIBRARY)};
    RunAppFunction m_runApp = nullptr;

    // Only valid between init and cleanup, because the path comes from the per-test directory that
    // init creates and cleanup drops.
    QString sampleBook() const { return ConnectionStringForPath(m_dir->path() + u"db/Sample.tqx"_s); }

    const char *run(const QString &connectionString, const char *extraText = nullptr, unsigned short extraWord = 0)
    {
        // The UTF-8 bytes must outlive the call, so they are held in a local. A null QString goes
        // over as a null pointer rather than an empty buffer, which is how the
        // empty-connection-string row reaches the plug-in.
        const QByteArray text = connectionString.toUtf8();
        // The plug-in's result is null on success and message text on failure; the tests compare
        // against nullptr or read it with fromUtf8.
        return m_runApp(qApp, QGuiApplication::primaryScreen(), extraText,
                        connectionString.isNull() ? nullptr : text.constData(), extraWord);
    }

    // Counts by object name across every widget of the application, so a contract form is seen
    // even if it never reached an MDI area.
    static int contractWidgets()
    {
        int count = 0;
        const auto all = QApplication::allWidgets();
        // Adding the bool comparison counts each match as 1 and every other widget as 0.
        for (QWidget *w : all)
            count += w->objectName() == u"frmContractAddForm"_s;
        return count;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(m_library.load(), qPrintable(m_library.errorString()));
        // resolve yields null when the symbol is not exported, and the QVERIFY below then aborts
        // every test.
        m_runApp = reinterpret_cast<RunAppFunction>(m_library.resolve("RunApp"));
        QVERIFY(m_runApp);
    }

    void init()
    {
        m_dir = std::make_unique<TempProgramDir>();
        QVERIFY(m_dir->isValid());
    }

    void cleanup()
    {
        // Deleting the top-level windows first keeps a test's leftovers out of the next test's
        // widget and connection counts. Only after that is the program directory holding their
        // book dropped.
        const auto tops = QApplication::topLevelWidgets();
        for (QWidget *w : tops)
            delete w;
        m_dir.reset();
    }

    void exportsRunAppAlone()
    {
        QProcess nm;
        // Lists only the dynamic symbols the library defines. Each output line ends with the
        // symbol name, so the last space-separated section is kept: "… T RunApp" gives "RunApp".
        nm.start(u"nm"_s, {u"-D"_s, u"--defined-only"_s, QStringLiteral(PACTORIA_LIBRARY)});
        QVERIFY(nm.waitForFinished(30000));
        QCOMPARE(nm.exitCode(), 0);
        QStringList symbols;
        const auto lines = QString::fromUtf8(nm.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
        for (const QString &line : lines)
            symbols.append(line.section(u' ', -1));
        QCOMPARE(symbols, QStringList{u"RunApp"_s});
    }

    void eachCallOpensAWindowWithItsOwnConnection()
    {
        QMainWindow frame;
        auto *area = new QMdiArea(&frame);
        frame.setCentralWidget(area);
        frame.show();
        // The baseline makes the later counts relative, so connections opened elsewhere in the run
        // do not matter.
        const int connections = int(QSqlDatabase::connectionNames().size());

        QCOMPARE(run(sampleBook()), nullptr);
        // The reserved arguments change nothing.
        QCOMPARE(run(sampleBook(), "任何文字", 0xFFFF), nullptr);
        // Both calls, including the one with reserved arguments, must each add a subwindow and a
        // contract form.
        QCOMPARE(area->subWindowList().size(), 2);
        QCOMPARE(contractWidgets(), 2);
        QCOMPARE(area->subWindowList().first()->windowTitle(), u"销售合同"_s);
        // Each opened window holds a connection of its own, so two calls add two connections.
        QCOMPARE(int(QSqlDatabase::connectionNames().size()), connections + 2);

        // Closing one leaves the other working.
        QMdiSubWindow *first = area->subWindowList().first();
        QMdiSubWindow *second = area->subWindowList().last();
        // QPointer becomes null once the subwindow is really deleted, and that deletion may be
        // deferred, hence QTRY_VERIFY below.
        QPointer<QMdiSubWindow> gone(first);
        first->close();
        QTRY_VERIFY(gone.isNull());
        // Closing one window releases exactly its own connection; the other window's connection
        // stays.
        QCOMPARE(int(QSqlDatabase::connectionNames().size()), connections + 1);
        QWidget *form = second->widget();
        auto *buyerLink = form->findChild<QLabel *>(u"Label9"_s);
        QVERIFY(buyerLink);
        // Clicking the buyer label must reveal the pelSelect panel inside the surviving form,
        // proving it still works.
        QTest::mouseClick(buyerLink, Qt::LeftButton);
        QVERIFY(form->findChild<QWidget *>(u"pelSelect"_s)->isVisibleTo(form));
        int customers = 0;
        {
            // The separate "peek" connection reads the book directly. It lives in an inner block
            // so the QSqlDatabase handle is gone before removeDatabase, which Qt warns about if a
            // handle is still in use.
            QSqlDatabase db = QSqlDatabase::addDatabase(u"QSQLITE"_s, u"peek"_s);
            db.setDatabaseName(m_dir->path() + u"db/Sample.tqx"_s);
            QVERIFY(db.open());
            QSqlQuery q(u"select count(*) from customer"_s, db);
            QVERIFY(q.next());
            customers = q.value(0).toInt();
        }
        QSqlDatabase::removeDatabase(u"peek"_s);
        QVERIFY(customers > 0);
        // The form's record-count label must match the customer rows actually in the book.
        QCOMPARE(form->findChild<QLabel *>(u"lblProductCount"_s)->text(), u"记录数:%1"_s.arg(customers));
    }

    void aFailureLeavesNoWindow_data()
    {
        QTest::addColumn<bool>("mdiFrame");
        QTest::addColumn<QString>("connectionString");
        QTest::addColumn<QString>("reason");
        QTest::newRow("empty connection string") << true << QString() << u"No database file"_s;
        // The "missing book" row uses a path that cannot exist, so the plug-in must report that it
        // could not find the file.
        QTest::newRow("missing book") << true << ConnectionStringForPath(u"/nonexistent/x.tqx"_s)
                                      << u"Could not find file"_s;
        // "sample" is a marker that the test body swaps for sampleBook(), because the program
        // directory only exists after init has run.
        QTest::newRow("no MDI frame") << false << u"sample"_s << u"MDI"_s;
    }

    void aFailureLeavesNoWindow()
    {
        QFETCH(bool, mdiFrame);
        QFETCH(QString, connectionString);
        QFETCH(QString, reason);
        if (connectionString == u"sample"_s)
            connectionString = sampleBook();
        QMainWindow frame;
        // The area starts without a parent. In the no-frame case it is never placed in the window,
        // so the test must delete it itself.
        auto *area = new QMdiArea;
        if (mdiFrame)
            frame.setCentralWidget(area);
        else
            frame.setCentralWidget(new QLabel(u"no frame"_s));
        frame.show();
        const int connections = int(QSqlDatabase::connectionNames().size());

        const char *failure = run(connectionString);
        QVERIFY(failure);
        // The failure text must contain the row's reason; on a mismatch the raw message is
        // printed.
        QVERIFY2(QString::fromUtf8(failure).contains(reason), failure);
        QCOMPARE(contractWidgets(), 0);
        if (mdiFrame)
            QVERIFY(area->subWindowList().isEmpty());
        else
            delete area;
        // A failed call must not leave a database connection behind.
        QCOMPARE(int(QSqlDatabase::connectionNames().size()), connections);
    }
};

QTEST_MAIN(TestPactoria)
#include "tst_pactoria.moc"
