#pragma once

#include <QString>

class Connection;

// The layout of the registry of books (db/Account.tqx) carries a version
// (SQLite's user_version), as a book does. Layout 1 adds what a book on a
// database server needs. Opening an older registry upgrades it in one
// transaction after a copy of the file beside it, "<file>.bak-<old version>";
// a newer one is refused and left untouched.
namespace RegistrySchema {

constexpr int CurrentVersion = 1;

int Version(Connection *connection);
// Brings the registry up to CurrentVersion; makeBackup false skips the copy
// (a registry being built). Throws DbError when the registry is newer, the
// copy cannot be made (the file stays as it was) or a step fails (rolled back).
void Upgrade(Connection *connection, bool makeBackup = true);

} // namespace RegistrySchema
