/*
 * Builds and reads the semicolon-separated key=value connection strings for file books and server
 * books. BuildConnectionString and RegistryConnectionString place a file under the program's db
 * folder and wrap it in the file form. ServerConnectionString writes the server form from a
 * ServerBookAddress. ParseConnectionString splits either form back into ConnectionStringParts,
 * whose isServer and serverAddress tell which engine the text names and where a server book lives.
 */
#include "core/data/ConnectionString.h"

#include "core/base/ProgramDir.h"

#include <QStringList>

using namespace Qt::Literals::StringLiterals;

QString BuildConnectionString(const QString &fileName)
{
    // The path is ProgramDir() followed directly by "db/" and the file name; no separator is added
    // after ProgramDir().
    return ConnectionStringForPath(ProgramDir() + u"db/"_s + fileName);
}

QString ConnectionStringForPath(const QString &path)
{
    // Every file-form string carries the same provider, user, mode and password parts; only Data
    // Source changes with the path.
    return u"Provider=Microsoft.Jet.OLEDB.4.0;User ID=admin;Data Source="_s + path + u";"_s
        + u"Mode=ReadWrite;Jet OLEDB:Database Password=kpw794;"_s;
}

QString RegistryConnectionString()
{
    return BuildConnectionString(u"Account.tqx"_s);
}

ConnectionStringParts ParseConnectionString(const QString &text)
{
    ConnectionStringParts parts;
    // Empty pieces from a trailing or doubled ';' are dropped, and a piece without '=' is ignored.
    // A piece splits at its first '=', so a value may itself hold '='. Key and value are trimmed:
    // "Host = db1 ; Port=5433;" gives host "db1" and port "5433".
    const auto pieces = text.split(u';', Qt::SkipEmptyParts);
    for (const QString &piece : pieces) {
        const qsizetype eq = piece.indexOf(u'=');
        if (eq < 0)
            continue;
        const QString key = piece.left(eq).trimmed();
        const QString value = piece.mid(eq + 1).trimmed();
        auto is = [&key](const char *name) { return key.compare(QLatin1String(name), Qt::CaseInsensitive) == 0; };
        // A key given twice keeps its last value, since each later piece overwrites the field.
        if (is("Provider"))
            parts.provider = value;
        else if (is("User ID"))
            parts.userId = value;
        else if (is("Data Source"))
            parts.dataSource = value;
        else if (is("Mode"))
            parts.mode = value;
        else if (is("Jet OLEDB:Database Password"))
            parts.password = value;
        else if (is("Host"))
            parts.host = value;
        else if (is("Port"))
            parts.port = value;
        else if (is("Database"))
            parts.database = value;
        else if (is("Schema"))
            parts.schema = value;
    }
    return parts;
}

QString ServerConnectionString(const ServerBookAddress &a)
{
    // Each key written here is one ParseConnectionString reads back, so parsing this text and
    // calling serverAddress gives the same fields for a positive port.
    return u"Provider="_s + QString::fromUtf16(ServerProvider) + u";Host="_s + a.host + u";Port="_s
        + QString::number(a.port) + u";Database="_s + a.database + u";User ID="_s + a.user + u";Schema="_s
        + a.schema + u";"_s;
}

bool ConnectionStringParts::isServer() const
{
    // "postgresql" in any case counts as a server; any other provider, including an empty one, is
    // a file book.
    return provider.compare(QString::fromUtf16(ServerProvider), Qt::CaseInsensitive) == 0;
}

ServerBookAddress ConnectionStringParts::serverAddress() const
{
    ServerBookAddress a;
    a.host = host;
    bool ok = false;
    const int p = port.toInt(&ok);
    // An empty, non-numeric, zero or negative port falls back to 5432: "" or "abc" gives 5432,
    // "5433" gives 5433.
    a.port = ok && p > 0 ? p : 5432;
    a.database = database;
    a.user = userId;
    a.schema = schema;
    return a;
}
