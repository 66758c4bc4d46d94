#include "core/data/SqlText.h"

using namespace Qt::Literals::StringLiterals;

QString Quote(const QString &text)
{
    QString q = text;
    q.replace(u'\'', u"''"_s);
    return u'\'' + q + u'\'';
}

QString QuoteLike(const QString &text)
{
    return Quote(u'%' + text + u'%');
}

QString SearchWhereText(const QList<SearchField> &fields, const QStringList &texts)
{
    QString where;
    for (qsizetype i = 0; i < fields.size() && i < texts.size(); ++i)
        if (!texts.at(i).isEmpty())
            where += fields.at(i).clause + QuoteLike(texts.at(i));
    return where;
}

QString FieldNameOfLabel(const QString &label)
{
    QString name = label.trimmed();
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

bool IsTooComplexForDatabase(const QString &databaseText)
{
    static const QStringList limits = {u"too complex"_s, u"too large"_s,     u"too big"_s,
                                       u"too many"_s,    u"stack overflow"_s, u"maximum depth"_s};
    for (const QString &limit : limits)
        if (databaseText.contains(limit, Qt::CaseInsensitive))
            return true;
    return false;
}
