/*
 * Builds a book's schema on a PostgreSQL server and removes it again, from layout scripts compiled
 * into the program and split into statements by SqlDialect. Create runs the server's first layout
 * in one transaction, then BookSchema's upgrade steps, and on a DbError hands over to Drop, which
 * also closes the connection.
 */
#include "core/data/ServerBook.h"

#include "core/data/BookSchema.h"
#include "core/data/Connection.h"
#include "core/data/DbError.h"
#include "core/data/SqlDialect.h"

using namespace Qt::Literals::StringLiterals;

// data/Blank.sql and data/BlankServer.sql, built into the program
// (BlankLayout.cpp is generated).
const char *BlankLayoutSql();
const char *BlankServerLayoutSql();

QStringList ServerBook::FirstLayoutStatements()
{
    return SqlDialect::SplitStatements(QString::fromUtf8(BlankLayoutSql()));
}

QStringList ServerBook::FirstServerLayoutStatements()
{
    return SqlDialect::SplitStatements(QString::fromUtf8(BlankServerLayoutSql()));
}

const SqlDialect::Spellings &ServerBook::LayoutSpellings()
{
    // Computed once, on the first call, from the SQLite text and every upgrade step, which write
    // names as the program spells them.
    static const SqlDialect::Spellings spellings
        = SqlDialect::LayoutSpellings(FirstLayoutStatements() + BookSchema::StepStatements());
    return spellings;
}

void ServerBook::Create(Connection *connection)
{
    if (connection->engine() != Connection::Engine::Server)
        throw DbError(u"A server book needs a server connection string."_s);
    // Outside the try, so a failure here, such as a schema that exists already, leaves that schema
    // alone instead of dropping it.
    connection->OpenNewSchema();
    try {
        Transaction transaction(connection);
        for (const QString &sql : FirstServerLayoutStatements())
            connection->Execute(sql);
        transaction.commit();
        BookSchema::Upgrade(connection, false);
    } catch (const DbError &) {
        // A half-made book is not left behind for the next attempt to trip over.
        Drop(connection);
        throw;
    }
}

void ServerBook::Drop(Connection *connection)
{
    try {
        connection->Execute(u"drop schema "_s + SqlDialect::QuotedServerName(connection->serverAddress().schema)
                            + u" cascade"_s);
    } catch (const DbError &) {
    }
    // Reached whether or not the drop succeeded.
    connection->Close();
}
