#include "core/data/BookLock.h"

#include <QLockFile>

using namespace Qt::Literals::StringLiterals;

BookLock::BookLock(const QString &bookFile)
    : m_lock(std::make_unique<QLockFile>(LockFileName(bookFile)))
{
    // Only a holder that no longer runs makes a lock stale, never its age.
    m_lock->setStaleLockTime(0);
}

BookLock::~BookLock() = default;

QString BookLock::LockFileName(const QString &bookFile)
{
    return bookFile + u".lock"_s;
}

bool BookLock::holderReadable() const
{
    qint64 pid = 0;
    QString host;
    QString application;
    return m_lock->getLockInfo(&pid, &host, &application);
}

bool BookLock::tryLock()
{
    if (m_lock->isLocked() || m_lock->tryLock(0))
        return true;
    // A lock file naming no holder never turns stale by itself. Removing it
    // succeeds only when no live program holds it open, so a lock being
    // written this very moment is left alone.
    if (m_lock->error() == QLockFile::LockFailedError && !holderReadable() && m_lock->removeStaleLockFile())
        return m_lock->tryLock(0);
    return false;
}

bool BookLock::isLocked() const
{
    return m_lock->isLocked();
}

bool BookLock::heldByOther() const
{
    return !m_lock->isLocked() && m_lock->error() == QLockFile::LockFailedError && holderReadable();
}

QString BookLock::failureReason() const
{
    switch (m_lock->error()) {
    case QLockFile::NoError:
        return QString();
    case QLockFile::LockFailedError:
        return u"the lock file exists but names no program, and it cannot be replaced"_s;
    case QLockFile::PermissionError:
        return u"the folder cannot be written"_s;
    case QLockFile::UnknownError:
        break;
    }
    return u"the disk may be full or the folder cannot be written"_s;
}

QString BookLock::holder() const
{
    qint64 pid = 0;
    QString host;
    QString application;
    if (!m_lock->getLockInfo(&pid, &host, &application))
        return QString();
    return u"%1 (process %2)"_s.arg(host.isEmpty() ? u"this computer"_s : host).arg(pid);
}

bool BookLock::HeldByOther(const QString &bookFile, QString *holderText)
{
    BookLock probe(bookFile);
    if (probe.tryLock() || !probe.heldByOther())
        return false;
    if (holderText)
        *holderText = probe.holder();
    return true;
}
