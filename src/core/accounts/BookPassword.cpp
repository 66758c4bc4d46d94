/*
 * Keeps a server book's password hash as the setting BookPassword in the book itself.
 * ReadBookPassword and WriteBookPassword go through SettingStatements. ExpectedBookPassword
 * decides which hash guards a book: a book file always uses the registry's hash, while a server
 * book uses its own setting when one exists.
 */
#include "core/accounts/BookPassword.h"

#include "core/data/Connection.h"
#include "core/data/Query.h"
#include "core/data/RowVersion.h"
#include "core/statements/SettingStatements.h"

using namespace Qt::Literals::StringLiterals;

namespace {

const QString SettingName = u"BookPassword"_s;

} // namespace

std::optional<QString> ReadBookPassword(Connection *book)
{
    Query q(book);
    q.setSql(SettingStatements::Read(SettingName));
    q.Open();
    // No row means the setting is absent, which differs from a row holding an empty hash (no
    // password).
    if (q.IsEmpty())
        return std::nullopt;
    return q.value(0, 0).toString();
}

void WriteBookPassword(Connection *book, const QString &hash)
{
    // Delete and insert run in one transaction, so the book never keeps two rows, or none, for the
    // setting once it commits.
    WriteTransaction transaction(book);
    transaction.hold(SettingName);
    book->Execute(SettingStatements::Delete(SettingName));
    book->Execute(SettingStatements::Insert(SettingName, hash));
    transaction.commit();
}

QString ExpectedBookPassword(Connection *book, const QString &registryHash)
{
    // For any engine other than Server the registry hash is used, even if the book holds the
    // setting.
    if (book->engine() != Connection::Engine::Server)
        return registryHash;
    return ReadBookPassword(book).value_or(registryHash);
}
