/*
 * Checks whether a newer program version is available. It reads a host from the settings,
 * downloads a small description file over HTTP and replaces the local copy atomically. It then
 * reads the Version key and compares it with the built-in version or a set override. The download
 * blocks in a nested event loop, while a deadline, a cancel request or an oversized body can abort
 * it. Versions are compared only as exactly four dot-separated numbers.
 */
#include "UpdateCheck.h"

#include "AppSettings.h"
#include "IniFile.h"
#include "ProgramDir.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSaveFile>
#include <QScopeGuard>
#include <QTimer>
#include <QUrl>

#include <memory>

using namespace Qt::Literals::StringLiterals;

namespace {

// The description is a few lines; anything far larger is not one.
constexpr qint64 MaxInfoSize = 1024 * 1024;

// Function-local static shared by the setter and getter; while it is empty, the built-in version
// is used.
QString &localVersionOverride()
{
    static QString version;
    return version;
}

// Starts at 15 seconds; SetUpdateTimeout falls back to the same value.
int &timeoutMsecs()
{
    static int msecs = 15000;
    return msecs;
}

}

// Empty pieces are dropped, so "1..2" gives ["1","2"]. An empty separator yields the whole text as
// one item, or nothing for empty text.
void SplitText(const QString &text, const QString &separator, QStringList &list)
{
    list.clear();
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

// The path is ignored; the version always comes from the text compiled in.
QString GetFileVersionText(const QString &)
{
    return NormaliseVersionText(QString::fromUtf8(TELLMONT_VERSION_TEXT));
}

// Needs exactly four parts of 1 to 19 digits each; 19 digits always fit in 64 unsigned bits.
// "1.2.3" and "1.2.3.-4" both give nullopt.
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

// An unreadable server version never counts as newer, while an unreadable local version makes any
// readable server version count as newer.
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

// Zero or negative values restore the 15-second default.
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

// Has effect only while run is active. The flag catches a cancel that arrives after the reply has
// already finished, and the signal aborts a reply still pending.
void UpdateCheck::cancel()
{
    if (!m_running)
        return;
    m_cancelled = true;
    Q_EMIT cancelRequested();
}

// A URL with no host fails before any request is made. Redirects may not go to a less secure
// scheme. The reply is aborted on the deadline, on cancel, or once more than 1 MiB has arrived,
// and every abort ends as an error. Only a 2xx status fills body.
bool UpdateCheck::download(const QString &url, QByteArray &body)
{
    const QUrl target(url, QUrl::StrictMode);
    if (!target.isValid() || target.host().isEmpty())
        return false;

    QNetworkAccessManager manager;
    QNetworkRequest request(target);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    std::unique_ptr<QNetworkReply> reply(manager.get(request));

    QEventLoop loop;
    QTimer deadline;
    deadline.setSingleShot(true);
    connect(reply.get(), &QNetworkReply::finished, &loop, &QEventLoop::quit);
    connect(&deadline, &QTimer::timeout, reply.get(), &QNetworkReply::abort);
    connect(this, &UpdateCheck::cancelRequested, reply.get(), &QNetworkReply::abort);
    connect(reply.get(), &QNetworkReply::downloadProgress, reply.get(), [r = reply.get()](qint64 received, qint64) {
        if (received > MaxInfoSize)
            r->abort();
    });
    deadline.start(UpdateTimeout());
    // A reply that finished already would never emit finished again, so the loop would never quit.
    if (!reply->isFinished())
        loop.exec();

    if (reply->error() != QNetworkReply::NoError)
        return false;
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (status < 200 || status > 299)
        return false;
    body = reply->readAll();
    return true;
}

// Resets the state for this run; the scope guard clears m_running on every return path. Returns
// false for an empty host setting, a failed or cancelled download, or a file that cannot be saved.
bool UpdateCheck::run()
{
    m_running = true;
    m_cancelled = false;
    m_serverVersion.clear();
    const auto done = qScopeGuard([this] { m_running = false; });

    const QString updateIP = UpdateIpSetting.get();
    if (updateIP.isEmpty())
        return false;

    QByteArray body;
    if (!download(UpdateInfoUrl(updateIP), body) || m_cancelled)
        return false;

    // A description that cannot be kept must not leave an older copy to be read instead.
    QSaveFile file(UpdateInfoFileName());
    if (!file.open(QIODevice::WriteOnly) || file.write(body) != body.size() || !file.commit())
        return false;

    // The version is read back from the saved copy under the Tellmont section; a missing key gives
    // empty text, which never counts as newer.
    m_serverVersion = IniFile(UpdateInfoFileName()).ReadString(u"Tellmont"_s, u"Version"_s, QString());
    return IsNewerVersion(m_serverVersion, LocalVersionText());
}

// Runs a one-off check with its own object, so nothing outside can cancel it.
bool CheckForUpdate()
{
    UpdateCheck check;
    return check.run();
}
