#pragma once

#include "core/base/TellmontExport.h"

#include <QString>

#include <optional>

class Connection;

// A server book keeps its password in its own settings (the setting
// BookPassword: a salted hash as HashPassword makes it, empty for none), so
// that every computer that registers the book asks for it. A book file keeps
// it in the registry of its computer.

// The book's own password hash; none when the book keeps no such setting
// (a book whose password was never set since it moved to a server).
TELLMONT_EXPORT std::optional<QString> ReadBookPassword(Connection *book);
// Stores the hash (empty: no password) in the book, in one transaction.
TELLMONT_EXPORT void WriteBookPassword(Connection *book, const QString &hash);
// The password a book is guarded by: a server book's own setting when it has
// one, else the registry's hash.
TELLMONT_EXPORT QString ExpectedBookPassword(Connection *book, const QString &registryHash);
