#pragma once

#include "core/base/TellmontExport.h"
#include "core/data/DbError.h"

#include <QString>
#include <QVariant>

class Connection;
class QSqlDatabase;

// Every row a window edits carries a version (layout 3; the contract clauses
// from layout 4): each save and delete
// checks that the row still has the version it had when it was read, and a
// save advances it, so that nobody overwrites or deletes what someone else
// stored meanwhile without seeing it.
namespace RowVersion {

inline const QString Field = QStringLiteral("RowVersion");
TELLMONT_EXPORT bool IsField(const QString &name);

// The texts of the refusals.
TELLMONT_EXPORT QString ChangedText();
TELLMONT_EXPORT QString DeletedText();
TELLMONT_EXPORT QString DeleteChangedText();
TELLMONT_EXPORT QString DeleteGoneText();

// The refusal of a save that changed no row: a second look by key tells a row
// deleted meanwhile from one changed by someone else. The names are quoted.
TELLMONT_EXPORT RowConflict SaveConflict(const QSqlDatabase &db, const QString &table, const QString &keyField,
                                         const QVariant &key);

// What a check guards: its refusal is worded for it.
enum class Guarding { Delete, Save };

// Inside a WriteTransaction: throws RowConflict when the row whose key is given
// is gone or no longer has the version read. The row stays held until the
// transaction ends. Table and key field go into the statement as written, as
// in the statement they guard.
TELLMONT_EXPORT void CheckRowVersion(Connection *connection, const QString &table, const QString &keyField,
                                     const QVariant &key, const QVariant &version,
                                     Guarding guarding = Guarding::Delete);

} // namespace RowVersion

// A transaction that holds what it reads until it ends, so a check made in it
// still holds when its writes run: on SQLite it takes the write lock at once
// (BEGIN IMMEDIATE); on a server the checked rows are locked by the check.
// Rolled back unless committed.
class TELLMONT_EXPORT WriteTransaction
{
public:
    explicit WriteTransaction(Connection *connection);
    ~WriteTransaction();
    void commit();
    // Waits until no other writer holds name, then holds it to the end: for a
    // check whose subject may have no row to lock yet (a state not recorded,
    // a setting not set). SQLite's write lock already keeps writers apart.
    void hold(const QString &name);

    WriteTransaction(const WriteTransaction &) = delete;
    WriteTransaction &operator=(const WriteTransaction &) = delete;

private:
    Connection *m_connection;
    bool m_done = false;
};

// Reads several statements as of one moment, so a list built from them never
// mixes what was stored before someone's save with what was stored after it.
// Inside another transaction it adds nothing. Reads only; ends at destruction.
class TELLMONT_EXPORT ReadTransaction
{
public:
    explicit ReadTransaction(Connection *connection);
    ~ReadTransaction();

    ReadTransaction(const ReadTransaction &) = delete;
    ReadTransaction &operator=(const ReadTransaction &) = delete;

private:
    Connection *m_connection;
    bool m_active = false;
};
