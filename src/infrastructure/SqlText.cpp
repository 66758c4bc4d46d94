/*
 * Builds quoted SQL literals and LIKE search conditions from user text.
 */
#include "SqlText.h"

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
