#pragma once

#include "core/base/TellmontExport.h"

#include <QString>
#include <QStringList>

class Connection;

// The layout of an account book carries a version (SQLite's user_version; a
// server book's schema comment, "Tellmont book layout <n>").
// Opening a book of an older layout upgrades it in one transaction after a copy
// of the file beside it, "<file>.bak-<old version>"; a book of a newer layout
// is refused and left untouched.
namespace BookSchema {

constexpr int CurrentVersion = 6;

TELLMONT_EXPORT int Version(Connection *connection);
// The copy made before upgrading a book of the given version.
TELLMONT_EXPORT QString BackupName(const QString &bookFile, int version);
// BackupName, or beside it a name of its own when a copy from an earlier
// attempt is there (that one stays as it is).
TELLMONT_EXPORT QString FreeBackupName(const QString &bookFile, int version);
// Brings the book up to CurrentVersion; makeBackup false skips the copy (a
// book being built; a server book needs none, its steps are one transaction). A read-only connection leaves an older book as it is. Throws DbError when the book is newer, the copy cannot be
// made (the book stays as it was) or a step fails (rolled back).
TELLMONT_EXPORT void Upgrade(Connection *connection, bool makeBackup = true);
// Every statement of the upgrade steps, as the program writes them (SQLite).
TELLMONT_EXPORT QStringList StepStatements();

} // namespace BookSchema
