#pragma once

#include "core/base/TellmontExport.h"

#include <QString>

#include <exception>
#include <memory>

class BookLock;
class Connection;

// What to do with a book that another program holds: the widgets library asks
// the user; without a prompt the opening is cancelled.
enum class LockedBookAnswer { ReadOnly, Cancel };
using LockedBookPrompt = LockedBookAnswer (*)(const QString &bookName, const QString &holder);
TELLMONT_EXPORT void SetLockedBookPrompt(LockedBookPrompt prompt);

// How the user is told why a book opened read-only when nobody was asked (no
// lock could be made, the file cannot be written). The widgets library shows
// a message box; without it the text goes to the log.
using BookNoticeSink = void (*)(const QString &text);
TELLMONT_EXPORT void SetBookNoticeSink(BookNoticeSink sink);

// How a program may use a book it is about to open. Every program of the
// system (Tellmont, the contract host and its plug-in) goes through here, so
// they all honour one lock per book.
struct BookAccess
{
    // The book's lock; one per book and process, shared by all of the
    // process's connections to it and given back with the last of them.
    std::shared_ptr<BookLock> lock;
    bool readOnly = false;
    // What a refused write says (empty: not read-only).
    QString refusal;
    // Told once the book is open: why it is read-only without being asked.
    QString notice;
    bool cancelled = false;
};

// Decides the access to the book file: the lock when it can be had; when
// another program holds it, read-only or cancelled as the prompt answers; when
// no lock can be made or the file cannot be written, read-only with the reason.
// A missing file gets plain access, for the connection to report.
TELLMONT_EXPORT BookAccess AcquireBook(const QString &bookFile);

// Opens the connection (its connection string set) with that access, checks
// that the file is an account book, refuses a book of a newer layout and
// upgrades an older one (a read-only book is read as it is). Throws DbError;
// the connection is closed again on failure.
TELLMONT_EXPORT void OpenAcquiredBook(Connection *connection, const BookAccess &access);

// Both steps, then the notice. Returns the access (cancelled: nothing opened).
// A server book is opened without a lock.
TELLMONT_EXPORT BookAccess OpenBook(Connection *connection);

// Thrown by a window that opens its own book when the user chose not to open
// it: nothing went wrong, so there is nothing to report.
class BookOpenCancelled : public std::exception
{
public:
    const char *what() const noexcept override { return "The book was not opened."; }
};

// Tells the user the access's notice, if it has one.
TELLMONT_EXPORT void ShowBookNotice(const BookAccess &access);
