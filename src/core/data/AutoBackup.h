#pragma once

#include <QDate>
#include <QString>

// Dated copies of a book in the backup folder beside the program, made with
// SQLite's online backup so that a copy of an open book is consistent.
namespace AutoBackup {

constexpr int Kept = 10;

// "<book>-<yyyyMMdd>.tqx" in folder for the book file's base name.
QString CopyName(const QString &bookFile, const QDate &day);

// Makes today's copy of the book unless one exists, then keeps the newest
// Kept copies of that book. Gives false with a reason when something failed;
// nothing of the book is ever changed.
bool Run(const QString &bookFile, const QString &folder, const QDate &today, QString *errorText);

// Run for the session's book in ProgramDir()/backup; the text of the last
// failure (empty after a success) for the main window to show once.
void RunForOpenedBook(const QString &bookFile);
QString LastFailure();

} // namespace AutoBackup
