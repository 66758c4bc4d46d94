#pragma once

#include <QString>

#include <memory>

class QLockFile;

// A book is used by one program at a time: opening it takes a lock file beside
// it (<book>.lock, holding the host and the process), removed again on close.
// A lock whose process no longer runs on this host is stale and taken over, and
// so is a lock file that names no holder (empty or damaged after a crash) once
// no live program holds it.
class BookLock
{
public:
    explicit BookLock(const QString &bookFile);
    ~BookLock();
    BookLock(const BookLock &) = delete;
    BookLock &operator=(const BookLock &) = delete;

    // Takes the lock; false when another live program holds it or no lock
    // file can be made.
    bool tryLock();
    bool isLocked() const;
    // After a failed tryLock: whether a live program holds the lock (and not,
    // say, a folder where no lock file can be made).
    bool heldByOther() const;
    // After a failed tryLock that is not heldByOther: why no lock could be made.
    QString failureReason() const;
    // Who holds the book, for the user: "host (process 1234)". Empty when nobody.
    QString holder() const;

    static QString LockFileName(const QString &bookFile);
    // Whether a program other than this one holds the book now.
    static bool HeldByOther(const QString &bookFile, QString *holderText = nullptr);

private:
    bool holderReadable() const;

    std::unique_ptr<QLockFile> m_lock;
};
