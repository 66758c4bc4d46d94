/*
 * Downloads the update description over HTTP from the saved server address, stores it in the
 * program's ini folder and compares its Version with the program's own. run() resets the results
 * and calls download(). That call waits in a local event loop and limits both the size and the
 * time of the answer. run() then writes the body to a file, reads Version back from that file and
 * sets the outcome. cancel() works only while run() is active: it sets m_cancelled and emits
 * cancelRequested, which aborts the reply.
 */
#include "core/update/UpdateCheck.h"

#include "core/base/AppSettings.h"
#include "core/base/IniFile.h"
#include "core/base/ProgramDir.h"
#include "core/base/SafeFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QScopeGuard>
#include <QTimer>
#include <QUrl>

#include <memory>

using namespace Qt::Literals::StringLiterals;

namespace {

// A function-local static shared by LocalVersionText and SetLocalVersionText; an empty value means
// there is no override.
QString &localVersionOverride()
{
    static QString version;
    return version;
}

// How much of the answer the network thread may hold before we have read it.
constexpr qint64 ReadChunkSize = 64 * 1024;

QString tooLargeReason()
{
    return u"The answer is larger than %1 MB."_s.arg(MaxUpdateInfoSize / (1024 * 1024));
}

int &timeoutMsecs()
{
    static int msecs = 15000;
    return msecs;
}

}

void SplitText(const QString &text, const QString &separator, QStringList &list)
{
    list.clear();
    // With an empty separator the whole text becomes one piece, and an empty text gives an empty
    // list.
    if (separator.isEmpty()) {
        if (!text.isEmpty())
            list << text;
        return;
    }
    list = text.split(separator, Qt::SkipEmptyParts);
}

QString NormaliseVersionText(const QString &text)
{
    QStringList pieces;
    SplitText(text.trimmed(), u"."_s, pieces);
    if (pieces.isEmpty())
        return QString();
    while (pieces.size() < 4)
        pieces << u"0"_s;
    return pieces.mid(0, 4).join(u'.');
}

QString GetFileVersionText(const QString &)
{
    return NormaliseVersionText(QString::fromUtf8(TELLMONT_VERSION_TEXT));
}

std::optional<VersionParts> ParseVersionText(const QString &text)
{
    const QStringList pieces = text.trimmed().split(u'.');
    if (pieces.size() != 4)
        return std::nullopt;
    VersionParts parts{};
    for (int i = 0; i < 4; ++i) {
        const QString &piece = pieces.at(i);
        // toULongLong alone would also take signs and blanks.
        if (piece.isEmpty() || piece.size() > 19)
            return std::nullopt;
        for (QChar c : piece)
            if (c < u'0' || c > u'9')
                return std::nullopt;
        parts[i] = piece.toULongLong();
    }
    return parts;
}

bool IsNewerVersion(const QString &serverVersion, const QString &localVersion)
{
    const auto server = ParseVersionText(serverVersion);
    if (!server)
        return false;
    const auto local = ParseVersionText(localVersion);
    return !local || *server > *local;
}

QString LocalVersionText()
{
    if (!localVersionOverride().isEmpty())
        return localVersionOverride();
    return GetFileVersionText(QCoreApplication::applicationFilePath());
}

void SetLocalVersionText(const QString &version)
{
    localVersionOverride() = version;
}

int UpdateTimeout()
{
    return timeoutMsecs();
}

void SetUpdateTimeout(int msecs)
{
    timeoutMsecs() = msecs > 0 ? msecs : 15000;
}

QString UpdateInfoUrl(const QString &updateIP)
{
    return u"http://"_s + updateIP + u"/download/ProductUpdateInfo.inf"_s;
}

QString UpdateInfoFileName()
{
    return ProgramDir() + u"ini/ProductUpdateInfo.inf"_s;
}

UpdateCheck::UpdateCheck(QObject *parent)
    : QObject(parent)
{
}

void UpdateCheck::cancel()
{
    if (!m_running)
        return;
    m_cancelled = true;
    Q_EMIT cancelRequested();
}

bool UpdateCheck::fail(const QString &reason)
{
    m_failure = reason;
    return false;
}

bool UpdateCheck::download(const QString &url, QByteArray &body)
{
    // StrictMode rejects a malformed address, and an address without a host fails here before any
    // request is made.
    const QUrl target(url, QUrl::StrictMode);
    if (!target.isValid() || target.host().isEmpty())
        return fail(u"The address is not valid: "_s + url);

    QNetworkAccessManager manager;
    QNetworkRequest request(target);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    std::unique_ptr<QNetworkReply> reply(manager.get(request));
    // Without a read buffer limit the network thread takes in the whole answer,
    // however large, before we could look at it.
    reply->setReadBufferSize(ReadChunkSize);

    QEventLoop loop;
    QTimer deadline;
    deadline.setSingleShot(true);
    bool timedOut = false;
    bool tooLarge = false;
    const auto refuse = [&tooLarge, r = reply.get()] {
        tooLarge = true;
        r->abort();
    };
    // One byte past the limit is enough to know the answer is too large.
    const auto take = [&body, r = reply.get()] {
        // Reads only what is left up to one byte past the limit. For example, with 1048570 bytes
        // already held it asks for 7, so body can reach MaxUpdateInfoSize + 1, and take then
        // returns false.
        body += r->read(MaxUpdateInfoSize + 1 - body.size());
        return body.size() <= MaxUpdateInfoSize;
    };
    connect(reply.get(), &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // An abort from the timer, a cancel or refuse still ends with finished, which quits the loop.
    // The flags set before each abort tell the causes apart afterwards.
    connect(&deadline, &QTimer::timeout, reply.get(), [&timedOut, r = reply.get()] {
        timedOut = true;
        r->abort();
    });
    connect(this, &UpdateCheck::cancelRequested, reply.get(), &QNetworkReply::abort);
    connect(reply.get(), &QNetworkReply::metaDataChanged, reply.get(), [r = reply.get(), refuse] {
        const QVariant length = r->header(QNetworkRequest::ContentLengthHeader);
        if (length.isValid() && length.toLongLong() > MaxUpdateInfoSize)
            refuse();
    });
    // A redirect's own body is not part of the answer.
    connect(reply.get(), &QNetworkReply::redirected, reply.get(), [&body] { body.clear(); });
    connect(reply.get(), &QNetworkReply::readyRead, reply.get(), [take, refuse] {
        if (!take())
            refuse();
    });
    deadline.start(UpdateTimeout());
    // A reply that has already finished would not emit finished again, so the loop is skipped for
    // it.
    if (!reply->isFinished())
        loop.exec();

    // Each abort also sets a network error, so cancel, size and timeout are checked first, and
    // each reports its own reason.
    if (m_cancelled)
        return false;
    if (tooLarge)
        return fail(tooLargeReason());
    if (timedOut)
        return fail(u"No answer within %1 s."_s.arg(UpdateTimeout() / 1000.0));
    // An error status says more than Qt's text for it; a redirect loop or a
    // broken connection is told by Qt's text.
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // An error with a status of 400 or more falls through to the HTTP line; a 404 reads "HTTP 404"
    // followed by the server's phrase.
    if (reply->error() != QNetworkReply::NoError && status < 400)
        return fail(reply->errorString());
    if (status < 200 || status > 299) {
        const QString phrase = reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString();
        return fail((u"HTTP %1 "_s.arg(status) + phrase).trimmed());
    }
    // The last bytes may still sit in the reply's buffer after the final readyRead, so they are
    // taken here and checked against the limit once more.
    if (!take())
        return fail(tooLargeReason());
    return true;
}

bool UpdateCheck::run()
{
    // Every result field is reset, so a reused object reports only this run. Outcome starts as
    // Failed, so each early return leaves Failed.
    m_running = true;
    m_cancelled = false;
    m_serverVersion.clear();
    m_failure.clear();
    m_failedHere = false;
    m_outcome = Outcome::Failed;
    // Runs on every return: it clears m_running and turns any run in which cancel() was called
    // into Cancelled.
    const auto done = qScopeGuard([this] {
        m_running = false;
        if (m_cancelled)
            m_outcome = Outcome::Cancelled;
    });

    const QString updateIP = UpdateIpSetting.get();
    if (updateIP.isEmpty())
        return fail(u"No update server address is saved."_s);

    QByteArray body;
    // A cancel that arrives after the download has finished still stops the run before the file is
    // written.
    if (!download(UpdateInfoUrl(updateIP), body) || m_cancelled)
        return false;

    // A description that cannot be kept must not leave an older copy to be read instead.
    QString error;
    if (!SafeFile::Write(UpdateInfoFileName(), body, &error)) {
        m_failedHere = true;
        return fail(error);
    }

    // Version is read back from the stored file, so an answer that is not a description stays on
    // disk, and m_serverVersion holds whatever text it had.
    m_serverVersion = IniFile(UpdateInfoFileName()).ReadString(u"Tellmont"_s, u"Version"_s, QString());
    if (!ParseVersionText(m_serverVersion))
        return fail(u"The answer is not an update description (no valid Tellmont version in it)."_s);
    const bool newer = IsNewerVersion(m_serverVersion, LocalVersionText());
    m_outcome = newer ? Outcome::Newer : Outcome::Latest;
    return newer;
}

bool CheckForUpdate()
{
    UpdateCheck check;
    return check.run();
}
