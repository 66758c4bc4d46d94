/*
 * Tests the update check: splitting and comparing version texts, UpdateCheck fetching the update
 * description over HTTP, and the update dialog TfrmExeUpdateForm built on it. init gives each test
 * a fresh TempProgramDir. saveAddress writes the server address into that directory's app.ini, and
 * both the check and the dialog read it from there. init also replaces the dialog's start-program
 * and exit hooks with recorders, so the tests see what would be launched and with which exit code,
 * but nothing is started or ended. CannedHttpServer is set to one answering mode before the check
 * runs. Its requests list, onRequest callback and bodyBytesSent let a test see, and act during,
 * what the client does.
 */
#include "gui/update/ExeUpdateForm.h"
#include "core/base/IniFile.h"
#include "core/base/ProgramDir.h"
#include "TestSupport.h"
#include "core/update/UpdateCheck.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>

using namespace Qt::Literals::StringLiterals;

namespace {

// Answers every request on 127.0.0.1 with one canned response, a redirect to
// itself, an endless stream, or never.
class CannedHttpServer : public QObject
{
public:
    // How a streamed body is framed: its length announced, sent until the
    // connection closes, or in chunks.
    enum class Framing { ContentLength, UntilClose, Chunked };

    // listen with no port lets the system pick a free loopback port; address() reports it in
    // host:port form for the ini file.
    CannedHttpServer()
    {
        connect(&m_server, &QTcpServer::newConnection, this, &CannedHttpServer::accept);
        m_server.listen(QHostAddress::LocalHost);
    }

    QString address() const { return u"127.0.0.1:"_s + QString::number(m_server.serverPort()); }
    void respond(int status, const QByteArray &body)
    {
        m_status = status;
        m_body = body;
    }
    void stayQuiet() { m_quiet = true; }
    void redirectToItself() { m_redirect = true; }
    // Sends the body and then filler up to size bytes, as fast as the client reads.
    void stream(Framing framing, const QByteArray &body, qint64 size)
    {
        m_streaming = true;
        m_framing = framing;
        m_body = body;
        m_size = size;
    }
    // Announces size bytes, sends only the body and then waits.
    void announce(const QByteArray &body, qint64 size)
    {
        m_announced = true;
        m_body = body;
        m_size = size;
    }

    // One entry per request header seen. It is appended before any reply, so requests to a quiet
    // server are counted too.
    QStringList requests; // request lines, "GET /path HTTP/1.1"
    // Called after the request line is recorded and before any reply is written. A test can use it
    // to act while the client is still waiting, for example to cancel the check or to inspect the
    // dialog.
    std::function<void()> onRequest;
    // Counts body bytes from the announce and stream modes only, before chunk framing; plain
    // replies do not add to it.
    qint64 bodyBytesSent = 0;

private:
    // Each socket is parented to the server, so it is deleted along with it, and each socket gets
    // its own read handler bound to it.
    void accept()
    {
        while (QTcpSocket *socket = m_server.nextPendingConnection()) {
            socket->setParent(this);
            connect(socket, &QTcpSocket::readyRead, this, [this, socket] { read(socket); });
        }
    }

    // Data is collected per socket until the blank line that ends the header. The modes are tried
    // in a fixed order, quiet, redirect, announced, streaming and then the plain reply, so the
    // first flag set wins.
    void read(QTcpSocket *socket)
    {
        QByteArray &buffer = m_buffers[socket];
        buffer += socket->readAll();
        if (!buffer.contains("\r\n\r\n"))
            return;
        // The request line is the text up to the first CRLF, e.g. "GET
        // /download/ProductUpdateInfo.inf HTTP/1.1".
        const QByteArray requestLine = buffer.left(buffer.indexOf("\r\n"));
        requests << QString::fromLatin1(requestLine);
        buffer.clear();
        if (onRequest)
            onRequest();
        if (m_quiet)
            return;
        // Location is the path that was just asked for, so a client that follows redirects keeps
        // coming back until its own redirect limit stops it. The socket stays open for the
        // repeated request.
        if (m_redirect) {
            const QByteArray path = requestLine.split(' ').value(1);
            socket->write("HTTP/1.1 302 Found\r\nLocation: " + path + "\r\nContent-Length: 0\r\n\r\n");
            return;
        }
        // The header promises m_size bytes, but only the body follows and the socket stays open. A
        // client that waited for the full length would sit until its time-out.
        if (m_announced) {
            socket->write("HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: " + QByteArray::number(m_size)
                          + "\r\n\r\n" + m_body);
            bodyBytesSent += m_body.size();
            return;
        }
        if (m_streaming) {
            startStream(socket);
            return;
        }
        // Any status other than 200 is sent with the reason "Not Found". Connection: close is
        // announced and the socket is closed right after the body.
        const QByteArray reason = m_status == 200 ? "OK" : "Not Found";
        socket->write("HTTP/1.1 " + QByteArray::number(m_status) + ' ' + reason + "\r\n"
                      "Content-Type: text/plain\r\n"
                      "Content-Length: " + QByteArray::number(m_body.size()) + "\r\n"
                      "Connection: close\r\n\r\n" + m_body);
        socket->disconnectFromHost();
    }

    // UntilClose adds neither a length nor chunking, so the body ends only when the socket closes.
    // The sent counter lives in a shared_ptr captured by the bytesWritten handler, so it persists
    // for this socket across calls. The direct call to feed starts the stream, and each
    // bytesWritten continues it.
    void startStream(QTcpSocket *socket)
    {
        QByteArray header = "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\n";
        if (m_framing == Framing::ContentLength)
            header += "Content-Length: " + QByteArray::number(m_size) + "\r\n";
        else if (m_framing == Framing::Chunked)
            header += "Transfer-Encoding: chunked\r\n";
        socket->write(header + "Connection: close\r\n\r\n");
        auto sent = std::make_shared<qint64>(0);
        connect(socket, &QTcpSocket::bytesWritten, this, [this, socket, sent] { feed(socket, *sent); });
        feed(socket, *sent);
    }

    // Keeps a little queued so that the stream goes only as fast as the client reads.
    void feed(QTcpSocket *socket, qint64 &sent)
    {
        // 63 semicolons and a newline make each filler line exactly 64 bytes.
        static const QByteArray filler = QByteArray(63, ';') + '\n';
        // Stops once 256 KiB waits unwritten, the connection drops, or m_size is reached; the next
        // bytesWritten resumes the loop. Only a slow-reading client therefore slows the stream.
        while (socket->state() == QAbstractSocket::ConnectedState && socket->bytesToWrite() < 256 * 1024
               && sent < m_size) {
            // Only the first piece starts with the body, and each piece is padded to at least 64
            // KiB. For example, a 60-byte body plus 1023 filler lines makes 65532 bytes, which is
            // still short, so one more line makes 65596.
            QByteArray piece = sent == 0 ? m_body : QByteArray();
            while (piece.size() < 64 * 1024)
                piece += filler;
            // Trimmed so that sent never passes m_size. With m_size 100000, the first piece of
            // 65596 bytes is followed by a second piece cut to 34404.
            piece.truncate(qMin<qint64>(piece.size(), m_size - sent));
            sent += piece.size();
            bodyBytesSent += piece.size();
            // Chunk framing is the size in hex, CRLF, the data and CRLF; the counters above have
            // already recorded the unframed size.
            if (m_framing == Framing::Chunked)
                piece = QByteArray::number(piece.size(), 16) + "\r\n" + piece + "\r\n";
            socket->write(piece);
            // After the last piece, a zero-size chunk ends a chunked body, and the disconnect
            // marks the end for UntilClose.
            if (sent == m_size) {
                if (m_framing == Framing::Chunked)
                    socket->write("0\r\n\r\n");
                socket->disconnectFromHost();
            }
        }
    }

    QTcpServer m_server;
    QHash<QTcpSocket *, QByteArray> m_buffers;
    int m_status = 200;
    QByteArray m_body;
    bool m_quiet = false;
    bool m_redirect = false;
    bool m_streaming = false;
    bool m_announced = false;
    Framing m_framing = Framing::ContentLength;
    qint64 m_size = 0;
};

// Builds an update description in the form the check accepts: a product section, then ProductName
// and Version lines ending in CRLF. The section argument lets tests try another product or another
// letter case.
QByteArray infoFile(const QByteArray &version, const QByteArray &section = "Tellmont")
{
    return "[" + section + "]\r\nProductName=Tellmont\r\nVersion=" + version + "\r\n";
}

// Gives an empty array when the file cannot be opened, so a missing file compares equal to an
// empty body.
QByteArray readFile(const QString &fileName)
{
    QFile file(fileName);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeFile(const QString &fileName, const QByteArray &data)
{
    QFile file(fileName);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(data);
}

// Settings file inside the temporary program directory that init creates.
QString appIni()
{
    return ProgramDir() + u"ini/app.ini"_s;
}

// Section AppName, key UpdateIP is where the check and the dialog look for the server address.
void saveAddress(const QString &address)
{
    QVERIFY(IniFile(appIni()).WriteString(u"AppName"_s, u"UpdateIP"_s, address));
}

// A port that was just free and that nobody listens on now.
QString refusingAddress()
{
    // The system assigns a free port while listening. After close nobody listens there, so a
    // connection attempt is refused at once instead of timing out.
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost);
    const quint16 port = probe.serverPort();
    probe.close();
    return u"127.0.0.1:"_s + QString::number(port);
}

}

class TestUpdateCheck : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void splitText_data();
    void splitText();
    void normaliseVersionText_data();
    void normaliseVersionText();
    void programVersionIsFourNumbers();
    void versionOrder_data();
    void versionOrder();

    void check_data();
    void check();
    void noAnswerWithoutServer_data();
    void noAnswerWithoutServer();
    void silentServerTimesOut();
    void cancelStopsWaiting();
    void oversizedAnswerIsDropped_data();
    void oversizedAnswerIsDropped();

    void showReadsSavedAddress();
    void saveSettingWritesAddress();
    void saveSettingReportsFailure();
    void updateStartsUpdaterAndEnds();
    void updaterThatCannotStartKeepsTellmont();
    void updateWithoutNewerVersionStaysOpen();
    void updateTellsOutcome_data();
    void updateTellsOutcome();
    void updateUsesSavedNotEditedAddress();
    void cancelDuringCheckClosesQuietly();

private:
    // A new directory for each test, so ini and description files never carry from one test to the
    // next.
    std::unique_ptr<TempProgramDir> m_dir;
    // Programs the start hook was asked to run, in order.
    QStringList m_started;
    // Exit codes passed to the exit hook; an empty list means the dialog did not end the program.
    QList<int> m_exits;
};

void TestUpdateCheck::init()
{
    m_dir = std::make_unique<TempProgramDir>();
    QVERIFY(m_dir->isValid());
    SetLocalVersionText(u"1.1.0.0"_s);
    SetUpdateTimeout(15000);
    m_started.clear();
    m_exits.clear();
    TfrmExeUpdateForm::SetStartProgramHook([this](const QString &program) {
        m_started << program;
        return true;
    });
    TfrmExeUpdateForm::SetExitHook([this](int code) { m_exits << code; });
}

// An empty local version text returns to the program's own version, the case
// programVersionIsFourNumbers checks.
void TestUpdateCheck::cleanup()
{
    TfrmExeUpdateForm::SetStartProgramHook({});
    TfrmExeUpdateForm::SetExitHook({});
    SetLocalVersionText(QString());
    SetUpdateTimeout(15000);
    m_dir.reset();
}

// The rows show that SplitText drops empty pieces: doubled separators, leading and trailing
// separators, and an empty text give no empty entries. A separator longer than one character is
// matched as a whole.
void TestUpdateCheck::splitText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("separator");
    QTest::addColumn<QStringList>("pieces");

    QTest::newRow("version") << u"1.1.0.0"_s << u"."_s << QStringList{u"1"_s, u"1"_s, u"0"_s, u"0"_s};
    QTest::newRow("doubled separator dropped") << u"1..2"_s << u"."_s << QStringList{u"1"_s, u"2"_s};
    QTest::newRow("leading and trailing") << u".a.b."_s << u"."_s << QStringList{u"a"_s, u"b"_s};
    QTest::newRow("only separators") << u"..."_s << u"."_s << QStringList{};
    QTest::newRow("empty") << QString() << u"."_s << QStringList{};
    QTest::newRow("no separator in text") << u"abc"_s << u"."_s << QStringList{u"abc"_s};
    QTest::newRow("longer separator") << u"a, b, , c"_s << u", "_s << QStringList{u"a"_s, u"b"_s, u"c"_s};
}

void TestUpdateCheck::splitText()
{
    QFETCH(QString, text);
    QFETCH(QString, separator);
    QFETCH(QStringList, pieces);

    // The list starts non-empty so the comparison shows SplitText replaces the contents rather
    // than appending to them.
    QStringList list{u"left over"_s};
    SplitText(text, separator, list);
    QCOMPARE(list, pieces);
}

// Rows show that the result always has four parts: shorter texts are padded with 0, a fifth part
// is dropped and empty parts are skipped, while an empty text stays empty.
void TestUpdateCheck::normaliseVersionText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("normalised");

    QTest::newRow("four parts") << u"1.1.0.0"_s << u"1.1.0.0"_s;
    QTest::newRow("fifth part dropped") << u"1.0.0.0.5"_s << u"1.0.0.0"_s;
    QTest::newRow("short padded") << u"1.2"_s << u"1.2.0.0"_s;
    QTest::newRow("doubled dot") << u"1..2.3.4"_s << u"1.2.3.4"_s;
    QTest::newRow("none") << QString() << QString();
}

void TestUpdateCheck::normaliseVersionText()
{
    QFETCH(QString, text);
    QFETCH(QString, normalised);
    QCOMPARE(NormaliseVersionText(text), normalised);
}

// With no override set, LocalVersionText must equal the version declared in the build's project()
// line, and that text must itself parse as a version.
void TestUpdateCheck::programVersionIsFourNumbers()
{
    // The version the build declares, read from the top-level project() line.
    const QString cmakeLists = QString::fromUtf8(TELLMONT_SOURCE_DIR "/CMakeLists.txt");
    static const QRegularExpression projectLine(uR"(project\(\s*Tellmont\s+VERSION\s+([0-9.]+))"_s);
    const QRegularExpressionMatch declared = projectLine.match(QString::fromUtf8(readFile(cmakeLists)));
    QVERIFY2(declared.hasMatch(), qPrintable(cmakeLists));

    SetLocalVersionText(QString());
    const QString version = LocalVersionText();
    QVERIFY2(ParseVersionText(version).has_value(), qPrintable(version));
    QCOMPARE(version, declared.captured(1));
}

// Rows show that the parts compare as numbers from left to right, so 10 follows 9 and 1.10 follows
// 1.2. A server text that is not four plain decimal parts, with blanks allowed only around the
// whole, is never newer, even when its first part is higher. An empty local version makes any
// valid server version newer.
void TestUpdateCheck::versionOrder_data()
{
    QTest::addColumn<QString>("server");
    QTest::addColumn<QString>("local");
    QTest::addColumn<bool>("newer");

    QTest::newRow("last part") << u"1.1.0.1"_s << u"1.1.0.0"_s << true;
    QTest::newRow("equal") << u"1.1.0.0"_s << u"1.1.0.0"_s << false;
    QTest::newRow("older") << u"1.0.9.9"_s << u"1.1.0.0"_s << false;
    QTest::newRow("10 after 9") << u"1.1.0.10"_s << u"1.1.0.9"_s << true;
    QTest::newRow("9 before 10") << u"1.1.0.9"_s << u"1.1.0.10"_s << false;
    QTest::newRow("1.2 before 1.10") << u"1.2.0.0"_s << u"1.10.0.0"_s << false;
    QTest::newRow("1.10 after 1.2") << u"1.10.0.0"_s << u"1.2.0.0"_s << true;
    QTest::newRow("first part decides") << u"2.0.0.0"_s << u"1.9.99.99"_s << true;
    QTest::newRow("leading zero") << u"01.1.0.0"_s << u"1.1.0.0"_s << false;
    QTest::newRow("surrounding blanks") << u" 1.2.0.0 "_s << u"1.1.0.0"_s << true;
    QTest::newRow("short") << u"2.0"_s << u"1.0.0.0"_s << false;
    QTest::newRow("five parts") << u"9.0.0.0.5"_s << u"1.0.0.0"_s << false;
    QTest::newRow("letters") << u"abc"_s << u"1.0.0.0"_s << false;
    QTest::newRow("letter in part") << u"2.0.0.0b"_s << u"1.0.0.0"_s << false;
    QTest::newRow("sign") << u"+2.0.0.0"_s << u"1.0.0.0"_s << false;
    QTest::newRow("blank inside") << u"2.0. 0.0"_s << u"1.0.0.0"_s << false;
    QTest::newRow("empty part") << u"2..0.0"_s << u"1.0.0.0"_s << false;
    QTest::newRow("empty server") << QString() << u"1.0.0.0"_s << false;
    QTest::newRow("overflowing part") << u"99999999999999999999.0.0.0"_s << u"1.0.0.0"_s << false;
    QTest::newRow("no local version") << u"0.0.0.1"_s << QString() << true;
}

void TestUpdateCheck::versionOrder()
{
    QFETCH(QString, server);
    QFETCH(QString, local);
    QFETCH(bool, newer);
    QCOMPARE(IsNewerVersion(server, local), newer);
}

// The section name is matched regardless of case. Another product, a two-part version, text that
// is not an ini file, an empty body and any status other than 200 all count as Failed.
void TestUpdateCheck::check_data()
{
    QTest::addColumn<QString>("local");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<UpdateCheck::Outcome>("outcome");

    using Outcome = UpdateCheck::Outcome;
    QTest::newRow("newer") << u"1.1.0.0"_s << 200 << infoFile("1.1.0.1") << Outcome::Newer;
    QTest::newRow("equal") << u"1.1.0.0"_s << 200 << infoFile("1.1.0.0") << Outcome::Latest;
    QTest::newRow("older") << u"1.1.0.0"_s << 200 << infoFile("1.0.9.0") << Outcome::Latest;
    QTest::newRow("numeric, not text order") << u"1.1.0.9"_s << 200 << infoFile("1.1.0.10") << Outcome::Newer;
    QTest::newRow("section name case") << u"1.1.0.0"_s << 200 << infoFile("1.2.0.0", "TELLMONT") << Outcome::Newer;
    QTest::newRow("other product") << u"1.1.0.0"_s << 200 << infoFile("9.0.0.0", "Other") << Outcome::Failed;
    QTest::newRow("not four numbers") << u"1.1.0.0"_s << 200 << infoFile("2.0") << Outcome::Failed;
    QTest::newRow("not an ini file") << u"1.1.0.0"_s << 200 << QByteArray("<html>hello</html>") << Outcome::Failed;
    QTest::newRow("empty body") << u"1.1.0.0"_s << 200 << QByteArray() << Outcome::Failed;
    QTest::newRow("404") << u"1.1.0.0"_s << 404 << infoFile("9.0.0.0") << Outcome::Failed;
}

void TestUpdateCheck::check()
{
    QFETCH(QString, local);
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(UpdateCheck::Outcome, outcome);

    // The check reads its local version from this override, so each row sets its own.
    SetLocalVersionText(local);
    CannedHttpServer server;
    server.respond(status, body);
    saveAddress(server.address());
    // A copy left by an earlier check must be replaced, never read in place of the answer.
    const QByteArray stale = infoFile("9.9.9.9");
    writeFile(UpdateInfoFileName(), stale);

    // CheckForUpdate is true only for Newer; Latest and Failed both give false.
    QCOMPARE(CheckForUpdate(), outcome == UpdateCheck::Outcome::Newer);
    QCOMPARE(server.requests, QStringList{u"GET /download/ProductUpdateInfo.inf HTTP/1.1"_s});
    // On a 200 reply the saved file holds exactly the server's body, replacing the stale copy. On
    // 404 the stale copy stays as it was.
    QCOMPARE(readFile(UpdateInfoFileName()), status == 200 ? body : stale);

    // A second UpdateCheck object runs against the same server so the outcome and the failure text
    // can be read. The failure text is empty exactly when the outcome is not Failed.
    UpdateCheck again;
    again.run();
    QCOMPARE(again.outcome(), outcome);
    QCOMPARE(again.failure().isEmpty(), outcome != UpdateCheck::Outcome::Failed);
}

void TestUpdateCheck::noAnswerWithoutServer_data()
{
    QTest::addColumn<bool>("save");
    QTest::addColumn<QString>("address");

    QTest::newRow("nothing saved") << false << QString();
    QTest::newRow("empty address") << true << QString();
    QTest::newRow("connection refused") << true << refusingAddress();
    QTest::newRow("not an address") << true << u"no such host!"_s;
}

void TestUpdateCheck::noAnswerWithoutServer()
{
    QFETCH(bool, save);
    QFETCH(QString, address);

    if (save)
        saveAddress(address);
    writeFile(UpdateInfoFileName(), infoFile("9.9.9.9"));
    QElapsedTimer clock;
    clock.start();
    QVERIFY(!CheckForUpdate());
    // The limit is 10 s while init set the time-out to 15 s, so passing shows the failure came
    // from the connection, not from waiting.
    QVERIFY2(clock.elapsed() < 10000, "a failed connection must not wait for the time-out");
}

void TestUpdateCheck::silentServerTimesOut()
{
    // A 1000 ms time-out, so the bounds below, at least 900 ms and under 5000 ms, show the check's
    // own time-out ended it.
    SetUpdateTimeout(1000);
    CannedHttpServer server;
    server.stayQuiet();
    saveAddress(server.address());

    UpdateCheck check;
    // Without a time-out of its own the check would wait for ever; end it and fail.
    QTimer::singleShot(8000, &check, [&check] { check.cancel(); });

    QElapsedTimer clock;
    clock.start();
    QVERIFY(!check.run());
    // A time-out must not be reported as a cancellation.
    QVERIFY(!check.wasCancelled());
    QCOMPARE(server.requests.size(), 1);
    QVERIFY(clock.elapsed() >= 900);
    QVERIFY2(clock.elapsed() < 5000, qPrintable(QString::number(clock.elapsed())));
}

// cancel is called from onRequest, that is, while run waits for the answer. run must return false
// promptly, report the cancellation and no longer be running, long before the 15 s time-out.
void TestUpdateCheck::cancelStopsWaiting()
{
    CannedHttpServer server;
    server.stayQuiet();
    saveAddress(server.address());
    UpdateCheck check;
    server.onRequest = [&check] { check.cancel(); };

    QElapsedTimer clock;
    clock.start();
    QVERIFY(!check.run());
    QVERIFY(check.wasCancelled());
    QVERIFY(!check.isRunning());
    QVERIFY2(clock.elapsed() < 5000, qPrintable(QString::number(clock.elapsed())));
}

// MaxUpdateInfoSize bytes are accepted, and one byte more is rejected, both with chunks and with a
// body that ends on close. An announced length over the limit is rejected even though the rest of
// the body never arrives.
void TestUpdateCheck::oversizedAnswerIsDropped_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<qint64>("size");
    QTest::addColumn<bool>("accepted");

    const qint64 huge = 100 * 1024 * 1024;
    QTest::newRow("length announced, body held back") << u"announced"_s << huge << false;
    QTest::newRow("length announced, body sent") << u"length"_s << huge << false;
    QTest::newRow("no length") << u"close"_s << huge << false;
    QTest::newRow("chunked") << u"chunked"_s << huge << false;
    QTest::newRow("no length, one byte over") << u"close"_s << MaxUpdateInfoSize + 1 << false;
    QTest::newRow("chunked, one byte over") << u"chunked"_s << MaxUpdateInfoSize + 1 << false;
    QTest::newRow("length at the limit") << u"length"_s << MaxUpdateInfoSize << true;
    QTest::newRow("chunked at the limit") << u"chunked"_s << MaxUpdateInfoSize << true;
}

void TestUpdateCheck::oversizedAnswerIsDropped()
{
    QFETCH(QString, mode);
    QFETCH(qint64, size);
    QFETCH(bool, accepted);

    // A newer version at the top: a check that reads on past the limit would act on it.
    const QByteArray body = infoFile("9.0.0.0");
    CannedHttpServer server;
    using Framing = CannedHttpServer::Framing;
    // "announced" sends only a header and the start of the body; the other modes stream body plus
    // filler up to size with the matching framing.
    if (mode == u"announced"_s)
        server.announce(body, size);
    else
        server.stream(mode == u"length"_s ? Framing::ContentLength
                      : mode == u"close"_s ? Framing::UntilClose : Framing::Chunked,
                      body, size);
    saveAddress(server.address());
    const QByteArray stale = infoFile("1.0.0.0");
    writeFile(UpdateInfoFileName(), stale);
    // A 10 s time-out, so the 5 s bound below shows the rejection did not come from the time-out.
    SetUpdateTimeout(10000);

    UpdateCheck check;
    QElapsedTimer clock;
    clock.start();
    const bool newer = check.run();

    if (accepted) {
        QVERIFY2(newer, qPrintable(check.failure()));
        QCOMPARE(check.outcome(), UpdateCheck::Outcome::Newer);
        // At the limit the whole answer, body plus filler, is written to the description file.
        QCOMPARE(QFileInfo(UpdateInfoFileName()).size(), size);
        return;
    }
    QVERIFY(!newer);
    QCOMPARE(readFile(UpdateInfoFileName()), stale);
    // Dropped when announced or reached, not after the whole answer or the time-out;
    // the socket buffers on both sides still let a few MB through.
    QVERIFY2(clock.elapsed() < 5000, qPrintable(QString::number(clock.elapsed())));
    QVERIFY2(server.bodyBytesSent < 20 * MaxUpdateInfoSize, qPrintable(QString::number(server.bodyBytesSent)));
    QCOMPARE(check.outcome(), UpdateCheck::Outcome::Failed);
    QVERIFY2(check.failure().contains(u"larger than"_s), qPrintable(check.failure()));
}

void TestUpdateCheck::showReadsSavedAddress()
{
    // Another part of the program writes the section as "Appname": the same section.
    writeFile(appIni(), "[Appname]\r\nReportTitle=Books\r\nUpdateIP=10.1.2.3\r\n");
    // The address is shown in the edtIP field when the dialog opens.
    TfrmExeUpdateForm form;
    form.show();
    auto *edit = form.findChild<QLineEdit *>(u"edtIP"_s);
    QVERIFY(edit);
    QCOMPARE(edit->text(), u"10.1.2.3"_s);
    QCOMPARE(form.windowTitle(), u"Application update"_s);

    // Showing the dialog again reads the ini again: after the file is deleted the field is empty,
    // so the address is loaded on each show, not only once at construction.
    form.hide();
    QFile::remove(appIni());
    form.show();
    QCOMPARE(edit->text(), QString());
}

// Button3 saves whatever is typed in the field. The existing key must survive, only one section
// may exist afterwards, and exactly one information message with caption "Message" and the success
// text is shown.
void TestUpdateCheck::saveSettingWritesAddress()
{
    writeFile(appIni(), "[Appname]\r\nReportTitle=Books\r\n");
    MessageRecorder messages;
    TfrmExeUpdateForm form;
    form.show();
    auto *edit = form.findChild<QLineEdit *>(u"edtIP"_s);
    edit->clear();
    QTest::keyClicks(edit, u"update.example.org:8080"_s);
    QTest::mouseClick(form.findChild<QPushButton *>(u"Button3"_s), Qt::LeftButton);

    const IniFile ini(appIni());
    QCOMPARE(ini.ReadString(u"AppName"_s, u"UpdateIP"_s, u"missing"_s), u"update.example.org:8080"_s);
    QCOMPARE(ini.ReadString(u"AppName"_s, u"ReportTitle"_s, QString()), u"Books"_s);
    QCOMPARE(ini.ReadSections().size(), 1);
    QCOMPARE(messages.count(), 1);
    QCOMPARE(messages.lastText(), u"保存成功!"_s);
    QCOMPARE(messages.messages().last().caption, u"Message"_s);
    QCOMPARE(messages.messages().last().icon, QMessageBox::Information);
}

void TestUpdateCheck::saveSettingReportsFailure()
{
    // Without the ini folder the write cannot succeed. saveServerAddress must not create the file
    // and must show one message that is not the success text.
    QVERIFY(QDir(ProgramDir() + u"ini"_s).removeRecursively());
    MessageRecorder messages;
    TfrmExeUpdateForm form;
    form.show();
    form.findChild<QLineEdit *>(u"edtIP"_s)->setText(u"10.0.0.1"_s);
    form.saveServerAddress();

    QVERIFY(!QFile::exists(appIni()));
    QCOMPARE(messages.count(), 1);
    QVERIFY(messages.lastText() != u"保存成功!"_s);
}

// Button1 runs the check. With a newer version the updater under the program directory is started,
// the exit hook gets 0, no message is shown, and the dialog is hidden with the Rejected result.
void TestUpdateCheck::updateStartsUpdaterAndEnds()
{
    CannedHttpServer server;
    server.respond(200, infoFile("1.1.0.1"));
    saveAddress(server.address());
    MessageRecorder messages;
    TfrmExeUpdateForm form;
    form.show();
    QTest::mouseClick(form.findChild<QPushButton *>(u"Button1"_s), Qt::LeftButton);

    QCOMPARE(m_started, QStringList{ProgramDir() + u"refreshor"_s});
    QCOMPARE(m_exits, QList<int>{0});
    QCOMPARE(messages.count(), 0);
    QVERIFY(!form.isVisible());
    QCOMPARE(form.result(), int(QDialog::Rejected));
}

void TestUpdateCheck::updaterThatCannotStartKeepsTellmont()
{
    // A start hook that reports failure: the program must not exit, one message naming the updater
    // is shown, and the dialog stays open.
    TfrmExeUpdateForm::SetStartProgramHook([this](const QString &program) {
        m_started << program;
        return false;
    });
    CannedHttpServer server;
    server.respond(200, infoFile("1.1.0.1"));
    saveAddress(server.address());
    MessageRecorder messages;
    TfrmExeUpdateForm form;
    form.show();
    form.checkForUpdate();

    QCOMPARE(m_started.size(), 1);
    QVERIFY(m_exits.isEmpty());
    QCOMPARE(messages.count(), 1);
    QVERIFY(messages.lastText().contains(u"refreshor"_s));
    QVERIFY(form.isVisible());
}

// With an equal version no updater is started. The wait cursor and the disabled button are
// observed from onRequest, while the request is in flight. Afterwards the cursor override is gone
// and the button is enabled again.
void TestUpdateCheck::updateWithoutNewerVersionStaysOpen()
{
    CannedHttpServer server;
    server.respond(200, infoFile("1.1.0.0"));
    saveAddress(server.address());
    MessageRecorder messages;
    TfrmExeUpdateForm form;
    form.show();
    auto *update = form.findChild<QPushButton *>(u"Button1"_s);

    // Seen from the server while the dialog waits for the answer.
    Qt::CursorShape cursorDuringCheck = Qt::ArrowCursor;
    bool updateEnabledDuringCheck = true;
    server.onRequest = [&] {
        if (QApplication::overrideCursor())
            cursorDuringCheck = QApplication::overrideCursor()->shape();
        updateEnabledDuringCheck = update->isEnabled();
    };
    QTest::mouseClick(update, Qt::LeftButton);

    QCOMPARE(server.requests.size(), 1);
    QCOMPARE(cursorDuringCheck, Qt::WaitCursor);
    QVERIFY(!updateEnabledDuringCheck);
    QVERIFY(!QApplication::overrideCursor());
    QVERIFY(update->isEnabled());
    QCOMPARE(messages.texts(), QStringList{u"Have the latest version, no update!"_s});
    QCOMPARE(messages.messages().last().icon, QMessageBox::Information);
    QVERIFY(form.isVisible());
    QVERIFY(m_started.isEmpty());
    QVERIFY(m_exits.isEmpty());
}

// Each server keyword is turned into a server setup in updateTellsOutcome. reason must appear,
// ignoring case, in the warning text, and an empty reason means the latest-version information
// message is expected instead.
void TestUpdateCheck::updateTellsOutcome_data()
{
    QTest::addColumn<QString>("server");
    QTest::addColumn<QString>("reason"); // part of the failure text; empty when the check succeeds
    QTest::addColumn<bool>("newer");

    QTest::newRow("refused") << u"refused"_s << u"Connection refused"_s << false;
    QTest::newRow("404") << u"404"_s << u"HTTP 404 Not Found"_s << false;
    QTest::newRow("redirect loop") << u"redirect loop"_s << u"redirect"_s << false;
    QTest::newRow("time-out") << u"silent"_s << u"No answer within 1 s"_s << false;
    QTest::newRow("not a description") << u"html"_s << u"not an update description"_s << false;
    QTest::newRow("no version") << u"no version"_s << u"not an update description"_s << false;
    QTest::newRow("too large") << u"too large"_s << u"larger than"_s << false;
    QTest::newRow("no address") << u"none"_s << u"No update server address"_s << false;
    QTest::newRow("equal version") << u"1.1.0.0"_s << QString() << false;
    QTest::newRow("older version") << u"1.0.9.9"_s << QString() << false;
    QTest::newRow("newer version") << u"1.1.0.1"_s << QString() << true;
    // The server did its part; the failure is this computer's.
    QTest::newRow("answer cannot be saved") << u"unsaved"_s << u"is the disk full?"_s << false;
}

void TestUpdateCheck::updateTellsOutcome()
{
    QFETCH(QString, server);
    QFETCH(QString, reason);
    QFETCH(bool, newer);

    CannedHttpServer http;
    // "refused" points at a port nobody listens on, and "none" saves no address at all; every
    // other row points at the local server.
    if (server == u"refused"_s)
        saveAddress(refusingAddress());
    else if (server != u"none"_s)
        saveAddress(http.address());
    if (server == u"404"_s)
        http.respond(404, infoFile("9.0.0.0"));
    else if (server == u"redirect loop"_s)
        http.redirectToItself();
    else if (server == u"silent"_s)
        http.stayQuiet();
    else if (server == u"html"_s)
        http.respond(200, "<html><body>Welcome</body></html>");
    else if (server == u"no version"_s)
        http.respond(200, "[Tellmont]\r\nProductName=Tellmont\r\n");
    else if (server == u"too large"_s)
        http.stream(CannedHttpServer::Framing::Chunked, infoFile("9.0.0.0"), 4 * MaxUpdateInfoSize);
    else if (server == u"unsaved"_s)
        http.respond(200, infoFile("9.0.0.0"));
    else
        http.respond(200, infoFile(server.toLatin1()));
    // A folder where the answer's file belongs: nothing can be written there.
    if (server == u"unsaved"_s)
        QVERIFY(QDir().mkpath(UpdateInfoFileName() + u"/x"_s));
    // 1000 ms matches the "No answer within 1 s" text the silent row expects.
    SetUpdateTimeout(1000);
    MessageRecorder messages;
    TfrmExeUpdateForm form;
    form.show();
    form.checkForUpdate();

    // A newer version starts the updater and ends the program without any message.
    if (newer) {
        QCOMPARE(messages.count(), 0);
        QCOMPARE(m_started.size(), 1);
        QCOMPARE(m_exits, QList<int>{0});
        return;
    }
    QVERIFY(m_started.isEmpty());
    QVERIFY(m_exits.isEmpty());
    QVERIFY(form.isVisible());
    QCOMPARE(messages.count(), 1);
    const MessageRequest &shown = messages.messages().last();
    if (reason.isEmpty()) {
        QCOMPARE(shown.text, u"Have the latest version, no update!"_s);
        QCOMPARE(shown.icon, QMessageBox::Information);
        return;
    }
    // The failure text depends on the cause: a save failure on this computer has its own prefix,
    // apart from network or answer problems.
    const QString failed = server == u"unsaved"_s
        ? u"Cannot check for an update: the server answered, but its answer could not be saved on this computer"_s
        : u"Cannot check for an update: the server could not be reached or answered wrongly."_s;
    QVERIFY2(shown.text.startsWith(failed), qPrintable(shown.text));
    QVERIFY2(shown.text.contains(reason, Qt::CaseInsensitive), qPrintable(shown.text));
    QCOMPARE(shown.icon, QMessageBox::Warning);
}

// The check uses the address saved in the ini, not the text currently in the field. The typed
// server would answer with a newer version, so an empty exit list and no request to it show that
// it was never asked.
void TestUpdateCheck::updateUsesSavedNotEditedAddress()
{
    CannedHttpServer saved;
    saved.respond(200, infoFile("1.1.0.0"));
    CannedHttpServer typed;
    typed.respond(200, infoFile("1.1.0.1"));
    saveAddress(saved.address());
    MessageRecorder messages;
    TfrmExeUpdateForm form;
    form.show();
    auto *edit = form.findChild<QLineEdit *>(u"edtIP"_s);
    QCOMPARE(edit->text(), saved.address());
    edit->setText(typed.address());
    form.checkForUpdate();

    QCOMPARE(saved.requests.size(), 1);
    QVERIFY(typed.requests.isEmpty());
    QCOMPARE(messages.lastText(), u"Have the latest version, no update!"_s);
    QVERIFY(m_exits.isEmpty());
}

// The click is posted with a zero-delay timer from inside onRequest, so it is delivered once
// control is back in the event loop that checkForUpdate waits in. The check must then end
// promptly, and the dialog must close as Rejected with no message, no exit and the cursor
// restored.
void TestUpdateCheck::cancelDuringCheckClosesQuietly()
{
    CannedHttpServer server;
    server.stayQuiet();
    saveAddress(server.address());
    MessageRecorder messages;
    TfrmExeUpdateForm form;
    form.show();
    auto *cancel = form.findChild<QPushButton *>(u"Button2"_s);
    server.onRequest = [&] {
        QVERIFY(form.isChecking());
        QTimer::singleShot(0, cancel, [cancel] { QTest::mouseClick(cancel, Qt::LeftButton); });
    };

    QElapsedTimer clock;
    clock.start();
    form.checkForUpdate();

    QVERIFY2(clock.elapsed() < 5000, qPrintable(QString::number(clock.elapsed())));
    QCOMPARE(server.requests.size(), 1);
    QVERIFY(!form.isChecking());
    QVERIFY(!form.isVisible());
    QCOMPARE(form.result(), int(QDialog::Rejected));
    QCOMPARE(messages.count(), 0);
    QVERIFY(m_exits.isEmpty());
    QVERIFY(!QApplication::overrideCursor());
}

QTEST_MAIN(TestUpdateCheck)
#include "tst_updatecheck.moc"
