/*
 * Keeps user text out of SQL: keys become typed values, search text becomes LIKE patterns with
 * their own escapes, and text spliced in is quoted; the rest words a search for the status bar and
 * reads size refusals.
 */
#include "core/data/SqlText.h"

using namespace Qt::Literals::StringLiterals;

QString Quote(const QString &text)
{
    QString q = text;
    // O'Brien becomes 'O''Brien'.
    q.replace(u'\'', u"''"_s);
    return u'\'' + q + u'\'';
}

QVariant KeyParameter(const QString &key)
{
    bool ok = false;
    const qlonglong n = key.toLongLong(&ok);
    // The round trip keeps only plain decimals: "42" binds as 42, while "0042", "+42" and " 42"
    // stay text.
    return ok && QString::number(n) == key ? QVariant(n) : QVariant(key);
}

QVariant IntegerKey(const QString &key)
{
    const QVariant k = KeyParameter(key);
    // Anything else becomes a null of type qlonglong.
    return k.metaType() == QMetaType::fromType<qlonglong>() ? k : QVariant(QMetaType::fromType<qlonglong>());
}

QString LikeMark()
{
    return u"? escape '\\'"_s;
}

QString ServerLikeMark()
{
    return u"? collate tm_fold escape '\\'"_s;
}

QString LikeEscaped(const QString &text)
{
    QString escaped;
    escaped.reserve(text.size() + 2);
    for (QChar c : text) {
        // Example: 50%_off becomes 50\%\_off.
        if (c == u'\\' || c == u'%' || c == u'_')
            escaped += u'\\';
        escaped += c;
    }
    return escaped;
}

QString LikeContains(const QString &text)
{
    return u'%' + LikeEscaped(text) + u'%';
}

SqlClause LikeClause(const QString &prefix, const QString &serverPrefix, const QString &text)
{
    return {prefix + LikeMark(), {LikeContains(text)}, serverPrefix + ServerLikeMark()};
}

SqlClause SearchWhereText(const QList<SearchField> &fields, const QStringList &texts)
{
    SqlClause where;
    // Stops at the shorter of the two lists; an empty text adds no clause.
    for (qsizetype i = 0; i < fields.size() && i < texts.size(); ++i)
        if (!texts.at(i).isEmpty())
            where += LikeClause(fields.at(i).clause, fields.at(i).serverClause, texts.at(i));
    return where;
}

QString FieldNameOfLabel(const QString &label)
{
    QString name = label.trimmed();
    // Repeated, so "Name ::" loses both colons; ASCII and full-width colons are both taken off.
    while (name.endsWith(u':') || name.endsWith(u'\uFF1A'))
        name.chop(1);
    return name.trimmed();
}

QString SearchWhereWords(const QList<SearchField> &fields, const QStringList &texts)
{
    QStringList words;
    for (qsizetype i = 0; i < fields.size() && i < texts.size(); ++i)
        if (!texts.at(i).isEmpty())
            words << FieldNameOfLabel(fields.at(i).label) + u" contains '"_s + texts.at(i) + u'\'';
    return words.join(u", "_s);
}

bool IsTooComplexForDatabase(const QString &sqlState, const QString &databaseText)
{
    // A given SQLSTATE alone decides; the words, in any case, are looked for only without one.
    if (!sqlState.isEmpty())
        return sqlState.startsWith(u"54"_s);
    static const QStringList limits = {u"too complex"_s, u"too large"_s,     u"too big"_s,
                                       u"too many"_s,    u"stack overflow"_s, u"maximum depth"_s};
    for (const QString &limit : limits)
        if (databaseText.contains(limit, Qt::CaseInsensitive))
            return true;
    return false;
}
