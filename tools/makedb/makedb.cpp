// Build-time tool: makes an SQLite database file from SQL script files.
// usage: makedb [--upgrade|--registry] <output.tqx> <script.sql>...
// The scripts give the first layout of a book (or of the registry of books);
// --upgrade (--registry) then brings it up to the program's current layout the
// way opening an old one does.
#include "core/accounts/RegistrySchema.h"
#include "core/data/BookSchema.h"
#include "core/data/Connection.h"
#include "core/data/DbError.h"

#include <QCoreApplication>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTextStream>

using namespace Qt::Literals::StringLiterals;

// A statement ends only at a line whose trimmed text ends with ';', so "CREATE TABLE a(\n x INT);"
// gives one statement and "A; B;" on one line stays one. Blank lines and lines starting with "--"
// are dropped even inside a statement.
static QStringList splitStatements(const QString &script)
{
    QStringList statements;
    QString current;
    const auto lines = script.split(u'\n');
    for (const QString &line : lines) {
        const QString trimmed = line.trimmed();
        if (trimmed.startsWith(u"--"_s) || trimmed.isEmpty())
            continue;
        current += line + u'\n';
        if (trimmed.endsWith(u';')) {
            statements << current.trimmed();
            current.clear();
        }
    }
    // Text after the last ';' still becomes a final statement, so a script whose last line has no
    // ';' still runs it.
    if (!current.trimmed().isEmpty())
        statements << current.trimmed();
    return statements;
}

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments();
    // The flags count only as the first argument; removing it leaves the output at args[1] and the
    // scripts from args[2] in both forms.
    const bool upgrade = args.size() > 1 && args.at(1) == u"--upgrade"_s;
    const bool registry = args.size() > 1 && args.at(1) == u"--registry"_s;
    if (upgrade || registry)
        args.removeAt(1);
    if (args.size() < 3) {
        QTextStream(stderr) << "usage: makedb [--upgrade|--registry] <output> <script.sql>...\n";
        return 2;
    }
    const QString out = args.at(1);
    // Scripts always run on a new empty file, not on top of an earlier build.
    QFile::remove(out);
    {
        // The named connection and the inner block let removeDatabase below run once db and q are
        // destroyed, as Qt requires.
        QSqlDatabase db = QSqlDatabase::addDatabase(u"QSQLITE"_s, u"makedb"_s);
        db.setDatabaseName(out);
        if (!db.open()) {
            QTextStream(stderr) << "cannot create " << out << ": " << db.lastError().text() << '\n';
            return 1;
        }
        QSqlQuery q(db);
        // Off so the scripts may create and fill tables in any order without reference checks.
        q.exec(u"PRAGMA foreign_keys=OFF"_s);
        // One transaction over every script: the first failing statement rolls back all of them.
        db.transaction();
        for (int i = 2; i < args.size(); ++i) {
            QFile f(args.at(i));
            if (!f.open(QIODevice::ReadOnly)) {
                QTextStream(stderr) << "cannot read " << args.at(i) << '\n';
                return 1;
            }
            const auto statements = splitStatements(QString::fromUtf8(f.readAll()));
            for (const QString &st : statements) {
                if (!q.exec(st)) {
                    QTextStream(stderr) << args.at(i) << ": " << q.lastError().text() << "\nin: " << st << '\n';
                    db.rollback();
                    return 1;
                }
            }
        }
        db.commit();
        db.close();
    }
    QSqlDatabase::removeDatabase(u"makedb"_s);
    // The upgrade reopens the file through the program's own Connection; if it fails, the file is
    // deleted so no half-upgraded book is left.
    if (upgrade || registry) {
        try {
            Connection connection;
            connection.setConnectionString(u"Data Source="_s + out + u";"_s);
            connection.Open();
            if (registry)
                RegistrySchema::Upgrade(&connection, false);
            else
                BookSchema::Upgrade(&connection, false);
        } catch (const DbError &e) {
            QTextStream(stderr) << "cannot upgrade " << out << ": " << e.text() << '\n';
            QFile::remove(out);
            return 1;
        }
    }
    return 0;
}
