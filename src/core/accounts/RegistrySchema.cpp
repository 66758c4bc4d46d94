#include "core/accounts/RegistrySchema.h"

#include "core/base/SafeFile.h"
#include "core/data/BookSchema.h"
#include "core/data/Connection.h"
#include "core/data/DbError.h"
#include "core/data/Query.h"

#include <QStringList>

using namespace Qt::Literals::StringLiterals;

namespace {

// The statements that take the registry from version n to n + 1, at index n.
const QList<QStringList> &steps()
{
    static const QList<QStringList> s = {
        // 0 -> 1: where a server book lives. Kind is 'F' for a book file in
        // db/, 'S' for a book on a PostgreSQL server (one schema of a
        // database); the server's password is never kept here.
        {
            u"ALTER TABLE xt_tc_Account ADD COLUMN Kind VARCHAR(1) NOT NULL DEFAULT 'F' CHECK (Kind IN ('F', 'S'))"_s,
            u"ALTER TABLE xt_tc_Account ADD COLUMN Host VARCHAR(255) NOT NULL DEFAULT ''"_s,
            u"ALTER TABLE xt_tc_Account ADD COLUMN Port INTEGER NOT NULL DEFAULT 5432"_s,
            u"ALTER TABLE xt_tc_Account ADD COLUMN DatabaseName VARCHAR(63) NOT NULL DEFAULT ''"_s,
            u"ALTER TABLE xt_tc_Account ADD COLUMN UserName VARCHAR(63) NOT NULL DEFAULT ''"_s,
            u"ALTER TABLE xt_tc_Account ADD COLUMN SchemaName VARCHAR(63) NOT NULL DEFAULT ''"_s,
        },
    };
    return s;
}

} // namespace

int RegistrySchema::Version(Connection *connection)
{
    Query q(connection);
    q.setSql(u"PRAGMA user_version"_s);
    q.Open();
    return q.IsEmpty() ? 0 : q.value(0, 0).toInt();
}

void RegistrySchema::Upgrade(Connection *connection, bool makeBackup)
{
    Q_ASSERT(steps().size() == CurrentVersion);
    const int version = Version(connection);
    if (version > CurrentVersion)
        throw DbError(u"The list of books was made by a newer version of the program (layout %1; this program "
                      "knows up to %2). It was not changed; use the newer program."_s
                          .arg(version)
                          .arg(CurrentVersion));
    if (version == CurrentVersion)
        return;
    if (makeBackup) {
        const QString file = connection->databasePath();
        QString error;
        if (!SafeFile::Copy(file, BookSchema::FreeBackupName(file, version), &error))
            throw DbError(u"The list of books could not be brought up to date, because its copy could not be "
                          "made. "_s
                          + error);
    }
    Transaction transaction(connection);
    for (int v = version; v < CurrentVersion; ++v)
        for (const QString &sql : steps().at(v))
            connection->Execute(sql);
    connection->Execute(u"PRAGMA user_version = "_s + QString::number(CurrentVersion));
    transaction.commit();
}
