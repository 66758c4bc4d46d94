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
