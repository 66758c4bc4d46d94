#pragma once

#include <QDate>
#include <QString>

#include <functional>

// Dated copies of a book in the backup folder beside the program, made with
// SQLite's online backup so that a copy of an open book is consistent.
namespace AutoBackup {

constexpr int Kept = 10;

// "<book>-<yyyyMMdd>.tqx" in folder for the book file's base name.
QString CopyName(const QString &bookFile, const QDate &day);

// Makes today's copy of the book unless one exists, then keeps today's and
// the copies of the Kept - 1 latest days before it, by the dates in their
// names. Copies dated after today are left alone and named in notice. Gives
// false with a reason when something failed; nothing of the book is ever
// changed.
bool Run(const QString &bookFile, const QString &folder, const QDate &today, QString *errorText,
         QString *notice = nullptr);

// Writes a whole copy of a book into the file part (which does not exist
// yet); false with the reason when it could not.
using CopyMaker = std::function<bool(const QString &part, QString *reason)>;

// Run for a book copied by make, named after bookName (a file or a book's
// name): a server book's copy is a book file made from its rows.
bool RunWith(const QString &bookName, const QString &folder, const QDate &today, const CopyMaker &make,
             QString *errorText, QString *notice = nullptr);

// Run for the session's book in ProgramDir()/backup; the text of the last
// failure (empty after a success) for the main window to show once.
void RunForOpenedBook(const QString &bookFile);
QString LastFailure();
// What the last run of the session's copy found to tell besides (copies
// dated after today); empty when nothing.
QString LastNotice();
// The outcome of a session's copy made elsewhere (a server book's).
void SetLastFailure(const QString &failure);

} // namespace AutoBackup
