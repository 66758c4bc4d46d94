// The statement layer's texts as a server book reads them.
#include "core/data/Connection.h"
#include "core/data/ConnectionString.h"
#include "core/data/SqlDialect.h"

#include <QtTest>

using namespace Qt::Literals::StringLiterals;

// Checks how statement text is turned into PostgreSQL text for a server book while a file book's
// text stays unchanged. SqlDialect::QuoteNames rewrites only quoted names: bracketed or
// double-quoted names are lower-cased, and quoted only when they need it. Connection::translate
// applies that to a whole SqlClause, depending on the engine the connection string selects.
// SqlClause and LikeClause carry text together with bound values and keep them in order when
// joined. SplitStatements cuts a script at its top-level semicolons, and ServerConnectionString
// and ParseConnectionString convert between an address and its text form in both directions.
class TestSqlDialect : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // A server's connection changes nothing but the spelling of quoted names:
    // words, literals and comments stay as the statement layer wrote them.
    void quotesNames_data()
    {
        QTest::addColumn<QString>("written");
        QTest::addColumn<QString>("postgres");

        // Without brackets or quotes nothing changes, mixed case included.
        QTest::newRow("plain") << u"select * from xt_td_Payment where 1=1 "_s << u"select * from xt_td_Payment where 1=1 "_s;
        // Plain bracketed names become unquoted lower case, which is the same name once PostgreSQL
        // folds it.
        QTest::newRow("brackets") << u"select [first],[last] from [xt_td_Contact]"_s
                                  << u"select first,last from xt_td_contact"_s;
        // Names with a dash or a space keep double quotes but are lower-cased.
        QTest::newRow("bracket needing quotes") << u"select [E-mail], [Home Phone] from t"_s
                                                << u"select \"e-mail\", \"home phone\" from t"_s;
        QTest::newRow("double quotes") << u"select \"E-mail\" AS \"E-mail\" from t"_s
                                       << u"select \"e-mail\" AS \"e-mail\" from t"_s;
        // Reserved words stay quoted even though they contain only letters.
        QTest::newRow("reserved word in brackets") << u"select [Order], [user], [Offset] from t"_s
                                                   << u"select \"order\", \"user\", \"offset\" from t"_s;
        // Words outside quotes, such as function names and limit or offset, are not rewritten.
        QTest::newRow("words untouched") << u"select ifnull(a, 0) from t where a like '%x%' limit 10 offset 20"_s
                                         << u"select ifnull(a, 0) from t where a like '%x%' limit 10 offset 20"_s;
        // The doubled quote keeps the literal open, so the brackets, double quotes and dashes
        // inside it are left alone.
        QTest::newRow("literal untouched") << u"select 'it''s [Offset] like \"x\" -- no' from t where a = 'TEXT'"_s
                                           << u"select 'it''s [Offset] like \"x\" -- no' from t where a = 'TEXT'"_s;
        QTest::newRow("comment untouched") << u"select a -- [b] like\nfrom t /* [Offset] like */"_s
                                           << u"select a -- [b] like\nfrom t /* [Offset] like */"_s;
        QTest::newRow("Chinese identifiers") << u"update Contract_role set 条款名称=?,条款内容=? where IncID=?"_s
                                             << u"update Contract_role set 条款名称=?,条款内容=? where IncID=?"_s;
        // Chinese names lose their brackets; there is no case to fold.
        QTest::newRow("Chinese in brackets") << u"select [产品名称] from product"_s << u"select 产品名称 from product"_s;
        // A double quote inside a name is doubled: a"b becomes "a""b".
        QTest::newRow("quote in a quoted name") << u"select [a\"b] from t"_s << u"select \"a\"\"b\" from t"_s;
    }

    void quotesNames()
    {
        QFETCH(QString, written);
        QFETCH(QString, postgres);
        QCOMPARE(SqlDialect::QuoteNames(written), postgres);

        // A file book's statements are never changed.
        Connection file;
        file.setConnectionString(ConnectionStringForPath(u"/tmp/book.tqx"_s));
        QCOMPARE(file.engine(), Connection::Engine::File);
        // translate takes a SqlClause; {written} makes one with no bound values.
        QCOMPARE(file.translate({written}), written);
        Connection server;
        server.setConnectionString(ServerConnectionString({u"/tmp"_s, 5432, u"db"_s, u"me"_s, u"book"_s}));
        QCOMPARE(server.engine(), Connection::Engine::Server);
        QCOMPARE(server.translate({written}), postgres);
    }

    // Where the engines need other words, the server's text written beside
    // the file's is the one a server runs; pieces joined keep both.
    void serverTextBeside()
    {
        Connection file;
        file.setConnectionString(ConnectionStringForPath(u"/tmp/book.tqx"_s));
        Connection server;
        server.setConnectionString(ServerConnectionString({u"/tmp"_s, 5432, u"db"_s, u"me"_s, u"book"_s}));
        const SqlClause statement = SqlClause{u"select * from [xt_vd_Contact] where 1=1 "_s}
                                    + LikeClause(u" and [Last] like "_s, u" and [Last] ILIKE "_s, u"O'B%"_s)
                                    + SqlClause{u" and Type =?"_s, {u"1"_s}};
        // Both engines add the same backslash escape; the doubled space comes from joining "1=1 "
        // with " and".
        QCOMPARE(file.translate(statement),
                 u"select * from [xt_vd_Contact] where 1=1  and [Last] like ? escape '\\' and Type =?"_s);
        // The server gets the ILIKE text with collate tm_fold in place of the file's like.
        QCOMPARE(server.translate(statement),
                 u"select * from xt_vd_contact where 1=1  and last ILIKE ? collate tm_fold escape '\\' and Type =?"_s);
        // The pattern O'B% has its % escaped and is wrapped in wildcards: %O'B\%%. Its quote is
        // not doubled because it is bound, not written into the text. Values keep the order of the
        // pieces.
        QCOMPARE(statement.values, (QVariantList{u"%O'B\\%%"_s, u"1"_s}));
    }

    // The first layout splits into its statements, the semicolons in its texts kept.
    void splitsScripts()
    {
        // The comment with its semicolon and the empty statement after the block comment are
        // dropped. Semicolons inside a literal or brackets do not split, and bracketed names are
        // quoted for the server.
        const QStringList s = SqlDialect::SplitStatements(
            u"-- a; comment\nCREATE TABLE a (x TEXT);\n\nINSERT INTO a VALUES ('x;y');  /* ; */ ;select [b;c] from a"_s);
        QCOMPARE(s, (QStringList{u"CREATE TABLE a (x TEXT)"_s, u"INSERT INTO a VALUES ('x;y')"_s,
                                 u"select \"b;c\" from a"_s}));
    }

    // The server form of the connection string gives back its address; the file form is unchanged.
    void serverConnectionString()
    {
        const ServerBookAddress a{u"db.example.org"_s, 5433, u"books"_s, u"ann"_s, u"home"_s};
        const QString text = ServerConnectionString(a);
        // Fields are written in a fixed order, each ending with a semicolon.
        QCOMPARE(text, u"Provider=PostgreSQL;Host=db.example.org;Port=5433;Database=books;User ID=ann;Schema=home;"_s);
        const ConnectionStringParts parts = ParseConnectionString(text);
        QVERIFY(parts.isServer());
        const ServerBookAddress back = parts.serverAddress();
        QCOMPARE(back.host, a.host);
        QCOMPARE(back.port, a.port);
        QCOMPARE(back.database, a.database);
        QCOMPARE(back.user, a.user);
        QCOMPARE(back.schema, a.schema);
        // A file's connection string does not parse as a server address.
        QVERIFY(!ParseConnectionString(ConnectionStringForPath(u"/x/y.tqx"_s)).isServer());
    }
};

QTEST_GUILESS_MAIN(TestSqlDialect)
#include "tst_sqldialect.moc"
