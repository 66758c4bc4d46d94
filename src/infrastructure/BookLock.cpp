/*
 * Wraps a QLockFile beside the book file to mark a book as open in one process; the static
 * HeldByOther probes the lock without keeping it.
 */
#include "BookLock.h"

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

bool BookLock::tryLock()
{
    // Holding the lock already counts as success; otherwise it makes one attempt with no waiting.
    return m_lock->isLocked() || m_lock->tryLock(0);
}

bool BookLock::isLocked() const
{
    return m_lock->isLocked();
}

bool BookLock::heldByOther() const
{
    // Only LockFailedError means another holder; other errors, such as an unwritable folder, are
    // not reported as held.
    return !m_lock->isLocked() && m_lock->error() == QLockFile::LockFailedError;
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
    // If the probe gets the lock, the lock is released when probe is destroyed, so checking leaves
    // no lock behind.
    if (probe.tryLock() || !probe.heldByOther())
        return false;
    if (holderText)
        *holderText = probe.holder();
    return true;
}
