#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>

// A piece of a statement and the values of its ? marks, in order: what a
// user typed, a key of a grid or a book reaches the database only as a value.
// The text is the one a book file (SQLite) reads; where a server (PostgreSQL)
// needs another, it is written beside it. Either text's names may be written
// [name] or "name"; a server's connection quotes them as PostgreSQL keeps them.
struct SqlClause
{
    SqlClause() = default;
    SqlClause(QString text, QVariantList values = {}, QString server = {})
        : text(std::move(text)), values(std::move(values)), server(std::move(server))
    {
    }

    QString text;
    QVariantList values;
    // The server's text where it differs from text; empty: the same.
    QString server;

    QString serverText() const { return server.isEmpty() ? text : server; }
    bool isEmpty() const { return text.trimmed().isEmpty(); }
    void clear()
    {
        text.clear();
        values.clear();
        server.clear();
    }
    SqlClause &operator+=(const SqlClause &other)
    {
        if (!server.isEmpty() || !other.server.isEmpty())
            server = serverText() + other.serverText();
        text += other.text;
        values += other.values;
        return *this;
    }
    friend SqlClause operator+(SqlClause a, const SqlClause &b)
    {
        a += b;
        return a;
    }
    bool operator==(const SqlClause &other) const = default;
};

// What follows " like " in a search: "? escape '\'", a mark and the escape
// character, so that %, _ and \ typed by the user match only themselves.
QString LikeMark();
// The same after a server's " ILIKE ": the pattern compared under the book's
// collation tm_fold, which folds the case of every letter.
QString ServerLikeMark();
// The text as a value of LikeMark that matches it alone: \, % and _ escaped.
QString LikeEscaped(const QString &text);
// The value of LikeMark that matches the text anywhere: "%" + the text with
// \, % and _ escaped + "%".
QString LikeContains(const QString &text);
// A clause that follows "prefix" (" and groupName like ") with LikeMark and
// LikeContains(text); on a server "serverPrefix" (" and groupName ILIKE ")
// with ServerLikeMark, which folds the case of every letter as a book file's
// like does.
SqlClause LikeClause(const QString &prefix, const QString &serverPrefix, const QString &text);

// A key of a grid or an editor as a statement binds it: a whole number
// written plainly ("42") as that number, anything else ("0002", "4 or 1=1")
// as the text it is.
QVariant KeyParameter(const QString &key);
// A key of an integer column: the number when the key is a whole number
// written plainly, else NULL, which matches no row on either engine (a server
// would refuse a text such as "4 or 1=1" for an integer column).
QVariant IntegerKey(const QString &key);

// The one quoting routine for text spliced into SQL: enclosed in single
// quotes, every single quote inside doubled.
QString Quote(const QString &text);

// One text field of a search dialog: its label, its object name and the clause
// its pattern follows (" and groupName like "), with the server's beside it.
struct SearchField
{
    QString label;
    QString objectName;
    QString clause;
    QString serverClause;
};

// The clauses of a search: for each field whose text (at the same index) is not
// empty, its LikeClause, in the order of the fields.
SqlClause SearchWhereText(const QList<SearchField> &fields, const QStringList &texts);

// The same search in the user's words, for the status bar: "Name contains 'abc'"
// per field not left empty (the label without its colon), joined by ", ".
QString SearchWhereWords(const QList<SearchField> &fields, const QStringList &texts);
// A label as a name in a sentence: without surrounding blanks and its colon.
QString FieldNameOfLabel(const QString &label);

// Whether the database refused a statement for its size or depth (a search of
// too many or too long terms) rather than for what it says: a server by its
// SQLSTATE (class 54, a program limit), a book file by SQLite's words.
bool IsTooComplexForDatabase(const QString &sqlState, const QString &databaseText);
