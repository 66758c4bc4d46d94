// A search means the same on a book file and on a server book: every letter
// without regard to case, %, _ and \ as the characters typed, a quote as a
// quote; and what is typed is never read as SQL, whatever the server's
// settings (standard_conforming_strings off for a role of the site's).
#include "core/statements/ListStatements.h"
#include "core/statements/ItemStatements.h"
#include "core/statements/GroupStatements.h"
#include "ClauseText.h"
#include "TestEngine.h"

#include "core/data/Connection.h"
#include "core/data/ConnectionString.h"
#include "core/data/DbError.h"
#include "core/data/Query.h"
#include "core/data/SqlText.h"
#include "core/data/SqliteFunctions.h"
#include "core/due/FilterText.h"

#include <QtTest>

#include <algorithm>
#include <memory>

using namespace Qt::Literals::StringLiterals;

namespace {

// The groups searched: a percent sign, an underscore, a backslash and a quote each appear in only
// one name, and accented letters appear in capital and small forms, so a wildcard taken as one or
// a case-sensitive match changes the rows found.
const QStringList Names = {u"100% sure"_s, u"a_b"_s,   u"ab"_s,     u"C:\\temp"_s, u"Über fee"_s,
                           u"über small"_s, u"O'Brien"_s, u"plain"_s, u"ÇA ça"_s};

// Takes its list by value and returns it sorted, so results compare equal whatever order an engine
// gives rows in.
QStringList sorted(QStringList list)
{
    std::sort(list.begin(), list.end());
    return list;
}

// Every row of every table of the book, as text: what a search must leave as it was.
QStringList everyRow(Connection *c)
{
    Query tables(c);
    // The server lists the base tables of the book's current schema; a file book lists its tables
    // from sqlite_master, leaving out SQLite's own sqlite-prefixed tables.
    if (c->engine() == Connection::Engine::Server)
        tables.setSql(u"select table_name from information_schema.tables where table_schema = current_schema() "
                      "and table_type = 'BASE TABLE'"_s);
    else
        tables.setSql(u"select name from sqlite_master where type = 'table' and name not like 'sqlite%'"_s);
    tables.Open();
    QStringList rows;
    for (int t = 0; t < tables.RecordCount(); ++t) {
        Query all(c);
        all.setSql(u"select * from "_s + tables.value(t, 0).toString());
        all.Open();
        for (int r = 0; r < all.RecordCount(); ++r) {
            // Each row starts with its table's name in lower case and joins its cells with a bar,
            // so equal cells in two tables still give two distinct lines.
            QStringList cells{tables.value(t, 0).toString().toLower()};
            for (int f = 0; f < all.fieldCount(); ++f)
                cells << all.value(r, f).toString();
            rows << cells.join(u'|');
        }
    }
    return sorted(rows);
}

QStringList groupsFound(Connection *c, const SqlClause &where)
{
    Query q(c);
    // Builds the group table's row statement through ListStatements::Rows with the given clause
    // and gives back the found names sorted.
    q.setSql(ListStatements::Rows(u"xt_tc_Group"_s, where));
    q.Open();
    QStringList names;
    const int name = q.fieldIndex(u"GroupName"_s);
    for (int r = 0; r < q.RecordCount(); ++r)
        names << q.value(r, name).toString();
    return sorted(names);
}

} // namespace

class TestSearchMeaning : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { qInfo() << "engine:" << (TestOnServer() ? "server" : "file"); }

    void likeMatching_data();
    void likeMatching();
    void sameRowsOnEveryEngine_data();
    void sameRowsOnEveryEngine();
};

void TestSearchMeaning::likeMatching_data()
{
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("matches");
    // Cases for LikeMatches with a backslash as escape: % stands for any run of characters, _ for
    // exactly one, and an escaped %, _ or backslash only for itself.
    QTest::newRow("anywhere") << u"%ber%"_s << u"Über fee"_s << true;
    QTest::newRow("umlaut, other case") << u"%ÜBER%"_s << u"über"_s << true;
    QTest::newRow("Greek, other case") << u"σοφία"_s << u"ΣΟΦΊΑ"_s << true;
    QTest::newRow("one character") << u"a_c"_s << u"abc"_s << true;
    QTest::newRow("one character, not two") << u"a_c"_s << u"abbc"_s << false;
    QTest::newRow("escaped percent") << u"100\\%"_s << u"100%"_s << true;
    QTest::newRow("escaped percent is no wildcard") << u"100\\%"_s << u"1000"_s << false;
    QTest::newRow("escaped underscore") << u"a\\_b"_s << u"axb"_s << false;
    QTest::newRow("escaped backslash") << u"C:\\\\t%"_s << u"C:\\temp"_s << true;
    // The pattern ends in abc, so of the two abc in the text only the final one can match;
    // stopping at the first leaves abc unmatched.
    QTest::newRow("backtracking") << u"%ab%abc"_s << u"xxabyabcabc"_s << true;
    // An empty pattern fails on a non-empty text, while % matches even an empty text.
    QTest::newRow("empty pattern") << QString() << u"x"_s << false;
    QTest::newRow("all") << u"%"_s << QString() << true;
}

void TestSearchMeaning::likeMatching()
{
    QFETCH(QString, pattern);
    QFETCH(QString, text);
    QFETCH(bool, matches);
    QCOMPARE(LikeMatches(pattern, text, U'\\'), matches);
}

void TestSearchMeaning::sameRowsOnEveryEngine_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QStringList>("found");
    QTest::newRow("percent") << u"%"_s << QStringList{u"100% sure"_s};
    QTest::newRow("underscore") << u"_"_s << QStringList{u"a_b"_s};
    QTest::newRow("backslash") << u"\\"_s << QStringList{u"C:\\temp"_s};
    QTest::newRow("a path") << u"C:\\temp"_s << QStringList{u"C:\\temp"_s};
    QTest::newRow("umlaut, small") << u"über"_s << QStringList{u"Über fee"_s, u"über small"_s};
    QTest::newRow("umlaut, capital") << u"ÜBER"_s << QStringList{u"Über fee"_s, u"über small"_s};
    QTest::newRow("cedilla") << u"ça"_s << QStringList{u"ÇA ça"_s};
    QTest::newRow("ASCII, other case") << u"PLAIN"_s << QStringList{u"plain"_s};
    QTest::newRow("quote") << u"O'Brien"_s << QStringList{u"O'Brien"_s};
    // Text shaped like SQL, with and without a backslash before the quote, must find no group, and
    // the row check around the search shows nothing was changed or deleted.
    QTest::newRow("quote after a backslash") << u"\\' or 1=1 --"_s << QStringList{};
    QTest::newRow("quote and or") << u"x' or 1=1 --"_s << QStringList{};
    QTest::newRow("a second statement") << u"'; delete from xt_tc_Group; --"_s << QStringList{};
    QTest::newRow("an update after a backslash")
        << u"\\'; update xt_td_Payment set Amount=0 where IncID=1; --"_s << QStringList{};
    // Nothing typed finds every group, sorted as groupsFound gives them.
    QTest::newRow("nothing typed") << QString() << sorted(Names);
}

// The group search, on the book as the program opens it, and on a server also
// as a role whose sessions start with standard_conforming_strings off.
void TestSearchMeaning::sameRowsOnEveryEngine()
{
    QFETCH(QString, typed);
    QFETCH(QStringList, found);
    TestBook book;
    QVERIFY2(book.error().isEmpty(), qPrintable(book.error()));
    Connection *c = book.connection();
    // Empties the group table so only Names are searched, inserting each as a bound value.
    c->Execute(u"delete from xt_tc_Group"_s);
    for (const QString &name : Names)
        c->Execute(u"insert into xt_tc_Group (GroupName) values (?)"_s, {name});
    c->Execute(u"insert into xt_td_Payment (Description, Amount, Type, DateBegin, HasEnd, GroupID, FrequencyID) "
               "values ('Rent', 500, '0', '2026-01-01', '0', 1, '05')"_s);

    QList<Connection *> sessions{c};
    std::unique_ptr<Connection> offside;
    if (TestOnServer()) {
        const QString schema = c->serverAddress().schema;
        const QString role = schema + u"_offside"_s;
        // Drops a role left by a run that stopped before its cleanup; the name comes from the
        // book's schema.
        c->Execute(u"drop role if exists "_s + role);
        c->Execute(u"create role "_s + role + u" login"_s);
        // With standard_conforming_strings off a server reads backslashes inside quoted text as
        // escapes; the grants let the role read and change the book's tables and sequences.
        c->Execute(u"alter role "_s + role + u" set standard_conforming_strings = off"_s);
        c->Execute(u"grant all on schema "_s + schema + u" to "_s + role);
        c->Execute(u"grant all on all tables in schema "_s + schema + u" to "_s + role);
        c->Execute(u"grant all on all sequences in schema "_s + schema + u" to "_s + role);
        ServerBookAddress a = c->serverAddress();
        a.user = role;
        offside = std::make_unique<Connection>();
        offside->setConnectionString(ServerConnectionString(a));
        offside->Open();
        Query setting(offside.get());
        setting.setSql(u"show standard_conforming_strings"_s);
        setting.Open();
        // Although the role starts sessions with the setting off, the opened session must report
        // on, so Open has to set it for each session.
        QCOMPARE(setting.value(0, 0).toString(), u"on"_s);
        sessions << offside.get();
    }

    // A snapshot of every table, compared after both sessions searched, showing that no typed text
    // changed the book.
    const QStringList before = everyRow(c);
    for (Connection *session : std::as_const(sessions)) {
        const SqlClause where = GroupStatements::GroupQueryWhereText(typed);
        QCOMPARE(groupsFound(session, where), found);
        // The item search builds its clause the same way.
        const SqlClause items = ItemStatements::ItemQueryWhereText(typed, 0, 0, QString());
        Query q(session);
        q.setSql(ListStatements::Rows(u"xt_td_Payment"_s, items));
        q.Open();
        // Rent is found when nothing is typed or the typed text occurs in Rent regardless of case;
        // for % it is not, since Rent holds no percent sign.
        QCOMPARE(q.RecordCount(), typed.isEmpty() || u"Rent"_s.contains(typed, Qt::CaseInsensitive) ? 1 : 0);
    }
    QCOMPARE(everyRow(c), before);

    if (offside) {
        // The connection is closed before its role is dropped; drop owned by removes the role's
        // privileges, which drop role would otherwise refuse.
        offside->Close();
        offside.reset();
        const QString role = c->serverAddress().schema + u"_offside"_s;
        c->Execute(u"drop owned by "_s + role);
        c->Execute(u"drop role "_s + role);
    }
}

QTEST_GUILESS_MAIN(TestSearchMeaning)
#include "tst_searchmeaning.moc"
