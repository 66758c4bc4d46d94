/*
 * Adapts the program's SQL for PostgreSQL on top of one tokenizer: tokens splits text into spaces,
 * comments, literals, quoted names, words, numbers, ? marks and single other characters, and each
 * public function walks that list. NumberMarks, QuoteNames and SplitStatements rebuild the text
 * token by token, changing only marks, names or comments; LayoutSpellings reads a layout's create
 * and alter statements into lower-case relation and column names mapped to their written spelling,
 * which ResultSpellings applies to one statement's result columns.
 */
#include "core/data/SqlDialect.h"

#include <QList>
#include <QSet>

using namespace Qt::Literals::StringLiterals;

namespace {

enum class Kind { Space, Comment, Literal, Name, Word, Number, Mark, Other };

struct Token
{
    Kind kind;
    QString text; // as written; for Name the name without its quotes
};

bool wordStart(QChar c)
{
    // Any character above ASCII starts a word, so a name such as Größe is one word.
    return c.isLetter() || c == u'_' || c.unicode() > 127;
}

bool wordPart(QChar c)
{
    return wordStart(c) || c.isDigit() || c == u'$';
}

// Skips to the closing quote, a doubled one being part of the text; gives the
// index after it (the end when it is missing).
qsizetype closing(const QString &s, qsizetype i, QChar quote)
{
    for (++i; i < s.size(); ++i) {
        if (s.at(i) == quote) {
            // A doubled quote is part of the text: 'it''s' is one literal token.
            if (i + 1 < s.size() && s.at(i + 1) == quote && quote != u']') {
                ++i;
                continue;
            }
            return i + 1;
        }
    }
    return s.size();
}

QList<Token> tokens(const QString &s)
{
    QList<Token> out;
    qsizetype i = 0;
    while (i < s.size()) {
        const QChar c = s.at(i);
        // By default a token is this one character, so (, ), ; and , each come out as their own
        // Other token.
        qsizetype j = i + 1;
        Kind kind = Kind::Other;
        if (c.isSpace()) {
            while (j < s.size() && s.at(j).isSpace())
                ++j;
            kind = Kind::Space;
        } else if (c == u'-' && j < s.size() && s.at(j) == u'-') {
            // A -- comment runs up to, not including, the newline, which starts the next Space
            // token.
            while (j < s.size() && s.at(j) != u'\n')
                ++j;
            kind = Kind::Comment;
        } else if (c == u'/' && j < s.size() && s.at(j) == u'*') {
            const qsizetype end = s.indexOf(u"*/"_s, j + 1);
            j = end < 0 ? s.size() : end + 2;
            kind = Kind::Comment;
        } else if (c == u'\'') {
            j = closing(s, i, c);
            kind = Kind::Literal;
        } else if (c == u'"' || c == u'`' || c == u'[') {
            const QChar close = c == u'[' ? u']' : c;
            j = closing(s, i, close);
            // Stored without its quotes and with doubled closing quotes made single, so "a""b"
            // gives the name a"b.
            QString name = s.mid(i + 1, j - i - 2);
            name.replace(QString(2, close), QString(close));
            out.append({Kind::Name, name});
            i = j;
            continue;
        } else if (c.isDigit()) {
            // Letters and dots continue a number, so 12.50 and 1e5 are each one token.
            while (j < s.size() && (s.at(j).isLetterOrNumber() || s.at(j) == u'.'))
                ++j;
            kind = Kind::Number;
        } else if (wordStart(c)) {
            while (j < s.size() && wordPart(s.at(j)))
                ++j;
            kind = Kind::Word;
        } else if (c == u'?') {
            kind = Kind::Mark;
        }
        out.append({kind, s.mid(i, j - i)});
        i = j;
    }
    return out;
}

// PostgreSQL's reserved words (and those it takes as type or function names):
// a column of such a name is quoted.
const QSet<QString> &reserved()
{
    static const QSet<QString> words = {
        u"all"_s, u"analyse"_s, u"analyze"_s, u"and"_s, u"any"_s, u"array"_s, u"as"_s, u"asc"_s,
        u"asymmetric"_s, u"authorization"_s, u"binary"_s, u"both"_s, u"case"_s, u"cast"_s, u"check"_s,
        u"collate"_s, u"collation"_s, u"column"_s, u"concurrently"_s, u"constraint"_s, u"create"_s,
        u"cross"_s, u"current_catalog"_s, u"current_date"_s, u"current_role"_s, u"current_schema"_s,
        u"current_time"_s, u"current_timestamp"_s, u"current_user"_s, u"default"_s, u"deferrable"_s,
        u"desc"_s, u"distinct"_s, u"do"_s, u"else"_s, u"end"_s, u"except"_s, u"false"_s, u"fetch"_s,
        u"for"_s, u"foreign"_s, u"freeze"_s, u"from"_s, u"full"_s, u"grant"_s, u"group"_s, u"having"_s,
        u"ilike"_s, u"in"_s, u"initially"_s, u"inner"_s, u"intersect"_s, u"into"_s, u"is"_s, u"isnull"_s,
        u"join"_s, u"lateral"_s, u"leading"_s, u"left"_s, u"like"_s, u"limit"_s, u"localtime"_s,
        u"localtimestamp"_s, u"natural"_s, u"not"_s, u"notnull"_s, u"null"_s, u"offset"_s, u"on"_s,
        u"only"_s, u"or"_s, u"order"_s, u"outer"_s, u"overlaps"_s, u"placing"_s, u"primary"_s,
        u"references"_s, u"returning"_s, u"right"_s, u"select"_s, u"session_user"_s, u"similar"_s,
        u"some"_s, u"symmetric"_s, u"system_user"_s, u"table"_s, u"tablesample"_s, u"then"_s, u"to"_s,
        u"trailing"_s, u"true"_s, u"union"_s, u"unique"_s, u"user"_s, u"using"_s, u"variadic"_s,
        u"verbose"_s, u"when"_s, u"where"_s, u"window"_s, u"with"_s};
    return words;
}

QString asciiLower(const QString &name)
{
    QString out = name;
    // Only A to Z are lowered: GroupName becomes groupname, while Ä keeps its case.
    for (QChar &c : out)
        if (c >= u'A' && c <= u'Z')
            c = QChar(c.unicode() + 32);
    return out;
}

bool plainIdentifier(const QString &lower)
{
    if (lower.isEmpty() || !wordStart(lower.at(0)))
        return false;
    for (QChar c : lower)
        if (!wordPart(c) || (c.isUpper() && c.unicode() < 128))
            return false;
    // Example: price stays plain; order is reserved and net price has a space, so QuotedServerName
    // quotes both.
    return !reserved().contains(lower);
}

} // namespace

QString SqlDialect::ServerName(const QString &name)
{
    return asciiLower(name);
}

QString SqlDialect::QuotedServerName(const QString &name)
{
    const QString lower = asciiLower(name);
    // [Order] comes back as "order" and GroupName as groupname; a double quote inside the name is
    // doubled.
    if (plainIdentifier(lower))
        return lower;
    QString q = lower;
    q.replace(u'"', u"\"\""_s);
    return u'"' + q + u'"';
}

QString SqlDialect::NumberMarks(const QString &sql)
{
    if (!sql.contains(u'?'))
        return sql;
    QString out;
    out.reserve(sql.size() + 8);
    int n = 0;
    for (const Token &tok : tokens(sql)) {
        // Marks are numbered in order outside literals, names and comments: "a = ? and b = '?' and
        // c = ?" becomes "a = $1 and b = '?' and c = $2"; a name from [ ] or backquotes is written
        // back in double quotes.
        if (tok.kind == Kind::Mark)
            out += u'$' + QString::number(++n);
        else if (tok.kind == Kind::Name)
            out += u'"' + QString(tok.text).replace(u'"', u"\"\""_s) + u'"';
        else
            out += tok.text;
    }
    return out;
}

QString SqlDialect::QuoteNames(const QString &sql)
{
    QString out;
    out.reserve(sql.size() + 16);
    // Only quoted names change: an unquoted GroupName stays as written, while [GroupName] becomes
    // groupname.
    for (const Token &tok : tokens(sql))
        out += tok.kind == Kind::Name ? QuotedServerName(tok.text) : tok.text;
    return out;
}

namespace {

// The significant tokens of a statement.
QList<Token> significant(const QString &sql)
{
    QList<Token> out;
    for (const Token &t : tokens(sql))
        if (t.kind != Kind::Space && t.kind != Kind::Comment)
            out << t;
    return out;
}

bool isNameToken(const Token &t)
{
    return t.kind == Kind::Word || t.kind == Kind::Name;
}

bool is(const Token &t, QStringView word)
{
    return t.kind == Kind::Word && t.text.compare(word, Qt::CaseInsensitive) == 0;
}

// Every "AS name" of the statement but the view's own "AS SELECT".
void aliases(const QList<Token> &t, QHash<QString, QString> *out)
{
    // Keys are lower case, values the spelling after AS; a later alias of the same lower-case name
    // replaces an earlier one.
    for (qsizetype i = 0; i + 1 < t.size(); ++i)
        if (is(t.at(i), u"as") && isNameToken(t.at(i + 1)) && !is(t.at(i + 1), u"select"))
            out->insert(asciiLower(t.at(i + 1).text), t.at(i + 1).text);
}

} // namespace

SqlDialect::Spellings SqlDialect::LayoutSpellings(const QStringList &layoutStatements)
{
    Spellings out;
    for (const QString &sql : layoutStatements) {
        const QList<Token> t = significant(sql);
        // Too short to be a create or alter statement that names a relation.
        if (t.size() < 4)
            continue;
        if (is(t.at(0), u"create") && (is(t.at(1), u"table") || is(t.at(1), u"view"))) {
            qsizetype i = 2;
            // IF NOT EXISTS
            if (is(t.at(i), u"if"))
                i += 3;
            if (i >= t.size() || !isNameToken(t.at(i)))
                continue;
            // Created here, so a table whose columns are never found still has an entry.
            QHash<QString, QString> &columns = out[asciiLower(t.at(i).text)];
            if (is(t.at(1), u"view")) {
                aliases(t, &columns);
                continue;
            }
            // A column is the first name of each element at the outer parenthesis.
            int depth = 0;
            // atStart marks the first token after the opening parenthesis or a comma at depth 1; a
            // nested parenthesis clears it, so words inside type sizes or checks are not taken as
            // columns.
            bool atStart = false;
            for (++i; i < t.size(); ++i) {
                const Token &tok = t.at(i);
                if (tok.text == u"(") {
                    atStart = ++depth == 1;
                    continue;
                }
                if (tok.text == u")") {
                    --depth;
                    continue;
                }
                if (depth == 1 && tok.text == u",") {
                    atStart = true;
                    continue;
                }
                // Example: "create table Item (Id integer, GroupName text, primary key (Id))"
                // gives item with id to Id and groupname to GroupName, and nothing for primary.
                if (atStart && isNameToken(tok) && !is(tok, u"primary") && !is(tok, u"check")
                    && !is(tok, u"unique") && !is(tok, u"foreign") && !is(tok, u"constraint"))
                    columns.insert(asciiLower(tok.text), tok.text);
                atStart = false;
            }
        } else if (is(t.at(0), u"alter") && is(t.at(1), u"table") && isNameToken(t.at(2))) {
            // Only the first COLUMN followed by a name is taken: "alter table Item add column
            // Price real" adds price to Price under item.
            for (qsizetype i = 3; i + 1 < t.size(); ++i)
                if (is(t.at(i), u"column") && isNameToken(t.at(i + 1))) {
                    out[asciiLower(t.at(2).text)].insert(asciiLower(t.at(i + 1).text), t.at(i + 1).text);
                    break;
                }
        }
    }
    return out;
}

QHash<QString, QString> SqlDialect::ResultSpellings(const QString &sql, const Spellings &layout)
{
    QHash<QString, QString> out;
    // Any relation's spelling, then the one read from, then the statement's own.
    for (auto r = layout.cbegin(); r != layout.cend(); ++r)
        for (auto c = r->cbegin(); c != r->cend(); ++c)
            if (!out.contains(c.key()))
                out.insert(c.key(), c.value());
    // Only the first FROM followed by a name counts; its relation's spellings replace those taken
    // from other relations.
    const QList<Token> t = significant(sql);
    for (qsizetype i = 0; i + 1 < t.size(); ++i)
        if (is(t.at(i), u"from") && isNameToken(t.at(i + 1))) {
            const auto relation = layout.constFind(asciiLower(t.at(i + 1).text));
            if (relation != layout.cend())
                for (auto c = relation->cbegin(); c != relation->cend(); ++c)
                    out.insert(c.key(), c.value());
            break;
        }
    // Aliases go last, so "select Name as Title from Item" gives title to Title however the layout
    // spells it.
    aliases(t, &out);
    return out;
}

QStringList SqlDialect::SplitStatements(const QString &script)
{
    QStringList out;
    QString current;
    // Trims what was collected and keeps it unless empty, so ;; or a lone trailing ; adds nothing.
    auto flush = [&] {
        const QString sql = current.trimmed();
        if (!sql.isEmpty())
            out << sql;
        current.clear();
    };
    for (const Token &tok : tokens(script)) {
        // Comments are dropped; a ; inside a literal or quoted name belongs to that token and does
        // not split.
        if (tok.kind == Kind::Comment)
            continue;
        if (tok.kind == Kind::Other && tok.text == u";") {
            flush();
            continue;
        }
        if (tok.kind == Kind::Name) {
            // Back as it was written, quotes and all.
            QString name = tok.text;
            name.replace(u'"', u"\"\""_s);
            current += u'"' + name + u'"';
        } else {
            current += tok.text;
        }
    }
    // Text after the last ; is kept as a final statement.
    flush();
    return out;
}
