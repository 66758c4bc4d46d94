#pragma once

#include <QString>

// One connection-string format for the registry and for every account book.
// SQLite does not encrypt: the password part is kept for the format and not enforced.
QString BuildConnectionString(const QString &fileName);
// The same for a book anywhere (an absolute path).
QString ConnectionStringForPath(const QString &path);
QString RegistryConnectionString();

// Where a server book lives: one PostgreSQL schema in a database. The password
// is never part of it: it is given when opening, else libpq finds it
// (~/.pgpass, PGPASSWORD) as PostgreSQL's own tools do. host may be a socket folder.
// The schema's name is taken in ASCII lower case, as the book's tables' names are.
struct ServerBookAddress
{
    QString host;
    int port = 5432;
    QString database;
    QString user;
    QString schema;

    friend bool operator==(const ServerBookAddress &, const ServerBookAddress &) = default;
};

// The provider name of a server book's connection string.
inline constexpr char16_t ServerProvider[] = u"PostgreSQL";
// "Provider=PostgreSQL;Host=...;Port=...;Database=...;User ID=...;Schema=...;"
QString ServerConnectionString(const ServerBookAddress &address);

struct ConnectionStringParts
{
    QString provider;
    QString userId;
    QString dataSource;
    QString mode;
    QString password;
    // The server form only.
    QString host;
    QString port;
    QString database;
    QString schema;

    bool isServer() const;
    ServerBookAddress serverAddress() const;
};

// Key names compare without regard to case; unknown keys are ignored.
ConnectionStringParts ParseConnectionString(const QString &text);
